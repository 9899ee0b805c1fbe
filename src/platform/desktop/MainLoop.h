#pragma once
// Runs a window's frames: a plain loop on the desktop; in the browser, one frame per
// display frame under its frame callback, returning at once while the page runs on.
#include <array>
#include <functional>

namespace platform::desktop {

// Calls `frame` until it returns false. In the browser the state `frame` uses must
// outlive this call (own it in the callable).
void runMainLoop(std::function<bool()> frame);

// Picks the 3D scene's resolution from measured frame times, to hold 60 frames a second:
// a window of 30 frames whose median is late (over 1.25 display frames) steps it down; a
// calm stretch steps it back up to try, and a try that turns out late doubles the next
// stretch (2 s, 4 s ... up to 32 s), so a device at its limit does not flicker between two
// steps. A frame over a quarter second (a scene loading, the tab coming back, a hitch) is
// left out and counts for nothing, so a slow device's odd long frame does not keep its
// window from ever filling. The first steps draw the scene smaller and the
// HUD at the screen's size; the last ones, for a GPU that cannot even fill the screen's
// pixels once a frame (a software renderer), make the screen's drawing buffer smaller
// too, the scene staying at its smallest size.
class ResolutionScaler {
  public:
    struct Step {
        float scene;  // the scene's share of the drawing buffer, each way
        float screen; // the drawing buffer's share of its full size, each way
    };
    // Each step about 30 % fewer pixels.
    static constexpr std::array<Step, 9> kSteps{{{1.0f, 1.0f},
                                                 {0.84f, 1.0f},
                                                 {0.71f, 1.0f},
                                                 {0.59f, 1.0f},
                                                 {0.5f, 1.0f},
                                                 {0.42f, 1.0f},
                                                 {0.35f, 1.0f},
                                                 {0.35f / 0.75f, 0.75f},
                                                 {0.35f / 0.56f, 0.56f}}};
    static constexpr double kFrameBudget = 1.0 / 60.0;
    static constexpr int kWindow = 30;
    static constexpr double kFirstWait = 2.0;
    static constexpr double kLongestWait = 32.0;

    // One displayed frame, `seconds` after the one before.
    void frameTook(double seconds);
    // The share of the drawing buffer's pixels each way the scene is drawn at.
    float scale() const { return kSteps[static_cast<std::size_t>(step_)].scene; }
    // The drawing buffer's share of its full size each way (1 but on the last steps).
    float screenShare() const { return kSteps[static_cast<std::size_t>(step_)].screen; }
    int step() const { return step_; }
    double wait() const { return wait_; }

  private:
    void judge();

    std::array<double, kWindow> window_{};
    int filled_ = 0;
    int step_ = 0;
    double calm_ = 0.0; // seconds of frames on time since the last change
    double wait_ = kFirstWait;
    bool trying_ = false; // stepped up, not yet a whole wait on time
};

} // namespace platform::desktop
