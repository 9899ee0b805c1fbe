/*
 * Drives the frame callable until it returns false: a blocking loop natively, and under Emscripten
 * a heap copy that the browser's callback runs and frees after the last frame.
 */
#include "platform/desktop/MainLoop.h"

#include <exception>
#include <iostream>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform::desktop {

#ifdef __EMSCRIPTEN__

namespace {

void runOneFrame(void* loop) {
    auto* frame = static_cast<std::function<bool()>*>(loop);
    // Stays false if the frame throws, so an error ends the loop as a normal finish does.
    bool more = false;
    try {
        more = (*frame)();
    } catch (const std::exception& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
    }
    if (!more) {
        emscripten_cancel_main_loop();
        delete frame;
    }
}

} // namespace

void runMainLoop(std::function<bool()> frame) {
    // The browser's frame callback paces the loop; the stack is not kept meanwhile.
    emscripten_set_main_loop_arg(&runOneFrame, new std::function<bool()>(std::move(frame)), 0, 0);
}

#else

void runMainLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}

#endif

} // namespace platform::desktop
