/*
 * Translates the saved settings into the mixer's and overlay's own structures, and turns a drop in
 * health between two calls into a buzz.
 */
#include "app/desktop/PlayerSettings.h"

#include <algorithm>
#include <cmath>

namespace fistfall {

platform::desktop::MixVolumes mixVolumes(const Settings& settings) {
    return {settings.musicVolume, settings.effectsVolume};
}

platform::desktop::ControlArrangement controlArrangement(const Settings& settings) {
    return {settings.leftHanded, settings.buttonScale(), settings.buttonOpacity};
}

std::optional<HitBuzz::Buzz> HitBuzz::watch(float health, bool sceneChanged) {
    const std::optional<float> before = sceneChanged ? std::nullopt : last_;
    // Stored even when the scene changed, so the next frame compares within the new scene.
    last_ = health;
    if (!before || *before - health < kLeastHit) {
        return std::nullopt;
    }
    // A heavy blow (a fifth of the bar and more) is the strongest buzz.
    const float strength = std::clamp(0.35f + (*before - health) / 30.0f, 0.35f, 1.0f);
    // A fall of 3 gives strength 0.45 and 76 ms; the longest buzz is 120 ms.
    return Buzz{static_cast<int>(std::lround(40.0f + 80.0f * strength)), strength};
}

} // namespace fistfall
