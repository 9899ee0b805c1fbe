/*
 * Turns the runner straight at its destination and steps it forward each frame until it is within
 * the radius, switching the running animation to match.
 */
#include "world/NPCMovesAToB.h"

#include <glm/geometric.hpp>

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void NPCMovesAToB::onCreate() {
    anim = platform::Ref<platform::Animator>(&object());
}

void NPCMovesAToB::onFrameTick() {
    // Read each frame, so a destination that moves is followed.
    const platform::Vec3 goal = final->position();
    const platform::Vec3 toGoal = goal - transform().position();
    if (glm::length(toGoal) >= radiusToTarget) {
        // Standing on the spot itself (a radius of 0): no direction to face.
        if (glm::length(toGoal) > 1e-6f) {
            // Height stays in the direction, so the forward step below climbs or sinks towards the
            // goal.
            transform().setRotation(platform::lookRotation(toGoal));
        }
        anim->setBool(params::IsRunning, true);
        transform().setPosition(transform().position() +
                                transform().forward() * MoveSpeed * time().deltaTime());
    }
    // A fresh distance is needed, since toGoal predates the step: from 0.55 away, a step of 0.1
    // leaves 0.45, and with a radius of 0.5 the animation stops in this same frame.
    if (glm::distance(transform().position(), goal) <= radiusToTarget) {
        anim->setBool(params::IsRunning, false);
    }
}

namespace {
using platform::field;
const platform::BehaviourType<NPCMovesAToB> type{"NPCMovesAToB",
                                                 {
                                                     platform::state("anim", &NPCMovesAToB::anim),
                                                     platform::required(field("final", &NPCMovesAToB::final)),
                                                     field("MoveSpeed", &NPCMovesAToB::MoveSpeed),
                                                     field("radiusToTarget", &NPCMovesAToB::radiusToTarget),
                                                 },
                                                 {},
                                                 {platform::Part::Animator}};
} // namespace

} // namespace fistfall
