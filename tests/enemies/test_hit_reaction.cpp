// A blow that lands on an enemy: it flinches, slides a little away from the
// blow unless the blow killed it, and its health share is there for the bar
// over its head; the blow's own rules (health, death) stay as they were.
#include "EnemyFixture.h"

#include <cmath>

#include "enemies/HitReaction.h"

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;

namespace {

class HitReactionTest : public EnemyTest {
  public:
    void SetUp() override {
        EnemyTest::SetUp();
        enemy->MoveSpeed = 0.0f; // stands where it is put: only the shove moves it
        enemy->MaxDist = 0.0f;
        reaction = enemyObject->getBehaviour<fistfall::HitReaction>();
        ASSERT_NE(reaction, nullptr);
        frames(1);
    }
    fistfall::HitReaction* reaction = nullptr;
};

TEST_F(HitReactionTest, ABlowFlinchesAndShovesAwayAndAKillingBlowLeavesTheBodyWhereItFell) {
    struct Case {
        const char* what;
        const char* blow;
        float side; // where the blow lands, along x from the body
        int blows;
        float shove; // expected x movement in all
        float share;
        bool hurt, down;
    };
    const std::vector<Case> cases{
        {"a punch from the left", "PlayerPunch", -0.4f, 1, 0.1f, 2.0f / 3.0f, true, false},
        {"a punch from the right", "PlayerPunch", 0.4f, 1, -0.1f, 2.0f / 3.0f, true, false},
        {"two punches", "PlayerPunch", -0.4f, 2, 0.2f, 1.0f / 3.0f, true, false},
        {"three punches: the third kills and does not shove", "PlayerPunch", -0.4f, 3, 0.2f, 0.0f, false,
         true},
        {"a bullet kills at once", "PlayerPistolBullet", -0.3f, 1, 0.0f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        const Vec3 start = enemyObject->transform().position();
        for (int i = 0; i < c.blows; ++i) {
            const int before = animator().find("Hit") ? animator().find("Hit")->fired : 0;
            clone(c.blow, enemyObject->transform().position() + Vec3(c.side, 1.0f, 0.0f));
            frames(1);
            EXPECT_EQ(reaction->hitCount, i + 1) << c.what;
            ASSERT_NE(animator().find("Hit"), nullptr) << c.what;
            EXPECT_EQ(animator().find("Hit")->fired, before + 1) << c.what << ": the flinch";
            frames(kFramesPerSecond / 2);
        }
        frames(kFramesPerSecond);
        const Vec3 now = enemyObject->transform().position();
        EXPECT_NEAR(now.x - start.x, c.shove, 1e-3f) << c.what;
        EXPECT_EQ(now.y, start.y) << c.what;
        EXPECT_EQ(now.z, 0.0f) << c.what;
        EXPECT_NEAR(reaction->healthShare, c.share, 1e-5f) << c.what;
        EXPECT_EQ(reaction->isHurt && !reaction->isDown, c.hurt) << c.what << ": the bar shows";
        EXPECT_EQ(reaction->isDown, c.down) << c.what;
        EXPECT_EQ(enemy->isDead, c.down) << c.what << ": the blow's own rules";
    }
}

TEST_F(HitReactionTest, VolumesThatAreNoBlowsLeaveItAlone) {
    const Vec3 start = enemyObject->transform().position();
    for (const char* tag : {"Untagged", "EnemyEdge", "Car"}) {
        volume(tag, start + Vec3(-0.4f, 1.0f, 0.0f), Vec3(0.5f));
        frames(kFramesPerSecond / 2);
    }
    EXPECT_EQ(reaction->hitCount, 0);
    EXPECT_FALSE(reaction->isHurt);
    EXPECT_EQ(animator().find("Hit"), nullptr);
}

} // namespace
