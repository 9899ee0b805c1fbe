#pragma once
// The game's controls: what each key and gamepad button does. The window and
// the headless runner's `key` events both play through this one table.
//
// Keys: arrows move the on-screen stick; space jumps; J punches; K blocks while
// held; L fires; 1, 2, 3 pick bare hands, pistol, shotgun; F presses the
// interaction button while it is shown, and otherwise shows the next line of a
// conversation, as Enter always does; A is the dog's bite; E opens doors;
// Escape (or the back key) pauses, resumes, or closes an advert; F11 toggles full screen (the window's own
// key). Gamepad: left stick (or d-pad) moves; A jumps; X punches; B blocks while held; Y fires; right
// shoulder interacts; Start pauses.
#include <string>

#include "platform/InputDriver.h"

namespace fistfall {

// Indices into the table's actions.
enum class Action : int {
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
    NextLine, // of the conversation shown
    Pause,
};

inline const std::string kFullScreenKey = "f11";

const platform::InputBindings& controls();
// The action of a key or gamepad button name; None when it has none.
Action actionForKey(const std::string& name);
Action actionForGamepadButton(const std::string& name);

} // namespace fistfall
