#pragma once
// A thumb mashing a button presses a little early. A punch, shot or jump
// pressed while the player cannot take it is held for a moment and pressed for
// them on the first frame they can, once: mashing gives a punch each time the
// combo allows one, and a press made well before that is dropped as before.
// The window and the browser play through this; the headless runner's events
// stay exact.
#include <cstdint>
#include <optional>

#include "app/Controls.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
class InputDriver;
class World;
} // namespace platform

namespace fistfall {

class PlayerController;

class HeldPresses {
  public:
    // Long enough to hold the last tap of a thumb mashing at five taps a second
    // when the cooldown ends, shorter than the punch's cooldown (so presses never
    // stack up into a string of punches) and than a reaction time (so what comes
    // out late is still what the player meant).
    static constexpr double kHoldSeconds = 0.2;

    explicit HeldPresses(platform::InputDriver& driver) : driver_(driver) {}

    // A key or gamepad button going down: pressed now, or held when the player
    // cannot take it yet. False when it did nothing at all.
    bool press(platform::World& world, Action action);
    // A finger came down on `widget`, which takes the press itself; when the player
    // could not take it, it is held and pressed again once they can.
    void touched(platform::World& world, const platform::GameObject& widget);
    // Once per frame before the world runs: delivers a held press that the player
    // can take now, or drops it once it is too old.
    void update(platform::World& world);
    void clear() { held_.reset(); }

    // Whether the player would take `action` now; the actions that are never held
    // always would.
    static bool accepts(platform::World& world, Action action);
    // The held action a widget's press stands for (Punch, Fire, Jump), None for the rest.
    static Action heldActionOf(const platform::GameObject& widget);

  private:
    struct Held {
        Action action;
        double since; // unscaled seconds
    };
    void hold(platform::World& world, Action action);
    static bool accepts(const PlayerController* player, Action action);
    // The player's controller as the world's search finds it, looked for again only when
    // objects came or went or the one found is hidden.
    const PlayerController* player(platform::World& world);

    platform::InputDriver& driver_;
    std::optional<Held> held_;
    platform::ObjectRef playerObject_;
    const PlayerController* player_ = nullptr;
    std::uint64_t population_ = 0;
};

} // namespace fistfall
