#pragma once
// The window front end: plays a scene with mouse, touch, keyboard, gamepad and
// sound, or (with a screenshot file in the options) runs a scripted number of
// frames offscreen and writes the last one as a PNG. The keys and buttons are
// the game's controls (app/Controls.h).
#include "app/Runner.h"
#include "platform/desktop/Renderer.h"

namespace fistfall {

class FigureTells;

// What the window hands the renderer each frame (the render benchmark draws with it too).
platform::desktop::DrawOptions windowDrawOptions(double frameTime, const FigureTells& tells);

// Returns the process exit code.
int runDesktop(const RunOptions& options);

} // namespace fistfall
