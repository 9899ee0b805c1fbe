#include "world/CrowdSpacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

namespace {

bool standing(const platform::GameObject& o) {
    const platform::Collider* body = o.collider();
    return o.activeInHierarchy() && !o.isDestroyed() && o.compareTag(tags::Enemy) && body && body->enabled();
}

// From the player outward along one side of the lane: each body at least `gap`
// beyond the one before it (the player first, at `firstGap`).
void spaceOut(std::vector<platform::GameObject*>& side, float playerX, float direction, float firstGap,
              float gap) {
    std::sort(side.begin(), side.end(), [&](const platform::GameObject* a, const platform::GameObject* b) {
        return (a->transform().position().x - playerX) * direction <
               (b->transform().position().x - playerX) * direction;
    });
    float reached = 0.0f; // how far out the last body stands
    float needed = firstGap;
    for (platform::GameObject* body : side) {
        platform::Vec3 at = body->transform().position();
        const float out = (at.x - playerX) * direction;
        if (out < reached + needed) {
            at.x = playerX + direction * (reached + needed);
            body->transform().setPosition(at);
        }
        reached = std::max(out, reached + needed);
        needed = gap;
    }
}

} // namespace

void CrowdSpacing::onLateTick() {
    const platform::GameObject* player = world().findWithTag(tags::Player);
    if (!player) {
        return;
    }
    const platform::Vec3 centre = player->transform().position();
    std::vector<platform::GameObject*> ahead;
    std::vector<platform::GameObject*> behind;
    for (platform::GameObject* o : world().allObjects()) {
        if (standing(*o)) {
            (o->transform().position().x >= centre.x ? ahead : behind).push_back(o);
        }
    }
    // The enemies keep to the middle of the lane; a player stepped aside across it
    // has room beside them, and the two sides still keep apart across the player's place.
    const float across = std::fabs(centre.z);
    const float beside =
        across < playerSpacing ? std::sqrt(playerSpacing * playerSpacing - across * across) : 0.0f;
    const float firstGap = std::max(beside, 0.5f * spacing);
    spaceOut(ahead, centre.x, 1.0f, firstGap, spacing);
    spaceOut(behind, centre.x, -1.0f, firstGap, spacing);
}

namespace {
const platform::BehaviourType<CrowdSpacing> type{
    "CrowdSpacing",
    {platform::field("spacing", &CrowdSpacing::spacing),
     platform::field("playerSpacing", &CrowdSpacing::playerSpacing)}};
} // namespace

} // namespace fistfall
