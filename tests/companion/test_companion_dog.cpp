// The companion dog: when it bites, its lunge and its one-enemy bite, the skill
// and its 3 s, the moves it mirrors, the attack flying on its side, and the
// wounded dog of level 5.
#include <algorithm>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "../enemies/EnemyFixture.h"
#include "../support/SceneFixture.h"
#include "companion/PetDog.h"
#include "core/GameControl.h"
#include "platform/Registry.h"
#include "player/Joystick.h"
#include "player/PlayerController.h"

using namespace platform;
using fistfall::GameControl;
using fistfall::Joystick;
using fistfall::PetDog;
using fistfall::PlayerController;

namespace {

// The two constants describe the same rate, 1 / 0.02 = 50, and must change together, since the
// tests turn seconds into frame counts with the second and step the world with the first.
constexpr double kStep = 0.02;
constexpr int kFramesPerSecond = 50;

// The dog travels beside a stand-in player facing +z; its bite reaches along +z.
class DogTest : public testing_support::SceneTest {
  protected:
    // Also called by the tests themselves at the top of their loops, to give each case a new world
    // with untouched flags, keys and trigger counts. Each call looks up the dog again, so pointers
    // and references taken from the previous world must not be used after it.
    void SetUp() override {
        freshStart("companion");
        newWorld();
        loadTestScene("companion/dog.json");
        dogObject = currentWorld().findPath("Player/PetDog");
        ASSERT_NE(dogObject, nullptr);
        dog = dogObject->getBehaviour<PetDog>();
        ASSERT_NE(dog, nullptr);
        // Bare hands are the common starting point; cases with a weapon set their own flags on
        // top. The frame that follows lets the scene start before a test touches it.
        GameControl::isUnarmed = true;
        frames(1);
    }
    void frames(int count) { testing_support::runFrames(currentWorld(), count, kStep); }
    int countNamed(const std::string& name) const {
        int count = 0;
        for (const GameObject* o : currentWorld().allObjects()) {
            count += o->name() == name ? 1 : 0;
        }
        return count;
    }
    // A stand-in enemy that logs what enters it.
    GameObject& enemy(Vec3 at) {
        ShapeDesc ball;
        ball.type = ShapeType::Sphere;
        ball.radius = 0.3f;
        GameObject& e = testing_support::placedCollider(currentWorld(), "StandInEnemy", ball, at, false);
        e.setTag("Enemy");
        e.addBehaviour("EnemyTestHitLog");
        return e;
    }
    const Animator& anim() const { return *dogObject->animator(); }
    const Collider& bite() const { return *dog->weapon->collider(); }

    GameObject* dogObject = nullptr;
    PetDog* dog = nullptr;
};

// A weapon in hand keeps the dog from joining an attack, but not from obeying the A key, which
// works even with the pistol out. Blocking overrides both.
TEST_F(DogTest, TheDogBitesBesideBareHandedAttacksUnlessThePlayerBlocks) {
    struct Case {
        const char* what;
        bool pistol, shotgun, attacking, blocking, keyA;
        bool bites;
    };
    const std::vector<Case> cases{
        {"a punch", false, false, true, false, false, true},
        {"a pistol shot", true, false, true, false, false, false},
        {"a shotgun shot", false, true, true, false, false, false},
        {"a punch while blocking", false, false, true, true, false, false},
        {"no attack", false, false, false, false, false, false},
        {"the A key", true, false, false, false, true, true},
        {"the A key while blocking", false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        GameControl::isPistol = c.pistol;
        GameControl::isRifle = c.shotgun;
        PlayerController::isAttacking = c.attacking;
        PlayerController::isBlocking = c.blocking;
        if (c.keyA) {
            currentWorld().input().pressKey("a");
        }
        frames(1);
        EXPECT_EQ(dog->isBiting, c.bites) << c.what;
        EXPECT_EQ(anim().triggerCount("Attack"), c.bites ? 1 : 0) << c.what;
        // The bite's collider is on in the same frame as the trigger, so there is no wind-up.
        EXPECT_EQ(bite().enabled(), c.bites) << c.what;
    }
}

TEST_F(DogTest, ABiteLungesAlongTheDogsNegativeForwardAxisAndComesBack) {
    const Vec3 home = dogObject->transform().position();
    PlayerController::isAttacking = true;
    frames(1);
    // Cleared after one frame so that no second bite starts, which would have the dog away from
    // home again when its return is checked.
    PlayerController::isAttacking = false;
    EXPECT_NEAR(dogObject->transform().position().z, home.z + 1.5f, 1e-5f);
    EXPECT_TRUE(bite().enabled());
    // One frame more than the bite lasts: at 0.2 s that is 10 + 1 = 11 frames, after which the
    // collider is off and the whole 1.5 lunge has been undone.
    frames(static_cast<int>(dog->weaponTriggeredDuration * kFramesPerSecond) + 1);
    EXPECT_FALSE(dog->isBiting);
    EXPECT_FALSE(bite().enabled());
    EXPECT_NEAR(glm::distance(dogObject->transform().position(), home), 0.0f, 1e-5f);
}

// A bite of 10 frames plus the frame before the next makes a cycle of 11, so bites start near
// frames 1, 12, 23, 34 and 45. The lower bound of 4 leaves room for a cycle that rounds to one
// frame longer.
TEST_F(DogTest, DuringALongAttackTheDogBitesAgainEachTimeItsBiteEnds) {
    PlayerController::isAttacking = true;
    frames(kFramesPerSecond);
    // 0.2 s bites back to back: five in a second, each starting a frame after the last ends.
    EXPECT_GE(anim().triggerCount("Attack"), 4);
    EXPECT_LE(anim().triggerCount("Attack"), 5);
}

TEST_F(DogTest, ABiteMeetingTwoEnemiesLandsOnTheFirstAndShowsOneHit) {
    // Taken before the bite, so the 1.5 of the lunge is added to find where the bite will be. The
    // enemies are 0.1 to either side with a radius of 0.3, so both cover that point at once.
    const Vec3 reach = dog->weapon->transform().position() + Vec3(0.0f, 0.0f, 1.5f);
    GameObject& first = enemy(reach + Vec3(0.0f, 0.0f, -0.1f));
    GameObject& second = enemy(reach + Vec3(0.0f, 0.0f, 0.1f));
    PlayerController::isAttacking = true;
    frames(1);
    PlayerController::isAttacking = false;
    int effects = 0;
    for (int f = 0; f < 10; ++f) {
        frames(1);
        // The largest number seen in a frame is kept, because an effect may be gone by the end of
        // the run.
        effects = std::max(effects, countNamed("PlayerHitEffect"));
    }
    const int hits = first.getBehaviour<enemy_testing::HitLog>()->count("PlayerAttack") +
                     second.getBehaviour<enemy_testing::HitLog>()->count("PlayerAttack");
    // The hits of both enemies are added up, so the test demands a single hit but does not depend
    // on which enemy takes it.
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(effects, 1);
    EXPECT_FALSE(bite().enabled());
}

// The second press comes at 1 s and plays the animation again, but does not restart the time: the
// skill is still on at 2.9 s and off by 3.1 s. Restarting it would have kept the skill on until 4
// s.
TEST_F(DogTest, TheSkillStunsForThreeSecondsFromItsFirstPressAndBlocksBitesMeanwhile) {
    GameObject& skill = *dog->dogSkill;
    EXPECT_FALSE(skill.activeSelf());
    dog->Skill();
    EXPECT_TRUE(skill.activeSelf());
    EXPECT_EQ(skill.tag(), "DogSkill");
    // The skill raises the same flag as a bite, and that keeps ordinary bites from starting while
    // it runs. These checks come before any frame, so Skill() must act at once.
    EXPECT_TRUE(dog->isBiting);
    PlayerController::isAttacking = true;
    frames(kFramesPerSecond);
    dog->Skill();
    EXPECT_EQ(anim().triggerCount("Skill"), 2);
    frames(kFramesPerSecond * 19 / 10);
    EXPECT_TRUE(skill.activeSelf());
    EXPECT_EQ(anim().triggerCount("Attack"), 0) << "no bites during the skill";
    frames(kFramesPerSecond / 5);
    EXPECT_FALSE(skill.activeSelf()) << "off 3 s after the first press, not lengthened";
    EXPECT_GE(anim().triggerCount("Attack"), 1) << "the first run's end frees the dog";
}

// The pace is 1 when walking and 0 when standing. While the player is held still it is left alone,
// which is why that case appears twice, once from 0 and once from 1.
TEST_F(DogTest, TheDogMirrorsThePlayersMoves) {
    struct Case {
        const char* what;
        bool walking, startMoving, stopMoving, falling;
        float before, after;
    };
    const std::vector<Case> cases{
        {"standing", false, false, false, false, 1.0f, 0.0f},
        {"walking", true, false, false, false, 0.0f, 1.0f},
        {"walking while starting to move", true, true, false, false, 0.0f, 0.0f},
        {"walking while held still", true, false, true, false, 0.0f, 0.0f},
        {"walking while held still, last pace kept", true, false, true, false, 1.0f, 1.0f},
        {"walking while falling", true, false, false, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        // Planting a value first shows whether the dog wrote a new one: standing must turn the 1
        // into 0, not merely leave a 0 behind.
        dogObject->animator()->setFloat("MoveSpeed", c.before);
        Joystick::isWalking = c.walking;
        PlayerController::startMoving = c.startMoving;
        PlayerController::stopMoving = c.stopMoving;
        PlayerController::isFalling = c.falling;
        frames(1);
        EXPECT_FLOAT_EQ(anim().getFloat("MoveSpeed"), c.after) << c.what;
        EXPECT_EQ(anim().getBool("IsJumping"), c.falling) << c.what;
    }
}

// Facing west, its negative forward axis points east.
TEST_F(DogTest, AnAttackOnTheDogsSideFliesBackwardAndBurstsOnTheFirstEnemy) {
    for (const bool enemyInTheWay : {false, true}) {
        SetUp();
        if (enemyInTheWay) {
            // The enemy is 4 units east of where the attack starts, at the same height and depth,
            // so it lies directly in its path.
            enemy({4.0f, 1.0f, -4.0f});
        }
        GameObject* attack = currentWorld().instantiate(currentWorld().templateNamed("DogAttack"),
                                                        {0.0f, 1.0f, -4.0f}, quatFromYaw(-90.0f));
        ASSERT_NE(attack, nullptr);
        // The handle turns empty when the attack is destroyed, so it can be tested in each later
        // frame, which the raw pointer could not.
        const ObjectRef handle(attack);
        const float lifetime = 1.5f;
        int effects = 0;
        int lastFrameAlive = -1;
        for (int f = 0; f < 2 * kFramesPerSecond; ++f) {
            frames(1);
            if (handle) {
                lastFrameAlive = f;
                EXPECT_GT(handle->rigidBody()->velocity().x, 0.0f);
            }
            effects = std::max(effects, countNamed("PlayerHitEffect"));
        }
        if (enemyInTheWay) {
            EXPECT_LT(lastFrameAlive, kFramesPerSecond / 2) << "burst on the enemy 4 units away";
            EXPECT_EQ(effects, 1);
        } else {
            // Frames are counted from 0, so the last living frame is 74 and the count is 75, which
            // is 1.5 s at 50 frames a second.
            EXPECT_EQ(lastFrameAlive + 1, static_cast<int>(lifetime * kFramesPerSecond))
                << "gone after its time";
            EXPECT_EQ(effects, 0);
        }
    }
}

// The second half changes the flag while the scene is running, so the dog has to look at it each
// frame and not just once at its start. In the case already won, it must simply stay up.
TEST_F(DogTest, TheWoundedDogLiesDyingUntilLevelFiveIsWon) {
    for (const bool wonBefore : {false, true}) {
        SetUp();
        GameControl::isLevel5Clear = wonBefore;
        frames(1);
        const Animator& wounded = *currentWorld().findPath("WoundedDog")->animator();
        EXPECT_EQ(wounded.getBool("IsDying"), !wonBefore);
        GameControl::isLevel5Clear = true;
        frames(1);
        EXPECT_FALSE(wounded.getBool("IsDying")) << "gets up in the frame the win is recorded";
    }
}

} // namespace
