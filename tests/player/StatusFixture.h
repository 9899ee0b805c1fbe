#pragma once
// The player with its health, fall respawn and carried spear, on a floor with
// checkpoints, a pit and a spear rack far apart; a probe whose frame tick runs
// before the player's records health as the previous frame left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "platform/World.h"

namespace fistfall {
class PlayerStatus;
class PlayerFallingRespawn;
class ObjectHandler;
class ThrowingObject;
} // namespace fistfall

namespace player_testing {

// Health as each frame tick found it, in frame order.
class HealthProbe : public platform::Behaviour {
  public:
    std::vector<float> seen;
    void onFrameTick() override;
};

class StatusTest : public testing_support::SceneTest {
  public:
    static constexpr double kStep = 0.02; // one physics step per frame

    void SetUp() override;
    // Loads the fixture afresh (after a test has set class-wide values) and lets creation run.
    void load();
    void frames(int count) { testing_support::runFrames(world, count, kStep); }
    platform::GameObject& at(const std::string& path) const;
    // A trigger volume with `tag` around the player's chest, facing `yaw` degrees.
    platform::GameObject& volumeOnPlayer(const std::string& tag, float yaw = 0.0f);
    // One frame with a fresh volume tagged `tag` on the player, then the volume goes.
    void hit(const std::string& tag, float yaw = 0.0f);
    // Puts the player (and what rides with it) at `position` and lets one step see it there.
    void teleport(platform::Vec3 position);

    platform::World& world = currentWorld();
    platform::GameObject* player = nullptr;
    fistfall::PlayerFallingRespawn* respawn = nullptr;
    fistfall::ThrowingObject* thrower = nullptr;
    fistfall::ObjectHandler* handler = nullptr;
    HealthProbe* probe = nullptr;
};

} // namespace player_testing
