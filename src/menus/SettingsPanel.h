#pragma once
#include "menus/Settings.h"
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// The settings panel over the menu or the pause menu. It shows the stored
// settings when it opens, stores each change as it is made (the front end reads
// them from the store every frame, so a change shows at once) and writes the
// file when it closes.
class SettingsPanel : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> musicVolume; // sliders
    platform::Ref<platform::Widget> effectsVolume;
    platform::Ref<platform::Widget> buttonSize; // 0..2, snapped to its steps
    platform::Ref<platform::Widget> buttonOpacity;
    platform::Ref<platform::Widget> buttonSizeText; // names the chosen step
    platform::Ref<platform::Widget> leftHanded;     // toggles
    platform::Ref<platform::Widget> vibration;
    platform::Ref<platform::Widget> reduceMotion;

    void onEnabled() override;

    void MusicVolume(float value);
    void EffectsVolume(float value);
    void ButtonSize(float value);
    void ButtonOpacity(float value);
    void LeftHanded(bool on);
    void Vibration(bool on);
    void ReduceMotion(bool on);
    void Close();

  private:
    void show();
    void change(void (*apply)(Settings&, float), float value);
    bool showing_ = false; // setting the widgets runs their handlers: not a change
};

} // namespace fistfall
