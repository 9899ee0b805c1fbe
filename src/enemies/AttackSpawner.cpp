/*
 * Registers AttackSpawner by name, with its member table and its need of a rigid body; the flight
 * comes from the FlyingAttack base, to which the header's constructor hands the player's tag.
 */
#include "enemies/AttackSpawner.h"

namespace fistfall {

namespace {
using A = AttackSpawner;
const platform::BehaviourType<A> type{"AttackSpawner",
                                      {
                                          platform::state("rb", &A::rb),
                                          platform::field("speed", &A::speed),
                                          platform::field("time", &A::time),
                                          platform::field("impact", &A::impact),
                                      },
                                      {},
                                      {platform::Part::RigidBody}};
} // namespace

} // namespace fistfall
