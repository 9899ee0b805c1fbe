#include "world/CrowdSpacing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

namespace {

// The body first: most of a scene has none, and the tag is a text to compare.
bool standing(const platform::GameObject& o) {
    const platform::Collider* body = o.collider();
    return body && body->enabled() && o.activeInHierarchy() && !o.isDestroyed() && o.compareTag(tags::Enemy);
}

} // namespace

// From the player outward along one side of the lane: each body at least `gap`
// beyond the one before it (the player first, at `firstGap`). A body is held
// where it stood, never thrown back: it gives up this frame's step towards the
// player and moves back no faster than `kSetBackSpeed`, so a queue is never
// shoved through a wall behind it.
void CrowdSpacing::spaceOut(std::vector<platform::GameObject*>& side, float playerX, float direction,
                            float firstGap) {
    std::sort(side.begin(), side.end(), [&](const platform::GameObject* a, const platform::GameObject* b) {
        return (a->transform().position().x - playerX) * direction <
               (b->transform().position().x - playerX) * direction;
    });
    const std::uint64_t frame = world().time().frameCount();
    const float setBack = kSetBackSpeed * time().deltaTime();
    float reached = 0.0f; // how far out the last body stands
    float needed = firstGap;
    for (platform::GameObject* body : side) {
        platform::Vec3 at = body->transform().position();
        float out = (at.x - playerX) * direction;
        if (out < reached + needed) {
            float furthest = out + setBack;
            if (const Placed* last = placedLast(body); last && last->frame + 1 == frame) {
                furthest = std::max(furthest, (last->x - playerX) * direction + setBack);
            }
            out = std::min(reached + needed, furthest);
            at.x = playerX + direction * out;
            body->transform().setPosition(at);
        }
        placed_.push_back(Placed{body, at.x, frame});
        reached = out;
        needed = spacing;
    }
}

const CrowdSpacing::Placed* CrowdSpacing::placedLast(const platform::GameObject* body) const {
    const auto it = std::lower_bound(
        placedLast_.begin(), placedLast_.end(), body,
        [](const Placed& p, const platform::GameObject* b) { return std::less<>()(p.body, b); });
    return it != placedLast_.end() && it->body == body ? &*it : nullptr;
}

void CrowdSpacing::onLateTick() {
    // One walk over the scene finds the player (the first active object tagged so) and the
    // line along the lane's middle that queues; one standing off it (a shooter keeping
    // its place) is beside the queue, not in it.
    const platform::GameObject* player = nullptr;
    behind_.clear();
    for (platform::GameObject* o : world().objectsInOrder()) {
        if (!player && o->activeInHierarchy() && o->compareTag(tags::Player)) {
            player = o;
        }
        if (standing(*o) && std::fabs(o->transform().position().z) < 0.5f * spacing) {
            behind_.push_back(o);
        }
    }
    if (!player) {
        return;
    }
    const platform::Vec3 centre = player->transform().position();
    ahead_.clear();
    std::erase_if(behind_, [&](platform::GameObject* o) {
        if (o->transform().position().x >= centre.x) {
            ahead_.push_back(o);
            return true;
        }
        return false;
    });
    // The enemies keep to the middle of the lane; a player stepped aside across it
    // has room beside them, and the two sides still keep apart across the player's place.
    const float across = std::fabs(centre.z);
    const float beside =
        across < playerSpacing ? std::sqrt(playerSpacing * playerSpacing - across * across) : 0.0f;
    const float firstGap = std::max(beside, 0.5f * spacing);
    placed_.clear();
    spaceOut(ahead_, centre.x, 1.0f, firstGap);
    spaceOut(behind_, centre.x, -1.0f, firstGap);
    std::sort(placed_.begin(), placed_.end(),
              [](const Placed& a, const Placed& b) { return std::less<>()(a.body, b.body); });
    placedLast_.swap(placed_);
}

namespace {
const platform::BehaviourType<CrowdSpacing> type{
    "CrowdSpacing",
    {platform::field("spacing", &CrowdSpacing::spacing),
     platform::field("playerSpacing", &CrowdSpacing::playerSpacing)}};
} // namespace

} // namespace fistfall
