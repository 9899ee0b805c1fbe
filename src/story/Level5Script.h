#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 5: no opening talk; four waves sent in as the kills
// mount, then a talk zone, and the win once the player talks there. Only melee
// enemies, animals and chargers count here.
class Level5Script : public platform::Behaviour {
  public:
    static int level5KillCount;
    // The kill count that ends the level.
    static constexpr int kLastValue = 28;

    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef wave1;
    platform::ObjectRef wave2;
    platform::ObjectRef wave3;
    platform::ObjectRef wave4;
    int phase = 0;
    platform::ObjectRef winMenu;
    bool isTriggering1 = false;
    bool isTriggering2 = false;
    bool isCoro = false;
    platform::ObjectRef interact;
    platform::ObjectRef exclamation;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence End();

  private:
    // The count whose steps have had their tick (see KillSteps).
    int countHandled = 0;
};

} // namespace fistfall
