#pragma once
#include <cstdint>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class World;
}

namespace fistfall {

class Joystick;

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
    Joystick* stick(platform::World& world);

    int pointerId_;
    bool held_ = false;
    platform::Vec2 rest_{0.0f};
    platform::ObjectRef knob_; // the stick's object, as last found
    std::uint64_t population_ = 0;
};

} // namespace fistfall
