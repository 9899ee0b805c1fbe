/*
 * Keeps the panel's widgets and the preference store in step. Each widget handler passes its new
 * value to change, which loads the settings, alters one field, stores them all and redraws through
 * show. The panel holds no copy of the settings, so the store is the single source. Changes reach
 * the file when Close flushes them.
 */
#include "menus/SettingsPanel.h"

#include <cmath>

#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"

namespace fistfall {

namespace {
// Indexed by buttonSize, so it needs one entry for each step that Settings::load lets through.
const char* const kStepNames[] = {"Size: Small", "Size: Medium", "Size: Large"};
} // namespace

void SettingsPanel::onEnabled() {
    show();
}

// The flag stays up for the whole refresh, because setting a widget runs its handler, which ends
// in change; unguarded, that would store again and call back into here. Each widget is tested, so
// a layout may leave some out.
void SettingsPanel::show() {
    const Settings s = Settings::load();
    showing_ = true;
    if (platform::Widget* w = musicVolume.get()) {
        w->setValue(s.musicVolume);
    }
    if (platform::Widget* w = effectsVolume.get()) {
        w->setValue(s.effectsVolume);
    }
    if (platform::Widget* w = buttonSize.get()) {
        w->setValue(static_cast<float>(s.buttonSize));
    }
    if (platform::Widget* w = buttonOpacity.get()) {
        w->setValue(s.buttonOpacity);
    }
    if (platform::Widget* w = buttonSizeText.get()) {
        w->text = kStepNames[s.buttonSize];
    }
    if (platform::Widget* w = leftHanded.get()) {
        w->setIsOn(s.leftHanded);
    }
    if (platform::Widget* w = vibration.get()) {
        w->setIsOn(s.vibration);
    }
    if (platform::Widget* w = reduceMotion.get()) {
        w->setIsOn(s.reduceMotion);
    }
    showing_ = false;
}

// Loading afresh keeps the other settings as the store has them. An opacity of 0.1 is stored as
// 0.1, then show loads it as 0.3 and moves the slider there. The function pointer accepts only
// lambdas without captures, which is why the value travels as an argument.
void SettingsPanel::change(void (*apply)(Settings&, float), float value) {
    if (showing_) {
        return;
    }
    Settings s = Settings::load();
    apply(s, value);
    s.store();
    // What the store made of it (brought into range) is what the panel shows.
    show();
}

void SettingsPanel::MusicVolume(float value) {
    change([](Settings& s, float v) { s.musicVolume = v; }, value);
}

void SettingsPanel::EffectsVolume(float value) {
    change([](Settings& s, float v) { s.effectsVolume = v; }, value);
}

// Rounds to the nearest step, halves upwards for positive values: 1.4 gives 1 and 1.5 gives 2. The
// limits are left to the next load.
void SettingsPanel::ButtonSize(float value) {
    change([](Settings& s, float v) { s.buttonSize = static_cast<std::int32_t>(std::lround(v)); }, value);
}

void SettingsPanel::ButtonOpacity(float value) {
    change([](Settings& s, float v) { s.buttonOpacity = v; }, value);
}

// The toggles share change with the sliders by passing 1 or 0, both exact as floats, so the test
// against zero is reliable.
void SettingsPanel::LeftHanded(bool on) {
    change([](Settings& s, float v) { s.leftHanded = v != 0.0f; }, on ? 1.0f : 0.0f);
}

void SettingsPanel::Vibration(bool on) {
    change([](Settings& s, float v) { s.vibration = v != 0.0f; }, on ? 1.0f : 0.0f);
}

void SettingsPanel::ReduceMotion(bool on) {
    change([](Settings& s, float v) { s.reduceMotion = v != 0.0f; }, on ? 1.0f : 0.0f);
}

// Until this flush, changes have only been set in the store. Hiding the object lets onEnabled
// refresh the widgets at the next opening.
void SettingsPanel::Close() {
    PreferenceStore::Flush();
    object().setActive(false);
}

namespace {
using platform::field;
using platform::operation;
// None of the widgets is marked required, in keeping with the tests in show.
const platform::BehaviourType<SettingsPanel> type{
    "SettingsPanel",
    {
        field("musicVolume", &SettingsPanel::musicVolume),
        field("effectsVolume", &SettingsPanel::effectsVolume),
        field("buttonSize", &SettingsPanel::buttonSize),
        field("buttonOpacity", &SettingsPanel::buttonOpacity),
        field("buttonSizeText", &SettingsPanel::buttonSizeText),
        field("leftHanded", &SettingsPanel::leftHanded),
        field("vibration", &SettingsPanel::vibration),
        field("reduceMotion", &SettingsPanel::reduceMotion),
    },
    {
        operation("MusicVolume", &SettingsPanel::MusicVolume),
        operation("EffectsVolume", &SettingsPanel::EffectsVolume),
        operation("ButtonSize", &SettingsPanel::ButtonSize),
        operation("ButtonOpacity", &SettingsPanel::ButtonOpacity),
        operation("LeftHanded", &SettingsPanel::LeftHanded),
        operation("Vibration", &SettingsPanel::Vibration),
        operation("ReduceMotion", &SettingsPanel::ReduceMotion),
        operation("Close", &SettingsPanel::Close),
    }};
} // namespace

} // namespace fistfall
