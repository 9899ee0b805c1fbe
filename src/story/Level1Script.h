#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "story/DirectorSteps.h"

namespace fistfall {

// The director of level 1, fists only: the first kill shows the first talk, whose
// conversation opens the first border; kills 6 and 8 open the next two with a
// conversation each; at 11 the closing talk wins the level.
class Level1Script : public platform::Behaviour {
  public:
    static int level1KillCount;

    float waitIntro = 0.0f;
    bool isTriggering1 = false;
    bool isTriggering2 = false;
    platform::ObjectRef player;
    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef dialogue3;
    platform::ObjectRef dialogue4;
    platform::ObjectRef dialogue5;
    platform::ObjectRef border1;
    platform::ObjectRef border2;
    platform::ObjectRef border3;
    platform::ObjectRef interact1;
    platform::ObjectRef exclamation1;
    platform::ObjectRef interact2;
    platform::ObjectRef exclamation2;
    platform::ObjectRef winmenu;
    int phase = 0;
    // The count whose steps have had their tick (see KillSteps).
    int countHandled = 0;

    static constexpr int kLastValue = 11;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence Intro();

  private:
    WinRecord win_;
};

} // namespace fistfall
