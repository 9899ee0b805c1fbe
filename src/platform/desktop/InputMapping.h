#pragma once
// Keyboard and gamepad play through the same path as a finger: the arrow keys
// and the left stick drag the on-screen stick, action keys press the on-screen
// button bound to the action's operation. Only "space", A and E go to the
// game's key queries, and nothing else sits on A or E.
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace platform::desktop {

enum class Action : std::uint8_t {
    None,
    Jump,     // the game's "space" key
    DogBite,  // the game's "a" key
    OpenDoor, // the game's "e" key
    StickLeft,
    StickRight,
    StickUp,
    StickDown,
    Punch,
    Block, // held
    Fire,
    BareHands,
    Pistol,
    Shotgun,
    Interact,
    Pause,
    Count
};

struct ActionBinding {
    Action action = Action::None;
    std::string gameKey;                 // pressed into the game's key queries
    std::vector<std::string> operations; // or: the on-screen button bound to one of these
    bool held = false;                   // down while the key is held, up at release
    // When no button for `operations` is shown: a button bound to one of these
    // that does not also leave the scene (Escape resumes from the pause menu).
    std::vector<std::string> otherwise;
};

const ActionBinding& bindingOf(Action action);
Action actionForKey(SDL_Keycode key);
Action actionForGamepadButton(SDL_GameControllerButton button);
// A gamepad stick reading (SDL axis units, y down) as a stick direction, y up,
// length at most 1, zero inside the dead zone.
Vec2 stickFromAxes(int x, int y);

// Receives the engine pointer events the driver synthesises (reference pixels).
class PointerSink {
  public:
    virtual ~PointerSink() = default;
    virtual void down(int pointerId, Vec2 at) = 0;
    virtual void drag(int pointerId, Vec2 at) = 0;
    virtual void up(int pointerId, Vec2 at) = 0;
};

class WorldPointerSink : public PointerSink {
  public:
    explicit WorldPointerSink(World& world) : world_(world) {}
    void down(int pointerId, Vec2 at) override;
    void drag(int pointerId, Vec2 at) override;
    void up(int pointerId, Vec2 at) override;

  private:
    World& world_;
};

// The on-screen stick knob: the object carrying the "Joystick" behaviour.
GameObject* findJoystick(const World& world);
// The shown button bound (click, down or up) to one of `operations`, and to
// none of `avoid`, that a press at its centre would reach; null when there is none.
GameObject* findButton(const World& world, const std::vector<std::string>& operations,
                       const std::vector<std::string>& avoid = {});

class InputDriver {
  public:
    static constexpr int kStickPointer = 1500;
    static constexpr int kButtonPointerBase = 1600;

    InputDriver(World& world, PointerSink& sink) : world_(world), sink_(sink) {}

    // Key or button going down / up. Returns false when the action did nothing
    // (no such button shown, say).
    bool press(Action action);
    void release(Action action);
    void setGamepadStick(Vec2 direction) { padStick_ = direction; }
    // The game going to the background: presses the scene's pause button if it
    // shows one (never the resume button).
    bool pauseForBackground();
    // Lets go of everything held (focus lost).
    void releaseAll();
    // Once per frame before the world runs: moves the stick to where the held
    // keys or the gamepad put it.
    void update();

    Vec2 stickDirection() const;
    bool stickHeld() const { return stickHeld_; }

  private:
    struct KnownKnob {
        ObjectRef object;
        Vec2 rest;
    };
    struct HeldButton {
        ObjectRef object;
        Vec2 at;
    };
    int pointerFor(Action action) const { return kButtonPointerBase + static_cast<int>(action); }
    const KnownKnob* knob();
    bool tap(GameObject& button, int pointerId);

    World& world_;
    PointerSink& sink_;
    std::array<bool, static_cast<std::size_t>(Action::Count)> keyHeld_{};
    std::array<std::optional<HeldButton>, static_cast<std::size_t>(Action::Count)> buttonHeld_{};
    Vec2 padStick_{0.0f};
    std::vector<KnownKnob> knobs_; // rest positions, from the first time each knob is seen
    ObjectRef stickObject_;
    bool stickHeld_ = false;
    Vec2 lastDrag_{0.0f};
};

} // namespace platform::desktop
