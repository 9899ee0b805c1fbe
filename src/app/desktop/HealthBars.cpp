/*
 * Gives an object's health share for drawing only while its HitReaction says it is hurt and not
 * down.
 */
#include "app/desktop/HealthBars.h"

#include "enemies/HitReaction.h"
#include "platform/GameObject.h"

namespace fistfall {

std::optional<float> hurtEnemyHealth(const platform::GameObject& object) {
    const HitReaction* reaction = object.getBehaviour<HitReaction>();
    if (!reaction || !reaction->isHurt || reaction->isDown) {
        return std::nullopt;
    }
    return reaction->healthShare;
}

} // namespace fistfall
