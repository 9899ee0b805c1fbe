#pragma once
// The window front end: plays a scene with mouse, touch, keyboard, gamepad and
// sound, or (with a screenshot file in the options) runs a scripted number of
// frames offscreen and writes the last one as a PNG.
//
// Keys: arrows move the on-screen stick; space jumps; J punches; K blocks while
// held; L fires; 1, 2, 3 pick bare hands, pistol, shotgun; F presses the
// interaction button while it is shown; A is the dog's bite; E opens doors;
// Escape pauses; F11 toggles full screen.
// Gamepad: left stick (or d-pad) moves; A jumps; X punches; B blocks while
// held; Y fires; right shoulder interacts; Start pauses.
#include "app/Runner.h"

namespace fistfall {

// Returns the process exit code.
int runDesktop(const RunOptions& options);

} // namespace fistfall
