#pragma once
// Keys and gamepad buttons play through the same path as a finger: a stick
// action drags the on-screen stick, a button action presses the on-screen
// button bound to one of its operations, and a game-key action goes to the
// key queries. What each key does is the game's table, handed in as data; the
// window and the headless runner share it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {

class GameObject;
class World;

enum class StickDirection : std::uint8_t { None, Left, Right, Up, Down };

struct ActionBinding {
    std::string gameKey;                         // pressed into the key queries
    StickDirection stick = StickDirection::None; // or: held, drags the stick this way
    std::vector<std::string> operations;         // or: the on-screen button bound to one of these
    bool held = false;                           // down while the key is held, up at release
    // When no button for `operations` is shown: a button bound to one of these
    // and to none of `otherwiseAvoid` (a pause key that resumes from a menu,
    // but never through a button that also leaves the scene).
    std::vector<std::string> otherwise;
    std::vector<std::string> otherwiseAvoid;
};

// An action is its index in `actions`.
struct InputBindings {
    std::vector<ActionBinding> actions;
    std::map<std::string, int> keys;           // key name (lower case: "j", "escape", "left") -> action
    std::map<std::string, int> gamepadButtons; // button name ("a", "start", "dpleft") -> action
    std::string stickBehaviour;                // the behaviour type that makes a widget the stick's knob
    std::string stickRangeField;               // its field giving the knob's travel in overlay pixels
    float defaultStickRange = 50.0f;
    std::optional<int> backgroundAction; // pressed when the game goes to the background (not `otherwise`)

    std::optional<int> actionForKey(const std::string& name) const;
    std::optional<int> actionForGamepadButton(const std::string& name) const;
    const ActionBinding* binding(int action) const;
};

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

// The on-screen stick knob: an active widget carrying the enabled `behaviour`.
GameObject* findStick(const World& world, const std::string& behaviour);
// The shown button bound (click, down or up) to one of `operations`, and to
// none of `avoid`, that a press at its centre would reach; null when there is none.
GameObject* findButton(const World& world, const std::vector<std::string>& operations,
                       const std::vector<std::string>& avoid = {});

class InputDriver {
  public:
    static constexpr int kStickPointer = 1500;
    static constexpr int kButtonPointerBase = 1600;

    // `bindings` must outlive the driver.
    InputDriver(World& world, PointerSink& sink, const InputBindings& bindings);

    // Key or button going down / up. Returns false when the action did nothing
    // (no such button shown, say).
    bool press(int action);
    void release(int action);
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
    bool anyHeld() const;

  private:
    struct KnownKnob {
        ObjectRef object;
        Vec2 rest;
    };
    struct HeldButton {
        ObjectRef object;
        Vec2 at;
    };
    int pointerFor(int action) const { return kButtonPointerBase + action; }
    bool isAction(int action) const { return action >= 0 && action < static_cast<int>(keyHeld_.size()); }
    bool stickHeldTowards(StickDirection direction) const;
    float movementRange(const GameObject& knob) const;
    const KnownKnob* knob();
    bool tap(GameObject& button, int pointerId);

    World& world_;
    PointerSink& sink_;
    const InputBindings& bindings_;
    std::vector<bool> keyHeld_;
    std::vector<std::optional<HeldButton>> buttonHeld_;
    Vec2 padStick_{0.0f};
    std::vector<KnownKnob> knobs_; // rest positions, from the first time each knob is seen
    ObjectRef stickObject_;
    bool stickHeld_ = false;
    Vec2 lastDrag_{0.0f};
};

} // namespace platform
