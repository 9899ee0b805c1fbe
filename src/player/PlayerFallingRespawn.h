#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Rides along with the player in its own trigger volume: remembers the last
// checkpoint passed and, after a fall into a pit, puts the player back there
// for 20 health, or ends the run on the spot when that was the last of it.
class PlayerFallingRespawn : public platform::Behaviour {
  public:
    // Entry 0 until a checkpoint is passed; entries 1 to 3 belong to the checkpoints.
    std::vector<platform::Ref<platform::Transform>> respawnPlaces;
    int respawnPlace = 0;
    platform::ObjectRef deathMenu;
    platform::Ref<platform::Transform> player;

    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
