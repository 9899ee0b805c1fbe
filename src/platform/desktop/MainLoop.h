#pragma once
// Runs a window's frames: a plain loop on the desktop; in the browser, one frame per
// display frame under its frame callback, returning at once while the page runs on.
#include <functional>

namespace platform::desktop {

// Calls `frame` until it returns false. In the browser the state `frame` uses must
// outlive this call (own it in the callable).
void runMainLoop(std::function<bool()> frame);

} // namespace platform::desktop
