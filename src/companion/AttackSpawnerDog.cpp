/*
 * Sends the attack along its negative facing axis on every frame tick, using the body, speed and
 * impact inherited from FlyingAttack.
 */
#include "companion/AttackSpawnerDog.h"

namespace fistfall {

void AttackSpawnerDog::onFrameTick() {
    // The minus sign alone sets the direction, so speed has to stay positive for the attack to fly
    // the way the dog faces.
    flyAlongFacing(*rb, transform(), -speed);
}

namespace {
using A = AttackSpawnerDog;
const platform::BehaviourType<A> type{"AttackSpawnerDog",
                                      {
                                          platform::state("rb", &A::rb),
                                          platform::field("speed", &A::speed),
                                          platform::field("time", &A::time),
                                          platform::required(platform::field("impact", &A::impact)),
                                      },
                                      {},
                                      {platform::Part::RigidBody}};
} // namespace

} // namespace fistfall
