#pragma once
// The frame meter (F3, or three fingers at once): frames a second, the last
// second's worst frame and where the time goes (game, bot, physics, drawing),
// with the draw calls, the state changes and the resolution the scene is drawn
// at. It keeps one second of frames by their own durations, so a slow second
// shows as slow.
#include <deque>
#include <string>
#include <vector>

namespace platform::desktop {

struct FrameSample {
    double frame = 0.0;   // from one frame's start to the next's, seconds
    double game = 0.0;    // the world's frame, physics included
    double bot = 0.0;     // the autoplay's turn
    double physics = 0.0; // the physics steps inside the game's frame
    double draw = 0.0;    // building and submitting the picture
    int drawCalls = 0;
    int stateChanges = 0; // programs, textures and buffers bound
    int drawWidth = 0;    // the 3D scene's drawing resolution
    int drawHeight = 0;
};

class FrameMeter {
  public:
    void toggle() { shown_ = !shown_; }
    bool shown() const { return shown_; }
    void add(const FrameSample& sample);
    // Empty until a frame is in; otherwise the lines to draw, the figures of the last second.
    std::vector<std::string> lines() const;

  private:
    bool shown_ = false;
    std::deque<FrameSample> second_; // newest last, together a second long at most
    double span_ = 0.0;
};

} // namespace platform::desktop
