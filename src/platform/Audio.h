#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What the audio device should play; the headless build just records it.
struct AudioPlay {
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
};

class Audio {
  public:
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    void queue(AudioPlay play) { pending_.push_back(std::move(play)); }
    // The front end takes what was played since it last asked.
    std::vector<AudioPlay> takePending() { return std::exchange(pending_, {}); }
    int totalPlayed() const { return totalPlayed_; }
    void countPlay() { ++totalPlayed_; }

  private:
    bool paused_ = false;
    int totalPlayed_ = 0;
    std::vector<AudioPlay> pending_;
};

} // namespace platform
