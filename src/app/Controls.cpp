/*
 * Builds one table that ties key names and gamepad button names to numbered actions, and each
 * action to the game key, stick direction or interface operations that carry it out. The table is
 * made on the first call to controls() and shared from then on. The two lookups at the end turn a
 * name into an Action, whose number is also the index of its entry in the table's actions.
 */
#include "app/Controls.h"

#include "core/Vocabulary.h"

namespace fistfall {

namespace {

platform::InputBindings makeControls() {
    using platform::ActionBinding;
    using platform::StickDirection;
    platform::InputBindings t;
    // The last enum value fixes the length: Pause is 16, so there are 17 entries, and entry 0, for
    // None, stays default. An action added after Pause would make set() write past the end unless
    // this line follows it.
    t.actions.resize(static_cast<std::size_t>(Action::Pause) + 1);
    auto set = [&t](Action action, ActionBinding b) {
        t.actions[static_cast<std::size_t>(action)] = std::move(b);
    };
    // Only space, A and E go to the game's key queries, and nothing else sits on A or E.
    set(Action::Jump, {inputs::JumpKey, StickDirection::None, {}, false, {}, {}});
    set(Action::DogBite, {inputs::DogBiteKey, StickDirection::None, {}, false, {}, {}});
    set(Action::OpenDoor, {inputs::DoorKey, StickDirection::None, {}, false, {}, {}});
    set(Action::StickLeft, {"", StickDirection::Left, {}, true, {}, {}});
    set(Action::StickRight, {"", StickDirection::Right, {}, true, {}, {}});
    set(Action::StickUp, {"", StickDirection::Up, {}, true, {}, {}});
    set(Action::StickDown, {"", StickDirection::Down, {}, true, {}, {}});
    set(Action::Punch, {"", StickDirection::None, {"AttackUnarmed", "Attack"}, false, {}, {}});
    set(Action::Block, {"", StickDirection::None, {"StartBlocking", "StopBlocking"}, true, {}, {}});
    set(Action::Fire, {"", StickDirection::None, {"AttackRange"}, false, {}, {}});
    set(Action::BareHands, {"", StickDirection::None, {"ChangeToUnarmed"}, false, {}, {}});
    set(Action::Pistol, {"", StickDirection::None, {"ChangeToPistol"}, false, {}, {}});
    set(Action::Shotgun, {"", StickDirection::None, {"ChangeToRifle"}, false, {}, {}});
    // With no interaction button shown, F reads on through the conversation.
    set(Action::Interact, {"", StickDirection::None, {"Interact"}, false, {"DisplayNextSentence"}, {}});
    set(Action::NextLine, {"", StickDirection::None, {"DisplayNextSentence"}, false, {}, {}});
    // Escape (or a phone's back key) in the pause menu resumes, never through a button that
    // also leaves the scene; over an advert it closes the advert.
    set(Action::Pause,
        {"", StickDirection::None, {"Pause"}, false, {"Resume", "Close"}, {"MoveScene", "Quit"}});

    // The inputs:: constants used for the game keys above also name the keys here, so the two
    // cannot drift apart. Several names may share one action, as "1" and "keypad 1" do.
    auto key = [&t](const std::string& name, Action action) { t.keys[name] = static_cast<int>(action); };
    key(inputs::JumpKey, Action::Jump);
    key(inputs::DogBiteKey, Action::DogBite);
    key(inputs::DoorKey, Action::OpenDoor);
    key("left", Action::StickLeft);
    key("right", Action::StickRight);
    key("up", Action::StickUp);
    key("down", Action::StickDown);
    key("j", Action::Punch);
    key("k", Action::Block);
    key("l", Action::Fire);
    key("1", Action::BareHands);
    key("keypad 1", Action::BareHands);
    key("2", Action::Pistol);
    key("keypad 2", Action::Pistol);
    key("3", Action::Shotgun);
    key("keypad 3", Action::Shotgun);
    key("f", Action::Interact);
    key("return", Action::NextLine);
    key("keypad enter", Action::NextLine);
    key("escape", Action::Pause);
    key("ac back", Action::Pause); // a phone's back key

    // NextLine has no button of its own; the right shoulder still reads on through a conversation,
    // because Interact falls back to DisplayNextSentence.
    auto button = [&t](const std::string& name, Action action) {
        t.gamepadButtons[name] = static_cast<int>(action);
    };
    button("a", Action::Jump);
    button("x", Action::Punch);
    button("b", Action::Block);
    button("y", Action::Fire);
    button("rightshoulder", Action::Interact);
    button("start", Action::Pause);
    button("dpleft", Action::StickLeft);
    button("dpright", Action::StickRight);
    button("dpup", Action::StickUp);
    button("dpdown", Action::StickDown);

    t.stickBehaviour = "Joystick";
    t.stickRangeField = "MovementRange";
    t.backgroundAction = static_cast<int>(Action::Pause);
    return t;
}

} // namespace

// The static is built once and lives until the program ends, so the reference may be kept.
// HeldPresses relies on this when it passes on references to an action's operations.
const platform::InputBindings& controls() {
    static const platform::InputBindings table = makeControls();
    return table;
}

// A name the table lacks gives an empty optional, which becomes None. The full-screen key "f11" is
// one, so the window has to test for it separately.
Action actionForKey(const std::string& name) {
    const auto action = controls().actionForKey(name);
    return action ? static_cast<Action>(*action) : Action::None;
}

Action actionForGamepadButton(const std::string& name) {
    const auto action = controls().actionForGamepadButton(name);
    return action ? static_cast<Action>(*action) : Action::None;
}

} // namespace fistfall
