#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Bodies that keep apart, so a crowd can be counted and a blow aimed: after
// everyone has moved, a standing enemy (tagged "Enemy", its body taking hits)
// that has come closer than `spacing` to the next one between it and the
// player is set back along the lane, away from the player, and none stands
// closer than `playerSpacing` to the player. The enemies' own steps are left
// as they are; only where their bodies end up in the frame changes.
class CrowdSpacing : public platform::Behaviour {
  public:
    float spacing = 0.0f;       // metres between two enemies' centres
    float playerSpacing = 0.0f; // metres between an enemy's centre and the player's

    void onLateTick() override;
};

} // namespace fistfall
