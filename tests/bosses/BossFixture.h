#pragma once
// The boss arenas: a floor, "BossBorder" walls, a stand-in player (a kinematic
// capsule that logs what enters it), the health slider and one boss, asleep as
// its template authors it. Frames are physics steps, so per-frame and per-step
// counts agree.
#include <gtest/gtest.h>

#include <string>

#include "../enemies/EnemyFixture.h"
#include "../support/SceneFixture.h"
#include "platform/World.h"

namespace boss_testing {

inline constexpr double kStep = 0.02;
inline constexpr int kFramesPerSecond = 50;

class BossTest : public testing_support::SceneTest {
  public:
    // A fresh start and a fresh world with this arena of the tests' data folder.
    void start(const std::string& arena);
    platform::World& world() const { return currentWorld(); }
    void frames(int count) { testing_support::runFrames(world(), count, kStep); }
    void seconds(float s) { frames(static_cast<int>(s * kFramesPerSecond + 0.5f)); }
    // Runs frames until `done` holds or `limit` frames have passed; true if it held.
    template <class Done> bool runUntil(Done done, int limit) {
        for (int f = 0; f < limit; ++f) {
            if (done()) {
                return true;
            }
            frames(1);
        }
        return done();
    }
    // A placed trigger volume with a tag, already in play.
    platform::GameObject& volume(const std::string& tag, platform::Vec3 position, platform::Vec3 size);
    platform::GameObject* clone(const std::string& templateName, platform::Vec3 position,
                                const platform::Quat& rotation = platform::Quat(1, 0, 0, 0));
    // Live scene objects with this name (clones keep their template's name).
    int countNamed(const std::string& name) const;
    platform::GameObject& object(const std::string& path) const;
    enemy_testing::HitLog& playerHits() const;
};

} // namespace boss_testing
