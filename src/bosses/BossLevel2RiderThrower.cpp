/*
 * Has a rider throw a weapon again and again, with waits set by the mount's phase and by whether
 * it flies. The tick refreshes the wait and starts Throwing when none is running; the sequence
 * spawns the weapon and clears isThrowing so the next can begin. A rider with a mount acts only
 * while that mount is enabled, and shows the dying animation once the shared health is gone.
 */
#include "bosses/BossLevel2RiderThrower.h"

#include "bosses/BossLevel2.h"
#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

namespace {
// Seconds of wait before each throw, by phase (1 to 3), flying and on the ground.
float throwWait(int phase, bool flying, float current) {
    switch (phase) {
    case 1:
        return flying ? 6.0f : 9.0f;
    case 2:
        return flying ? 4.5f : 8.0f;
    case 3:
        return flying ? 3.0f : 7.0f;
    default:
        // Phase 0 comes here and keeps the 10 seconds set in onCreate.
        return current;
    }
}
} // namespace

void BossLevel2RiderThrower::onCreate() {
    isThrowing = false;
    timerThrow = 10.0f;
    anim = platform::Ref<platform::Animator>(&object());
    // Stops at the nearest ancestor that is a mount. rides_ remembers that one was found, so if
    // mount_ later comes back empty the rider counts as asleep, not as riding alone.
    for (platform::GameObject* o = object().parent(); o && !rides_; o = o->parent()) {
        if (o->getBehaviour<BossLevel2>()) {
            mount_ = platform::Ref<BossLevel2>(o);
            rides_ = true;
        }
    }
}

// The mount sleeps until its level's director wakes it; a rider without a mount
// (a rider on its own) always rides.
bool BossLevel2RiderThrower::MountAwake() const {
    if (!rides_) {
        return true;
    }
    const BossLevel2* mount = mount_.get();
    return mount && mount->enabled();
}

void BossLevel2RiderThrower::onFrameTick() {
    if (!MountAwake()) {
        return;
    }
    if (BossLevel2::health > 0.0f) {
        // Refreshed on each awake tick, but Throwing reads it once as its wait begins: a wait of 9
        // seconds started on the ground is not shortened when the mount takes off.
        timerThrow = throwWait(BossLevel2::phase, BossLevel2::isFlying, timerThrow);
        if (!isThrowing) {
            startSequence(Throwing());
        }
    }
    ShowDying();
}

// The mount's tick disables the rider on death, perhaps before the rider's own tick has seen
// health at zero, so the dying animation is set here as well.
void BossLevel2RiderThrower::onDisabled() {
    if (anim && MountAwake()) {
        ShowDying();
    }
}

void BossLevel2RiderThrower::ShowDying() {
    if (BossLevel2::health <= 0.0f) {
        anim->setBool(params::IsDying, true);
    }
}

platform::Sequence BossLevel2RiderThrower::Throwing() {
    isThrowing = true;
    co_await platform::seconds(timerThrow);
    anim->setTrigger(params::Throw);
    co_await platform::seconds(throwWindUp);
    world().instantiate(weapon, weaponSpawner->position(), weaponSpawner->rotation());
    isThrowing = false;
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using R = BossLevel2RiderThrower;
const platform::BehaviourType<R> type{"BossLevel2RiderThrower",
                                      {
                                          state("timerThrow", &R::timerThrow),
                                          state("isThrowing", &R::isThrowing),
                                          state("anim", &R::anim),
                                          required(field("weapon", &R::weapon)),
                                          required(field("weaponSpawner", &R::weaponSpawner)),
                                      },
                                      {},
                                      {platform::Part::Animator}};
} // namespace

} // namespace fistfall
