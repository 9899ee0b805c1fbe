/*
 * Moves the settings between the preference store and a plain struct. Range checks happen on the
 * way in: load repairs what it reads, while store writes the fields exactly as they are. A caller
 * that wants the corrected values therefore loads again after storing.
 */
#include "menus/Settings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "core/PreferenceStore.h"

namespace fistfall {

namespace {

// T comes from the default passed in, and only a stored value of exactly that type is taken; an
// integer under a float key is not converted.
template <typename T> T stored(const char* key, T otherwise) {
    const std::optional<PreferenceStore::Value> value = PreferenceStore::lookup(key);
    if (const T* v = value ? std::get_if<T>(&*value) : nullptr) {
        return *v;
    }
    return otherwise;
}

float unit(float value, float lowest, float otherwise) {
    return std::isnan(value) ? otherwise : std::clamp(value, lowest, 1.0f);
}

} // namespace

Settings Settings::load() {
    const Settings defaults;
    Settings s;
    s.musicVolume = unit(stored(kMusicVolumeKey, defaults.musicVolume), 0.0f, defaults.musicVolume);
    s.effectsVolume = unit(stored(kEffectsVolumeKey, defaults.effectsVolume), 0.0f, defaults.effectsVolume);
    s.leftHanded = stored(kLeftHandedKey, defaults.leftHanded);
    s.vibration = stored(kVibrationKey, defaults.vibration);
    s.reduceMotion = stored(kReduceMotionKey, defaults.reduceMotion);
    // This value indexes the scale and step name arrays, so it must stay within 0 to 2; a stored 7
    // becomes 2.
    s.buttonSize = std::clamp<std::int32_t>(stored(kButtonSizeKey, defaults.buttonSize), 0, 2);
    s.buttonOpacity =
        unit(stored(kButtonOpacityKey, defaults.buttonOpacity), kMinButtonOpacity, defaults.buttonOpacity);
    return s;
}

void Settings::store() const {
    PreferenceStore::SetFloat(kMusicVolumeKey, musicVolume);
    PreferenceStore::SetFloat(kEffectsVolumeKey, effectsVolume);
    PreferenceStore::SetBool(kLeftHandedKey, leftHanded);
    PreferenceStore::SetBool(kVibrationKey, vibration);
    PreferenceStore::SetBool(kReduceMotionKey, reduceMotion);
    PreferenceStore::SetInt(kButtonSizeKey, buttonSize);
    PreferenceStore::SetFloat(kButtonOpacityKey, buttonOpacity);
}

} // namespace fistfall
