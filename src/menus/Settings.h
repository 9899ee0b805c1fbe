#pragma once
#include <cstdint>

namespace fistfall {

// The player's settings, kept in the preference store beside the progress. A
// save without them (an older build's) reads as the defaults, and so does a
// key that holds a value of another type; values out of range are brought in.
struct Settings {
    static constexpr const char* kMusicVolumeKey = "musicvolume";
    static constexpr const char* kEffectsVolumeKey = "effectsvolume";
    static constexpr const char* kLeftHandedKey = "lefthanded";
    static constexpr const char* kVibrationKey = "vibration";
    static constexpr const char* kReduceMotionKey = "reducemotion";
    static constexpr const char* kButtonSizeKey = "buttonsize";
    static constexpr const char* kButtonOpacityKey = "buttonopacity";

    // How large each button-size step draws the on-screen controls.
    static constexpr float kButtonScales[] = {0.8f, 1.0f, 1.2f};
    // The faintest the controls may be made: never quite gone under a thumb.
    static constexpr float kMinButtonOpacity = 0.3f;

    float musicVolume = 1.0f;    // 0..1, over the music's own level
    float effectsVolume = 1.0f;  // 0..1, every other sound
    bool leftHanded = false;     // the stick on the right, the buttons on the left
    bool vibration = true;       // a short buzz when the player takes a hit
    bool reduceMotion = false;   // no camera shake
    std::int32_t buttonSize = 1; // 0 small, 1 as designed, 2 large
    float buttonOpacity = 1.0f;  // times the controls' designed look

    static Settings load();
    // Sets every key in the store; writing the file is left to the caller.
    void store() const;
    float buttonScale() const { return kButtonScales[buttonSize]; }
};

} // namespace fistfall
