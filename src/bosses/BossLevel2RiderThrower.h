#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

class BossLevel2;

// The rider on the second boss's back: throws its weapon at fixed intervals for
// the whole fight, faster while the mount flies and in later phases. It reads the
// fight from the mount's class-wide values, and rides from the mount's waking on:
// before that those values are the ones a previous visit (or the program's start)
// left behind.
class BossLevel2RiderThrower : public platform::Behaviour {
  public:
    // From the throw's start to its weapon leaving the hand, in seconds.
    static constexpr float throwWindUp = 0.5f;

    float timerThrow = 0.0f;
    bool isThrowing = false;
    platform::Ref<platform::Animator> anim;
    platform::TemplateRef weapon;
    platform::Ref<platform::Transform> weaponSpawner;

    void onCreate() override;
    void onFrameTick() override;
    // The mount switches its rider off in the frame it dies, maybe before the
    // rider's own tick: the dying pose must not hang on that order.
    void onDisabled() override;

    platform::Sequence Throwing();

  private:
    bool MountAwake() const;
    void ShowDying();
    // A handle, not a pointer: when the scene unloads the mount may go first.
    platform::Ref<BossLevel2> mount_;
    bool rides_ = false; // it has a mount at all
};

} // namespace fistfall
