/*
 * Registers the player's bullet behaviour with the platform under its name, together with its
 * named values and the rigid body part; the class itself adds only the enemy tag to what
 * FlyingAttack does.
 */
#include "player/AttackSpawnerPlayer.h"

namespace fistfall {

namespace {
using A = AttackSpawnerPlayer;
const platform::BehaviourType<A> type{"AttackSpawnerPlayer",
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
