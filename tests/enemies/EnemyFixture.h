#pragma once
// An arena for the enemy behaviours: a floor, a stand-in player (a kinematic
// capsule that logs what enters it) at x = -30, the "PlayerTarget" point at
// x = -20, and one melee enemy at the origin facing +z.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "enemies/EnemyBasic.h"
#include "platform/World.h"

namespace enemy_testing {

// One frame is one physics step: per-frame and per-step counts agree.
inline constexpr double kStep = 0.02;
inline constexpr int kFramesPerSecond = 50;

// The stand-in player's record of every volume that entered it, by tag.
class HitLog : public platform::Behaviour {
  public:
    std::vector<std::string> entered;
    void onTriggerEnter(const platform::Collision& collision) override { entered.push_back(collision.tag()); }
    int count(const std::string& tag) const;
};

class EnemyTest : public testing_support::SceneTest {
  public:
    // A fresh world for every call: table cases never reuse one.
    void SetUp() override;
    platform::World& world() const { return currentWorld(); }
    void frames(int count) { testing_support::runFrames(world(), count, kStep); }
    void placePlayer(platform::Vec3 position) { player->transform().setPosition(position); }
    // A placed trigger volume with a tag, already in play.
    platform::GameObject& volume(const std::string& tag, platform::Vec3 position, platform::Vec3 size);
    platform::GameObject* clone(const std::string& templateName, platform::Vec3 position,
                                const platform::Quat& rotation = platform::Quat(1, 0, 0, 0));
    platform::Collider& weaponCollider() const { return *enemy->weapon->collider(); }
    platform::Animator& animator() const { return *enemyObject->animator(); }
    HitLog& hits() const { return *player->getBehaviour<HitLog>(); }
    // Live scene objects with this name (clones keep their template's name).
    int countNamed(const std::string& name) const;
    // Runs frames and returns the most objects with this name seen at a frame's end.
    int mostSeen(const std::string& name, int frameCount);

    platform::GameObject* player = nullptr;
    platform::GameObject* enemyObject = nullptr;
    fistfall::EnemyBasic* enemy = nullptr;
};

} // namespace enemy_testing
