#include "platform/desktop/MainLoop.h"

#include <algorithm>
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
    bool more = false;
    try {
        more = (*frame)();
    } catch (const std::exception& e) {
        std::cerr << "fistfall: " << e.what() << '\n';
    }
    if (!more) {
        emscripten_cancel_main_loop();
        delete frame;
        // A page cannot end itself: the page decides what follows (the game again, from its menu).
        EM_ASM({
            if (Module.fistfallEnded) {
                Module.fistfallEnded();
            }
        });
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

void ResolutionScaler::frameTook(double seconds) {
    if (seconds > 0.25) {
        return; // left out: the window goes on with the frames either side of it
    }
    window_[static_cast<std::size_t>(filled_++)] = seconds;
    if (filled_ == kWindow) {
        judge();
        filled_ = 0;
    }
}

void ResolutionScaler::judge() {
    std::array<double, kWindow> sorted = window_;
    std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
    const double median = sorted[kWindow / 2];
    double spent = 0.0;
    for (double t : window_) {
        spent += t;
    }
    const int last = static_cast<int>(kSteps.size()) - 1;
    if (median > kFrameBudget * 1.25) {
        if (trying_) {
            wait_ = std::min(wait_ * 2.0, kLongestWait);
            trying_ = false;
        }
        step_ = std::min(step_ + 1, last);
        calm_ = 0.0;
        return;
    }
    calm_ += spent;
    if (trying_ && calm_ >= wait_) {
        trying_ = false; // the step up held
    }
    if (step_ > 0 && !trying_ && calm_ >= wait_) {
        --step_;
        trying_ = true;
        calm_ = 0.0;
    }
}

} // namespace platform::desktop
