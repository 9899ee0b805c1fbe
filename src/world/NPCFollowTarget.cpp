/*
 * Steps the runner towards a target whose position is read anew each frame, and switches the
 * running animation by distance.
 */
#include "world/NPCFollowTarget.h"

#include <glm/geometric.hpp>

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void NPCFollowTarget::onCreate() {
    anim = platform::Ref<platform::Animator>(&object());
}

void NPCFollowTarget::onFrameTick() {
    const platform::Vec3 goal = target->position();
    // This distance includes height, although the heading below leaves it out, so a target higher
    // up counts as farther away.
    if (glm::distance(transform().position(), goal) >= radiusToTarget) {
        platform::Vec3 flat = goal - transform().position();
        flat.y = 0.0f;
        // Straight above or below: no heading to turn to, so keep the old one.
        if (glm::length(flat) > 1e-6f) {
            transform().setRotation(platform::lookRotation(flat));
        }
        anim->setBool(params::IsRunning, true);
        // forward() is read after the turn, so the step follows the new heading; at MoveSpeed 4
        // and a 0.02 s frame it is 0.08 units.
        transform().setPosition(transform().position() +
                                transform().forward() * MoveSpeed * time().deltaTime());
    }
    // Measured again after the step, so the running animation ends in the frame that brings the
    // runner within reach.
    if (glm::distance(transform().position(), goal) <= radiusToTarget) {
        anim->setBool(params::IsRunning, false);
    }
}

namespace {
using platform::field;
const platform::BehaviourType<NPCFollowTarget> type{
    "NPCFollowTarget",
    {
        platform::state("anim", &NPCFollowTarget::anim),
        platform::required(field("target", &NPCFollowTarget::target)),
        field("MoveSpeed", &NPCFollowTarget::MoveSpeed),
        field("radiusToTarget", &NPCFollowTarget::radiusToTarget),
    },
    {},
    {platform::Part::Animator}};
} // namespace

} // namespace fistfall
