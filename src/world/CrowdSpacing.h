#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Bodies that keep apart, so a crowd can be counted and a blow aimed: after
// everyone has moved, a standing enemy (tagged "Enemy", its body taking hits)
// on the lane's middle line that has come closer than `spacing` to the next one between it and the
// player is held back along the lane, and none stands closer than
// `playerSpacing` to the player. The enemies' own steps are left as they are;
// only where their bodies end up in the frame changes.
class CrowdSpacing : public platform::Behaviour {
  public:
    float spacing = 0.0f;       // metres between two enemies' centres
    float playerSpacing = 0.0f; // metres between an enemy's centre and the player's

    void onLateTick() override;

  private:
    static constexpr float kSetBackSpeed = 1.0f; // metres per second a body can be moved back
    struct Placed {
        const platform::GameObject* body;
        float x;
        std::uint64_t frame;
    };
    void spaceOut(std::vector<platform::GameObject*>& side, float playerX, float direction, float firstGap);
    const Placed* placedLast(const platform::GameObject* body) const;
    std::vector<Placed> placedLast_; // where each body stood after the last pass, by body
    std::vector<Placed> placed_;     // this pass's
    std::vector<platform::GameObject*> ahead_;
    std::vector<platform::GameObject*> behind_;
};

} // namespace fistfall
