#pragma once
// The player's settings as the front end applies them: the mixer's two volumes,
// the on-screen controls' arrangement, and a buzz when the player takes a hit.
#include <optional>

#include "menus/Settings.h"
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/OverlayLayout.h"

namespace fistfall {

platform::desktop::MixVolumes mixVolumes(const Settings& settings);
platform::desktop::ControlArrangement controlArrangement(const Settings& settings);

// Watches the player's health from one drawn frame to the next: a fall is a hit
// taken (a blocked one falls less and buzzes more softly); a new scene, a heal or
// the slow mending in between is none.
class HitBuzz {
  public:
    struct Buzz {
        int milliseconds = 0;
        float strength = 0.0f; // 0..1
    };
    // A fall smaller than this is no hit.
    static constexpr float kLeastHit = 0.5f;

    std::optional<Buzz> watch(float health, bool sceneChanged);

  private:
    std::optional<float> last_;
};

} // namespace fistfall
