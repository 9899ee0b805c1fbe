#pragma once
#include "platform/Math.h"

namespace platform {
class World;
}

namespace fistfall {

// One finger on the on-screen stick: it touches the knob at its rest position,
// then drags it by an offset in overlay pixels (right and up are positive), as a
// thumb would. Scripted input and the bot both steer through it.
class StickFinger {
  public:
    explicit StickFinger(int pointerId) : pointerId_(pointerId) {}

    // False when the scene has no active joystick.
    bool drag(platform::World& world, platform::Vec2 offset);
    void release(platform::World& world);
    bool held() const { return held_; }

  private:
    int pointerId_;
    bool held_ = false;
    platform::Vec2 rest_{0.0f};
};

} // namespace fistfall
