// The fight's tells as the window draws them: an enemy's wind-up glows until its
// blow, a body that fell during one stays up to swing it, and a blow on the player
// flashes one way when it lands and another when the block takes it.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "app/desktop/FigureTells.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyBasic.h"
#include "platform/World.h"
#include "player/PlayerController.h"

namespace {

using fistfall::FigureTells;
using platform::desktop::FigureTell;

class FigureTellsTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("figure-tells");
        loadTestScene("world/crowd.json");
        for (const char* other : {"Middle", "Back", "Behind", "Behind2", "Crowd"}) {
            currentWorld().findPath(other)->setActive(false);
        }
    }
    // One frame, drawn as the window draws every frame.
    std::optional<FigureTell> frame() {
        testing_support::runFrames(currentWorld(), 1, 1.0 / 60.0);
        return probe(front());
    }
    platform::GameObject& front() { return *currentWorld().findPath("Front"); }
    fistfall::EnemyBasic& enemy() { return *front().getBehaviour<fistfall::EnemyBasic>(); }
    bool dying(const std::optional<FigureTell>& t) {
        return t && std::find(t->drawnOff.begin(), t->drawnOff.end(), fistfall::params::IsDying) !=
                        t->drawnOff.end();
    }

    FigureTells tells;
    platform::desktop::FigureTellProbe probe = tells.probe();
};

TEST_F(FigureTellsTest, AWindUpGlowsFromTheAttackStartUntilTheBlowGrowingAsItNears) {
    std::optional<FigureTell> tell;
    for (int guard = 0; guard < 600; ++guard) {
        tell = frame();
        if (enemy().isAttacking && !enemy().isCoroAttack) {
            break;
        }
        EXPECT_FALSE(tell) << "no tell while it only walks";
    }
    const auto times = fistfall::attackTimesOf(front());
    ASSERT_TRUE(times);
    EXPECT_NEAR(times->toBlow, 0.7, 1e-6) << "the template's wind-up and swing";
    ASSERT_TRUE(tell) << "it shows from the attack's start";
    float last = tell->flash.w;
    const int toBlow = static_cast<int>(times->toBlow * 60.0);
    for (int f = 1; f < toBlow - 1; ++f) {
        tell = frame();
        ASSERT_TRUE(tell) << "frame " << f << " of the wind-up";
        EXPECT_GE(tell->flash.w, last);
        EXPECT_GT(tell->flash.x, tell->flash.z) << "a warm glow, not the blue of a block";
        last = tell->flash.w;
    }
    for (int f = 0; f < 4; ++f) {
        tell = frame();
    }
    EXPECT_FALSE(tell && tell->flash.w > 0.0f) << "the glow ends with the blow";
}

TEST_F(FigureTellsTest, ABodyThatFallsDuringAWindUpStaysUpToSwingItsLastBlowThenFalls) {
    int guard = 0;
    while (!(enemy().isAttacking && !enemy().isCoroAttack) && guard++ < 600) {
        frame();
    }
    frame();
    enemy().isDead = true;
    const auto times = *fistfall::attackTimesOf(front());
    int heldFor = 0;
    for (int f = 0; f < 120; ++f) {
        if (dying(frame())) {
            ++heldFor;
        }
        EXPECT_TRUE(front().animator()->getBool(fistfall::params::IsDying) || f == 0)
            << "the game itself has it dying: only the drawing waits";
    }
    EXPECT_GE(heldFor, static_cast<int>(times.toWindowEnd * 60.0) - 4)
        << "up until its weapon's window has shut";
    EXPECT_LE(heldFor, static_cast<int>((times.toWindowEnd + 0.1) * 60.0) + 1) << "and then it falls";
}

TEST_F(FigureTellsTest, ABlowOnThePlayerFlashesRedWhenItLandsAndBlueWhenBlocked) {
    newWorld();
    loadAssetScene("training.json");
    testing_support::runFrames(currentWorld(), 3, 1.0 / 60.0);
    platform::GameObject& player = *currentWorld().findPath("Player");
    struct Case {
        bool blocking;
        bool red;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        fistfall::PlayerController::isBlocking = c.blocking; // the controller shows it on the animator
        testing_support::runFrames(currentWorld(), 1, 1.0 / 60.0);
        player.animator()->setTrigger(fistfall::params::Hit);
        const std::optional<FigureTell> tell = probe(player);
        ASSERT_TRUE(tell);
        EXPECT_GT(tell->flash.w, 0.3f);
        EXPECT_EQ(tell->flash.x > tell->flash.z, c.red) << (c.blocking ? "blocked" : "landed");
        // The guard dropped or raised after the blow does not change what it met.
        fistfall::PlayerController::isBlocking = !c.blocking;
        testing_support::runFrames(currentWorld(), 2, 1.0 / 60.0);
        ASSERT_EQ(player.animator()->getBool(fistfall::params::IsBlocking), !c.blocking);
        const std::optional<FigureTell> later = probe(player);
        ASSERT_TRUE(later);
        EXPECT_EQ(later->flash.x > later->flash.z, c.red) << (c.blocking ? "blocked" : "landed") << ", later";
        testing_support::runFrames(currentWorld(), 30, 1.0 / 60.0);
        EXPECT_FALSE(probe(player)) << "the flash fades";
    }
}

} // namespace
#endif
