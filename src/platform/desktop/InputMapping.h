#pragma once
// SDL's devices in the terms of the engine's input bindings: keys and gamepad
// buttons by name, the gamepad stick as a direction. What each name does is
// the game's table (platform/InputDriver.h).
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <string>

#include "platform/Math.h"

namespace platform::desktop {

// The key's name in lower case: "j", "space", "escape", "left", "1", "keypad 1", "f11".
std::string keyName(SDL_Keycode key);
// The button's name: "a", "b", "x", "y", "start", "rightshoulder", "dpleft", ...
std::string gamepadButtonName(SDL_GameControllerButton button);
// A gamepad stick reading (SDL axis units, y down) as a stick direction, y up,
// length at most 1, zero inside the dead zone.
Vec2 stickFromAxes(int x, int y);

} // namespace platform::desktop
