#include "enemies/EnemyJumpToTarget.h"

#include "enemies/EnemyBasic.h"
#include "platform/Time.h"

namespace fistfall {

void EnemyJumpToTarget::onMade() {
    myTransform = platform::Ref<platform::Transform>(&object());
}

void EnemyJumpToTarget::onCreate() {
    Projectile = platform::Ref<platform::Transform>(&object());
    startSequence(WaitBeforeJump());
    coll = platform::Ref<platform::Collider>(&object());
}

platform::Sequence EnemyJumpToTarget::WaitBeforeJump() {
    co_await platform::seconds(waitDuration);
    startSequence(SimulateProjectile());
}

// The thrown rock's lob, ending in the landing. A target at the launch point gives
// a flight time that is not a number: no step, and the landing comes at once.
platform::Sequence EnemyJumpToTarget::SimulateProjectile() {
    lob = launchLob(*Projectile, *myTransform, Target->position(), firingAngle, gravitySpeed);
    while (lob.elapse_time < lob.flightDuration) {
        stepLob(*Projectile, lob, gravitySpeed, time().deltaTime());
        co_await platform::nextFrame();
    }
    // Without its melee enemy the landing is skipped (reported once, as any missing reference).
    platform::Ref<EnemyBasic>(&object())->setEnabled(true);
    coll->setEnabled(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using J = EnemyJumpToTarget;
const platform::BehaviourType<J> type{"EnemyJumpToTarget",
                                      {
                                          required(field("Target", &J::Target)),
                                          field("firingAngle", &J::firingAngle),
                                          field("gravitySpeed", &J::gravitySpeed),
                                          field("waitDuration", &J::waitDuration),
                                          state("coll", &J::coll),
                                          state("Projectile", &J::Projectile),
                                          state("myTransform", &J::myTransform),
                                          state("lob", &J::lob),
                                      },
                                      {},
                                      {platform::Part::Collider},
                                      {"EnemyBasic"}};
} // namespace

} // namespace fistfall
