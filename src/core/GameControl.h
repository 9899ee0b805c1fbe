#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// Process-wide game state: weapon mode, ammunition, the interaction pulse, kill
// counts and cleared levels. Statics survive scene loads; a scene holding this
// behaviour copies saved progress into them when it starts.
class GameControl : public platform::Behaviour {
  public:
    static bool isUnarmed;
    static int pistolAmmo;
    static int shotgunAmmo;
    static bool isRifle;
    static bool isPistol;
    static bool isInteracting;
    static int killCount;
    static int levelKillCount;
    static bool isLevel1Clear;
    static bool isLevel2Clear;
    static bool isLevel3Clear;
    static bool isLevel4Clear;
    static bool isLevel5Clear;
    static bool isLevel6Clear;
    static bool isLevel7Clear;
    static bool isLevel8Clear;
    static bool isLevel9Clear;

    // Clear flag of level 1..9 by number. Any other number reads as not cleared
    // and takes no write.
    static bool& levelClear(int level);

    void onCreate() override;
    void onFrameTick() override {}
    void onApplicationQuit() override;

    // The on-screen interaction button.
    void Interact();
    platform::Sequence Interacting();
};

} // namespace fistfall
