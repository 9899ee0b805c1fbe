// The fight's tells as the window draws them: an enemy's or a boss's wind-up glows
// until its blow, a body that fell during one stays up to swing it, and a blow on the player
// flashes one way when it lands and another when the block takes it.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../bosses/BossFixture.h"
#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "app/desktop/FigureTells.h"
#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyBasic.h"
#include "platform/World.h"
#include "player/PlayerController.h"

namespace {

using fistfall::FigureTells;
using platform::desktop::FigureTell;

// Drives a single enemy, "Front" of the crowd scene, one 60th of a second at a time and asks the
// probe what the window would add to its figure. The tests read the enemy's own flags to know
// where its attack stands, then compare the returned tell with that.
class FigureTellsTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("figure-tells");
        loadTestScene("world/crowd.json");
        // The others are switched off so that only Front is left to fight. Each path is
        // dereferenced unchecked, so a body renamed in the scene has to be renamed here too.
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
    // True when the tell lists IsDying among the parameters to draw as off, which means the figure
    // is still drawn standing although it is dying.
    bool dying(const std::optional<FigureTell>& t) {
        return t && std::find(t->drawnOff.begin(), t->drawnOff.end(), fistfall::params::IsDying) !=
                        t->drawnOff.end();
    }

    FigureTells tells;
    // Made from `tells`, so it has to stay declared after it: members are initialised in
    // declaration order.
    platform::desktop::FigureTellProbe probe = tells.probe();
};

TEST_F(FigureTellsTest, AWindUpGlowsFromTheAttackStartUntilTheBlowGrowingAsItNears) {
    std::optional<FigureTell> tell;
    // At most ten seconds of frames. If no attack comes, the last tell is empty and the assertion
    // after the loop stops the test.
    for (int guard = 0; guard < 600; ++guard) {
        tell = frame();
        // Leaves before the check below, because the frame that starts the attack must already
        // carry a tell.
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
    // With 0.7 s this is about 42 frames, so the loop below ends just short of the blow, where the
    // glow is still due.
    const int toBlow = static_cast<int>(times->toBlow * 60.0);
    for (int f = 1; f < toBlow - 1; ++f) {
        tell = frame();
        ASSERT_TRUE(tell) << "frame " << f << " of the wind-up";
        // Equal strength in neighbouring frames is accepted; only a drop fails.
        EXPECT_GE(tell->flash.w, last);
        EXPECT_GT(tell->flash.x, tell->flash.z) << "a warm glow, not the blue of a block";
        last = tell->flash.w;
    }
    // Steps from just before the blow to just past it, so that the last tell read belongs to a
    // frame after it.
    for (int f = 0; f < 4; ++f) {
        tell = frame();
    }
    // A tell may still be there for another reason, so no tell and a tell of zero strength both
    // pass.
    EXPECT_FALSE(tell && tell->flash.w > 0.0f) << "the glow ends with the blow";
}

TEST_F(FigureTellsTest, ABodyThatFallsDuringAWindUpStaysUpToSwingItsLastBlowThenFalls) {
    int guard = 0;
    while (!(enemy().isAttacking && !enemy().isCoroAttack) && guard++ < 600) {
        frame();
    }
    // One frame further, so that the death falls inside the wind-up and not on its first frame.
    frame();
    enemy().isDead = true;
    const auto times = *fistfall::attackTimesOf(front());
    int heldFor = 0;
    for (int f = 0; f < 120; ++f) {
        // Counts the frames over the whole two seconds in which the fall is held back; the bounds
        // below turn that into a duration.
        if (dying(frame())) {
            ++heldFor;
        }
        // The first frame is exempt, since the flag set by hand above may not have reached the
        // animator yet.
        EXPECT_TRUE(front().animator()->getBool(fistfall::params::IsDying) || f == 0)
            << "the game itself has it dying: only the drawing waits";
    }
    // Two frames of the attack were already gone before counting began, and the rest of the four
    // is slack. Were the window to end at 1.0 s, 56 to 67 held frames would pass.
    EXPECT_GE(heldFor, static_cast<int>(times.toWindowEnd * 60.0) - 4)
        << "up until its weapon's window has shut";
    EXPECT_LE(heldFor, static_cast<int>((times.toWindowEnd + 0.1) * 60.0) + 1) << "and then it falls";
}

TEST_F(FigureTellsTest, ABlowOnThePlayerFlashesRedWhenItLandsAndBlueWhenBlocked) {
    // Replaces the crowd world that SetUp loaded; the same probe then serves the player.
    newWorld();
    loadAssetScene("training.json");
    testing_support::runFrames(currentWorld(), 3, 1.0 / 60.0);
    platform::GameObject& player = *currentWorld().findPath("Player");
    struct Case {
        bool blocking;
        bool red;
    };
    // Both cases run in one world, so the second relies on the first one's flash having faded by
    // the end of its pass.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        fistfall::PlayerController::isBlocking = c.blocking; // the controller shows it on the animator
        // The guard has to be on the animator before the hit is triggered, or the blow would be
        // judged by the old state.
        testing_support::runFrames(currentWorld(), 1, 1.0 / 60.0);
        player.animator()->setTrigger(fistfall::params::Hit);
        // Probed with no frame in between: the flash must show as soon as the trigger is set.
        const std::optional<FigureTell> tell = probe(player);
        ASSERT_TRUE(tell);
        EXPECT_GT(tell->flash.w, 0.3f);
        EXPECT_EQ(tell->flash.x > tell->flash.z, c.red) << (c.blocking ? "blocked" : "landed");
        // The guard dropped or raised after the blow does not change what it met.
        fistfall::PlayerController::isBlocking = !c.blocking;
        testing_support::runFrames(currentWorld(), 2, 1.0 / 60.0);
        // Proves that the changed guard did reach the animator; otherwise the colour check below
        // would show nothing.
        ASSERT_EQ(player.animator()->getBool(fistfall::params::IsBlocking), !c.blocking);
        const std::optional<FigureTell> later = probe(player);
        ASSERT_TRUE(later);
        EXPECT_EQ(later->flash.x > later->flash.z, c.red) << (c.blocking ? "blocked" : "landed") << ", later";
        testing_support::runFrames(currentWorld(), 30, 1.0 / 60.0);
        EXPECT_FALSE(probe(player)) << "the flash fades";
    }
}

// A boss as the fight sees it: the figure that shows the tell, and the game's own
// signs that an attack has started and that its blow has landed.
struct BossFight {
    // Not owned: it belongs to the scene the row has just started, as do the objects the two
    // functions look at.
    platform::GameObject* figure = nullptr;
    std::function<bool()> started;
    std::function<bool()> landed;
};

// True in the frame a count rises (and `when` holds).
std::function<bool()> rises(
    std::function<int()> count, std::function<bool()> when = [] { return true; }) {
    // The first call only records the count, so something already there is not a rise. Counts of
    // 0, 1, 1, 2 give false, true, false, true. The stored count moves even when `when` refuses,
    // so a refused rise is not reported later. As each call changes it, poll once a frame.
    return [count, when, last = -1]() mutable {
        const int now = count();
        const bool rose = last >= 0 && now > last && when();
        last = now;
        return rose;
    };
}

class FigureTellsBossTest : public boss_testing::BossTest {
  public:
    // The brute woken with its authored wind-ups and short pauses between attacks.
    fistfall::BossLevel1& brute() {
        start("bosses/first_boss.json");
        auto& boss = *object("Boss").getBehaviour<fistfall::BossLevel1>();
        boss.normalAttackCount = 1;
        boss.MoveSpeed = 3.0f;
        boss.timeNextNormalAttack = 0.4f;
        boss.timeNextSpecialAttack = 0.2f;
        // Enabled last, so that the boss wakes with the values above already in place.
        boss.setEnabled(true);
        return boss;
    }
    fistfall::BossLevel2& mount() {
        start("bosses/second_boss.json");
        auto& boss = *object("Mount").getBehaviour<fistfall::BossLevel2>();
        object("Player").transform().setPosition({-2.0f, -1.75f, 0.0f});
        boss.setEnabled(true);
        return boss;
    }
    int normalAttacks(const platform::Animator& a) const {
        // Summed so that whichever of the three attacks is chosen, the total goes up.
        return a.triggerCount("NormalAttack1") + a.triggerCount("NormalAttack2") +
               a.triggerCount("NormalAttack3");
    }
    bool glows(const std::optional<FigureTell>& t) const { return t && t->flash.w > 0.0f; }

    FigureTells tells;
    platform::desktop::FigureTellProbe probe = tells.probe();
};

TEST_F(FigureTellsBossTest, EachBossWindUpGlowsFromItsStartUntilItsBlowGrowingAsItNears) {
    using Fight = std::function<BossFight(FigureTellsBossTest&)>;
    // Rows hold functions, so building the table wakes no boss; each scene starts when its row is
    // reached.
    struct Row {
        const char* attack;
        Fight fight;
        double windUp; // seconds from the start to the blow; 0: the blow comes with the start
    };
    const std::vector<Row> rows{
        {"the brute's normal attack",
         [](FigureTellsBossTest& t) {
             auto& b = t.brute();
             // The blow is taken as the moment this collider is switched on, turned into 0 or 1 so
             // that `rises` can see the change.
             const platform::Collider* weapon = b.weapon->collider();
             return BossFight{&b.object(),
                              rises([&t, &b] { return t.normalAttacks(*b.object().animator()); }),
                              rises([weapon] { return weapon->enabled() ? 1 : 0; })};
         },
         0.8},
        {"the brute's thrown projectile",
         [](FigureTellsBossTest& t) {
             auto& b = t.brute();
             // The trigger alone is not enough: a rise while isSpecialAttacking2 is set is not
             // counted as a throw. The next row uses that flag as its own start.
             return BossFight{&b.object(),
                              rises([&b] { return b.object().animator()->triggerCount("SpecialAttack1"); },
                                    [&b] { return !b.isSpecialAttacking2; }),
                              rises([&t] { return t.countNamed("BossSpecialProjectile"); })};
         },
         1.0},
        {"the brute's shock wave at the border",
         [](FigureTellsBossTest& t) {
             auto& b = t.brute();
             return BossFight{&b.object(), rises([&b] { return b.isSpecialAttacking2 ? 1 : 0; }),
                              rises([&t] { return t.countNamed("BossShockWave"); })};
         },
         0.8},
        {"a rock of the brute's barrage",
         [](FigureTellsBossTest& t) {
             auto& b = t.brute();
             // The rock's appearance is both start and blow. With a wind-up of 0 the loop that
             // polls `landed` is skipped, and only the absence of glow before and after is
             // checked.
             auto rock = rises([&t] { return t.countNamed("BossRock"); });
             return BossFight{&b.object(), rock, [] { return true; }};
         },
         0.0},
        {"the mount's strike",
         [](FigureTellsBossTest& t) {
             auto& m = t.mount();
             const platform::Collider* weapon = m.weapon->collider();
             return BossFight{&m.object(), rises([&m] { return m.isAttacking ? 1 : 0; }),
                              rises([weapon] { return weapon->enabled() ? 1 : 0; })};
         },
         0.6},
        {"the rider's throw",
         [](FigureTellsBossTest& t) {
             t.mount();
             // The rider is a figure of its own, so its throw must show on it and not on the
             // mount.
             platform::GameObject& rider = t.object("Mount/Rider");
             return BossFight{&rider, rises([&rider] { return rider.animator()->triggerCount("Throw"); }),
                              rises([&t] { return t.countNamed("RiderSpear"); })};
         },
         0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attack);
        BossFight fight = row.fight(*this);
        bool glowedBefore = true;
        bool began = false;
        for (int f = 0; f < 40 * boss_testing::kFramesPerSecond && !began; ++f) {
            // Read before the frame is run, so when the loop ends it holds the state one frame
            // before the start.
            glowedBefore = glows(probe(*fight.figure));
            frames(1);
            began = fight.started();
        }
        ASSERT_TRUE(began) << "the attack comes";
        EXPECT_FALSE(glowedBefore) << "no glow in the frame before it starts";
        std::optional<FigureTell> tell = probe(*fight.figure);
        int windUpFrames = 0;
        float last = 0.0f;
        if (row.windUp > 0.0) {
            // The first poll of `landed` sets its baseline on the starting frame. Later polls come
            // before the glow is demanded, so the frame of the blow leaves the loop with its tell
            // kept for the checks after it.
            for (; windUpFrames < 5 * boss_testing::kFramesPerSecond && !fight.landed(); ++windUpFrames) {
                ASSERT_TRUE(glows(tell)) << "frame " << windUpFrames << " of the wind-up";
                EXPECT_GE(tell->flash.w, last) << "frame " << windUpFrames;
                EXPECT_GT(tell->flash.x, tell->flash.z) << "a warm glow";
                last = tell->flash.w;
                frames(1);
                tell = probe(*fight.figure);
            }
            // At 60 frames a second, a wind-up of 0.8 s is 48 frames, and 47 to 49 would pass.
            EXPECT_NEAR(windUpFrames, row.windUp * boss_testing::kFramesPerSecond, 1.5)
                << "its authored wind-up";
            EXPECT_GT(last, 0.85f) << "brightest as the blow nears";
        }
        for (int f = 0; f < 10; ++f) {
            // The first pass looks at the frame of the blow itself, so the glow may not linger
            // even for that one.
            EXPECT_FALSE(glows(tell)) << "frame " << f << " after the blow";
            frames(1);
            tell = probe(*fight.figure);
        }
    }
}

} // namespace
#endif
