// A crowd that can be counted: enemies converging on the player queue up along
// the lane instead of standing inside each other or inside the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "enemies/EnemyBasic.h"
#include "platform/World.h"

namespace {

// The player is left out because closest() measures every name against it.
const std::vector<std::string> kEnemies{"Front", "Middle", "Back", "Behind", "Behind2"};

class CrowdSpacingTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("crowd-spacing");
        loadTestScene("world/crowd.json");
    }
    platform::GameObject& at(const std::string& name) { return *currentWorld().findPath(name); }
    float x(const std::string& name) { return at(name).transform().position().x; }
    // The nearest two standing enemies' distance along the lane, and the nearest to the player.
    std::pair<float, float> closest(const std::vector<std::string>& names) {
        std::vector<float> xs;
        for (const std::string& n : names) {
            xs.push_back(x(n));
        }
        // Once sorted, the nearest pair must be neighbours: x values 3, 1, 1.8 become 1, 1.8, 3,
        // with gaps 0.8 and 1.2, so 0.8 is the answer. Only x counts, so a step aside in z does
        // not show here.
        std::sort(xs.begin(), xs.end());
        // Starts far above any distance on the lane; with fewer than two names it is returned
        // unchanged.
        float between = 1e9f;
        for (std::size_t i = 1; i < xs.size(); ++i) {
            between = std::min(between, xs[i] - xs[i - 1]);
        }
        float player = 1e9f;
        for (float v : xs) {
            player = std::min(player, std::fabs(v - x("Player")));
        }
        return {between, player};
    }
};

TEST_F(CrowdSpacingTest, ConvergingEnemiesQueueUpAndOnlyTheFrontOnesReachThePlayer) {
    struct Case {
        const char* name;
        bool spacing;
    };
    // The run without spacing is the control: if the enemies did not crowd together there, the
    // second run would prove nothing.
    for (const Case& c : {Case{"without spacing the crowd stands in one spot", false},
                          Case{"with spacing it queues along the lane", true}}) {
        SCOPED_TRACE(c.name);
        newWorld();
        loadTestScene("world/crowd.json");
        at("Crowd").setActive(c.spacing);
        float tightest = 1e9f;
        for (int f = 0; f < 300; ++f) {
            testing_support::runFrames(currentWorld(), 1, 1.0 / 60.0);
            // Frames 0 to 120 are skipped, which leaves 179 samples over about three seconds. The
            // minimum catches an overlap that has gone again by the last frame.
            if (f > 120) { // once they have closed in
                tightest = std::min(tightest, closest(kEnemies).first);
            }
        }
        const auto [between, player] = closest(kEnemies);
        if (c.spacing) {
            EXPECT_GE(tightest, 0.8f - 1e-4f);
            EXPECT_GE(player, 0.8f - 1e-4f);
            // Two gaps of 0.8 add up to 1.6, so 1.5 leaves a little slack.
            EXPECT_GT(x("Back") - x("Front"), 1.5f) << "three in a row, one behind the other";
            EXPECT_TRUE(at("Front").getBehaviour<fistfall::EnemyBasic>()->isAttacking)
                << "the front one fights";
            EXPECT_FALSE(at("Back").getBehaviour<fistfall::EnemyBasic>()->isAttacking)
                << "the last waits its turn out of reach";
            EXPECT_LT(x("Behind"), x("Player")) << "the other side queues on its own side";
        } else {
            EXPECT_LT(tightest, 0.2f) << "the fixture must show the fault";
        }
    }
}

TEST_F(CrowdSpacingTest, AQueueIsHeldBackNeverThrownBackThroughWhatIsBehindIt) {
    // Four seconds let the queue form, so Back's x is a position to measure from.
    testing_support::runFrames(currentWorld(), 240, 1.0 / 60.0);
    const float back = x("Back");
    // The front one shoved a metre and a half into the queue (a blow, a charge).
    platform::Vec3 shoved = at("Front").transform().position();
    shoved.x += 1.5f;
    at("Front").transform().setPosition(shoved);
    testing_support::runFrames(currentWorld(), 1, 1.0 / 60.0);
    // One frame at one unit a second is about 0.0167 units; a correction made in a single step
    // would move Back much further.
    EXPECT_LE(x("Back") - back, 1.0f / 60.0f + 1e-3f) << "the queue gives way at a walk, not at once";
    testing_support::runFrames(currentWorld(), 180, 1.0 / 60.0);
    EXPECT_GE(closest(kEnemies).first, 0.8f - 1e-3f) << "and is in order again soon after";
}

TEST_F(CrowdSpacingTest, FallenBodiesAndAPlayerAsideAcrossTheLanePushNobody) {
    fistfall::EnemyBasic* front = at("Front").getBehaviour<fistfall::EnemyBasic>();
    testing_support::runFrames(currentWorld(), 90, 1.0 / 60.0);
    // The flag is set directly, without a blow, and two frames pass before the position is taken
    // as the resting place.
    front->isDead = true;
    testing_support::runFrames(currentWorld(), 2, 1.0 / 60.0);
    const float fallenAt = x("Front");
    testing_support::runFrames(currentWorld(), 200, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(x("Front"), fallenAt) << "a body on the ground stays where it fell";
    // Living enemies keep at least 0.8 apart, so a smaller distance shows that the body no longer
    // holds a place in the queue.
    EXPECT_LT(std::fabs(x("Middle") - fallenAt), 0.8f) << "and the next one steps over it";

    // Stepped two metres aside, the player has room beside the enemies' line.
    newWorld();
    loadTestScene("world/crowd.json");
    at("Player").transform().setPosition({0.0f, 0.0f, 2.0f});
    testing_support::runFrames(currentWorld(), 400, 1.0 / 60.0);
    // Measures x alone: the player stands 2 units away in z, so an enemy can share its x without
    // touching it.
    EXPECT_LT(std::fabs(x("Front") - x("Player")), 0.8f);
    EXPECT_GE(closest(kEnemies).first, 0.8f - 1e-4f) << "while the enemies still keep apart";
}

} // namespace
