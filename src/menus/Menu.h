#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// Operations behind menu buttons, and the sound switch kept under "allvolume".
class Menu : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> volume; // the sound toggle on screen
    static bool allvolume;

    void onMade() override;

    void Pause();
    void Resume();
    void MoveScene(int scene);
    void Exit();
    // Asks the window to keep the run so far as a replay; headless nothing listens.
    void SaveReplay();
    void Sound(bool isMusicOn);
};

} // namespace fistfall
