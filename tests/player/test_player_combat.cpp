// Punch combo, block, weapon modes and shots, and the hit volumes they clone.
#include "PlayerFixture.h"

#include <functional>
#include <map>

#include <glm/geometric.hpp>

#include "core/GameControl.h"
#include "player/Joystick.h"

using namespace platform;
using fistfall::GameControl;
using fistfall::PlayerController;
using player_testing::PlayerTest;
using player_testing::TriggerCounter;

namespace {

// Walks through a timetable of presses and compares the trigger counts before and after each one.
// A dropped press must neither play a sound nor advance the combo.
TEST_F(PlayerTest, QuickPunchesLandOnlyWhileIdleAndTheComboWrapsAfterFour) {
    // Cooldown 0.1 s = 5 frames. Frame offsets of the presses and the punch each one should throw.
    struct Press {
        int frame;
        const char* punch; // nullptr: dropped
    };
    // Each press at frame 2, 4 or 12 falls within the five frames after an accepted one and is
    // dropped. The press at 10 still throws Attack2, because the two dropped ones did not count.
    const std::vector<Press> presses{
        {0, "Attack1"}, {2, nullptr},    {4, nullptr},    {10, "Attack2"},
        {12, nullptr},  {20, "Attack3"}, {30, "Attack4"}, {40, "Attack1"},
    };
    const char* all[] = {"Attack1", "Attack2", "Attack3", "Attack4"};
    int now = 0;
    int played = 0;
    for (const Press& p : presses) {
        // The offsets are counted from the start of the test, so only the difference is run: from
        // 4 to 10 is six frames. The table must therefore stay in ascending order.
        frames(p.frame - now);
        now = p.frame;
        // All four counters are recorded, so a press that fires the wrong trigger, or two at once,
        // fails as well.
        std::map<std::string, int> before;
        for (const char* name : all) {
            before[name] = fired(name);
        }
        pc->AttackUnarmed();
        for (const char* name : all) {
            const int expected = p.punch && std::string(p.punch) == name ? 1 : 0;
            EXPECT_EQ(fired(name) - before[name], expected) << "press at frame " << p.frame << ": " << name;
        }
        played += p.punch ? 1 : 0;
        EXPECT_EQ(player->audioSource()->playCount(), played) << "press at frame " << p.frame;
        // This holds for dropped presses too, since they arrive while the cooldown of the last
        // accepted punch is still running.
        EXPECT_TRUE(PlayerController::isAttacking);
    }
    EXPECT_EQ(fired("Attack1"), 2) << "the fifth accepted punch starts the combo again";
    EXPECT_EQ(pc->attackCombo, 1);
    EXPECT_EQ(player->audioSource()->clip.name, "punch");
    frames(5);
    EXPECT_FALSE(PlayerController::isAttacking) << "idle again after the cooldown";
}

TEST_F(PlayerTest, APunchClonesItsHitVolumeAtTheFist) {
    pc->AttackUnarmed();
    // No frame runs between the punch and this lookup, so the volume is still exactly where it was
    // cloned.
    GameObject* punch = world.findWithTag("PlayerAttack");
    ASSERT_NE(punch, nullptr);
    const Vec3 fist = world.findPath("Player/AttackSpawner")->transform().position();
    EXPECT_NEAR(glm::length(punch->transform().position() - fist), 0.0f, 1e-5f);
}

// Each case sets up one obstacle in a fresh scene and then tries both ways to punch. Neither the
// real punch nor the animation-only one may leave a trace: no trigger, no volume, no cooldown and
// no step in the combo.
TEST_F(PlayerTest, PunchIsRefusedWhileWalkingAirborneBlockingFrozenOrArmed) {
    struct Case {
        const char* why;
        std::function<void(PlayerTest&)> arrange;
    };
    const std::vector<Case> cases{
        {"stick held",
         [](PlayerTest& t) {
             t.holdStick({50, 0});
         }},
        {"airborne", [](PlayerTest& t) { t.pc->Jump(); }},
        {"blocking", [](PlayerTest& t) { t.pc->StartBlocking(); }},
        {"frozen by a script", [](PlayerTest&) { PlayerController::stopMoving = true; }},
        {"pistol", [](PlayerTest& t) { t.pc->ChangeToPistol(); }},
        {"shotgun", [](PlayerTest& t) { t.pc->ChangeToRifle(); }},
    };
    for (const Case& c : cases) {
        loadScene();
        c.arrange(*this);
        // A weapon button takes full effect only in the next frame, and the stick's events need
        // one as well, so the punch waits until the obstacle is in place.
        frames(1);
        pc->AttackUnarmed();
        pc->Attack();
        EXPECT_EQ(fired("Attack1"), 0) << c.why;
        EXPECT_EQ(countTagged("PlayerAttack"), 0) << c.why;
        EXPECT_FALSE(PlayerController::isAttacking) << c.why;
        EXPECT_EQ(pc->attackCombo, 0) << c.why;
        // The stick and the static stopMoving are put back after every case, so that a refusal in
        // the next one can only come from its own obstacle.
        releaseStick();
        PlayerController::stopMoving = false;
    }
}

// Attack() plays the combo without starting a cooldown, so six calls in a row need no frames
// between them. The first four fire Attack1 to Attack4, and the last two do nothing because the
// combo stands at 4. AttackUnarmed() then wraps it to 1 and fires Attack1 a second time.
TEST_F(PlayerTest, AnimationOnlyPunchesStopAtTheFourthUntilARealPunchWraps) {
    for (int i = 0; i < 6; ++i) {
        pc->Attack();
    }
    EXPECT_EQ(pc->attackCombo, 4);
    EXPECT_EQ(fired("Attack4"), 1);
    EXPECT_EQ(fired("Attack1"), 1);
    EXPECT_EQ(countTagged("PlayerAttack"), 0) << "no hit volume";
    EXPECT_FALSE(PlayerController::isAttacking) << "no cooldown";
    EXPECT_EQ(player->audioSource()->playCount(), 0) << "no sound";
    pc->AttackUnarmed();
    EXPECT_EQ(fired("Attack1"), 2);
    EXPECT_EQ(pc->attackCombo, 1);
}

// Each gun is tried with one shot and with none. With one, the trigger, bullet, sound and cooldown
// all appear and the count drops to 0. With none, nothing happens and the count stays at 0 instead
// of going negative.
TEST_F(PlayerTest, TheFireButtonShootsOnlyWithShotsLeft) {
    struct Case {
        std::function<void(PlayerController&)> select;
        int* ammo;
        int shots;
        const char* trigger;
        const char* bulletTag;
        const char* clip;
    };
    const std::vector<Case> cases{
        {&PlayerController::ChangeToPistol, &GameControl::pistolAmmo, 1, "ShootPistol", "PlayerPistolBullet",
         "pistol"},
        {&PlayerController::ChangeToPistol, &GameControl::pistolAmmo, 0, "ShootPistol", "PlayerPistolBullet",
         "pistol"},
        {&PlayerController::ChangeToRifle, &GameControl::shotgunAmmo, 1, "ShootShotgun",
         "PlayerShotgunBullet", "shotgun"},
        {&PlayerController::ChangeToRifle, &GameControl::shotgunAmmo, 0, "ShootShotgun",
         "PlayerShotgunBullet", "shotgun"},
    };
    for (const Case& c : cases) {
        loadScene();
        // Loading the scene refills the ammunition to 12 and 2, so the case's own count has to be
        // written after the load.
        c.select(*pc);
        frames(1);
        *c.ammo = c.shots;
        pc->AttackRange();
        const bool fires = c.shots > 0;
        const std::string what = std::string(c.trigger) + " with " + std::to_string(c.shots);
        EXPECT_EQ(fired(c.trigger), fires ? 1 : 0) << what;
        EXPECT_EQ(*c.ammo, 0) << what;
        EXPECT_EQ(countTagged(c.bulletTag), fires ? 1 : 0) << what;
        EXPECT_EQ(PlayerController::isAttacking, fires) << what;
        EXPECT_EQ(player->audioSource()->playCount(), fires ? 1 : 0) << what;
        if (fires) {
            EXPECT_EQ(player->audioSource()->clip.name, c.clip) << what;
        }
        // The pause lets the cooldown run out, so that the second press is refused for want of
        // shots and not because an attack is still going on.
        frames(10);
        pc->AttackRange();
        EXPECT_EQ(fired(c.trigger), fires ? 1 : 0) << what << ": no shots left, no reload";
    }
}

// The same weapon button is pressed twice after an attack: three frames in, where it must change
// nothing, and again after eight, where it must work.
TEST_F(PlayerTest, ChangingWeaponDuringACooldownIsRefused) {
    struct Case {
        const char* what;
        std::function<void(PlayerController&)> first;
        std::function<void(PlayerController&)> attack;
        std::function<void(PlayerController&)> change;
    };
    // Pointers to the three mode flags, so that the end of each case can count how many are set.
    bool* const flags[] = {&GameControl::isUnarmed, &GameControl::isPistol, &GameControl::isRifle};
    const std::vector<Case> cases{
        {"pistol after a punch", &PlayerController::ChangeToUnarmed, &PlayerController::AttackUnarmed,
         &PlayerController::ChangeToPistol},
        {"shotgun after a punch", &PlayerController::ChangeToUnarmed, &PlayerController::AttackUnarmed,
         &PlayerController::ChangeToRifle},
        {"hands after a pistol shot", &PlayerController::ChangeToPistol, &PlayerController::AttackRange,
         &PlayerController::ChangeToUnarmed},
    };
    for (const Case& c : cases) {
        loadScene();
        c.first(*pc);
        frames(1);
        // The mode is recorded before the attack. Comparing with it later shows that the refused
        // change left the flags alone, whichever weapon the case began with.
        const bool unarmed = GameControl::isUnarmed;
        const bool pistol = GameControl::isPistol;
        c.attack(*pc);
        ASSERT_TRUE(PlayerController::isAttacking) << c.what;
        // Two frames here and one after the button make 0.06 s, still inside the 0.1 s cooldown of
        // a punch. The extra frame matters because a change that was wrongly accepted would show
        // in the weapon model only after a tick.
        frames(2);
        c.change(*pc);
        frames(1);
        EXPECT_EQ(GameControl::isUnarmed, unarmed) << c.what;
        EXPECT_EQ(GameControl::isPistol, pistol) << c.what;
        EXPECT_FALSE(GameControl::isRifle) << c.what;
        EXPECT_EQ(world.findPath("Player/Pistol")->activeSelf(), pistol) << c.what;

        frames(5);
        ASSERT_FALSE(PlayerController::isAttacking) << c.what;
        c.change(*pc);
        frames(1);
        int selected = 0;
        for (bool* flag : flags) {
            selected += *flag ? 1 : 0;
        }
        EXPECT_EQ(selected, 1) << c.what << ": exactly one mode";
        // Each case switches between bare hands and a gun, so an accepted change must flip
        // isUnarmed.
        EXPECT_NE(GameControl::isUnarmed, unarmed) << c.what << ": accepted once idle";
    }
}

// The button and the block are settled at different times. ChangeToPistol() leaves isBlocking set,
// and the next frame tick clears it along with the animator's flag and shows the gun. Code that
// reads isBlocking straight after the button still sees the old value.
TEST_F(PlayerTest, SelectingAGunWhileBlockingEndsTheBlockInTheNextFrame) {
    pc->StartBlocking();
    frames(1);
    EXPECT_TRUE(PlayerController::isBlocking) << "bare hands keep the block";
    EXPECT_TRUE(animator().getBool("IsBlocking"));

    pc->ChangeToPistol();
    EXPECT_TRUE(PlayerController::isBlocking) << "the button alone does not drop it";
    frames(1);
    EXPECT_FALSE(PlayerController::isBlocking);
    EXPECT_FALSE(animator().getBool("IsBlocking"));
    EXPECT_TRUE(animator().getBool("IsPistol"));
    EXPECT_TRUE(world.findPath("Player/Pistol")->activeSelf());
    EXPECT_FALSE(world.findPath("Player/Shotgun")->activeSelf());
}

// With two mode flags set at once, the frame tick keeps isUnarmed and clears the other one. A
// script that wants a gun must therefore clear isUnarmed too, or its choice is lost within a
// frame.
TEST_F(PlayerTest, BareHandsWinOverAGunFlagLeftSetByAnotherScript) {
    GameControl::isRifle = true; // isUnarmed is still set
    frames(1);
    EXPECT_TRUE(GameControl::isUnarmed);
    EXPECT_FALSE(GameControl::isRifle);
    EXPECT_FALSE(animator().getBool("IsShotgun"));
    EXPECT_FALSE(world.findPath("Player/Shotgun")->activeSelf());
}

// Adds enemies that count the triggers entering them, so a test can tell how often a hit volume
// struck.
class HitVolumeTest : public PlayerTest {
  protected:
    GameObject& enemyAt(const std::string& name, Vec3 position) {
        ShapeDesc box;
        box.size = {1, 2, 1};
        GameObject& e = testing_support::placedCollider(world, name, box, position, false);
        e.setTag("Enemy");
        e.addBehaviour("TestTriggerCounter");
        return e;
    }
    static int enters(const GameObject& o) { return o.getBehaviour<TriggerCounter>()->enters; }
};

TEST_F(HitVolumeTest, APunchVolumeStrikesTheFirstEnemyOnlyAndThenGoesQuiet) {
    // The crate's pair is reported first; being no enemy, it must not use up the strike.
    ShapeDesc plain;
    plain.size = {1, 1, 1};
    testing_support::placedCollider(world, "Crate", plain, {30, 1, 0.5f}, false);
    // The punch is 0.8 wide and spans x 29.6 to 30.4. The enemies span 29.1 to 30.1 and 29.9 to
    // 30.9, so it overlaps both from the first step and a second strike would be possible.
    GameObject& left = enemyAt("Left", {29.6f, 1, 0});
    GameObject& right = enemyAt("Right", {30.4f, 1, 0});

    GameObject& volume = world.createObject("Punch");
    volume.setTag("PlayerAttack");
    volume.transform().setPosition({30, 1, 0});
    ShapeDesc shape;
    shape.size = {0.8f, 0.8f, 0.8f};
    volume.addCollider(shape, true);
    volume.addBehaviour("PlayerAttackTrigger");
    world.addToScene(volume);

    frames(1);
    // The counts are added up because either enemy may be the one that is struck.
    EXPECT_EQ(enters(left) + enters(right), 1) << "two enemies overlap, one is struck";
    EXPECT_FALSE(volume.collider()->enabled());
    // Both enemies still overlap the volume during these frames. Only its disabled collider keeps
    // the second one from being hit.
    frames(5);
    EXPECT_EQ(enters(left) + enters(right), 1);
    EXPECT_FALSE(volume.collider()->enabled());
}

TEST_F(HitVolumeTest, BulletsStrikeAnEnemyVanishAtADestroyerAndExpireInTheOpen) {
    struct Case {
        const char* what;
        Vec3 from;
        float heading;
        int frames;
        bool exists;
        bool active;
        bool impact;
        int enemyHits;
    };
    // The three endings differ. A strike destroys the bullet and leaves an effect, the destroyer
    // only deactivates it, and in the open it is destroyed without an effect. At 0.02 s a frame,
    // 95 and 105 frames are 1.9 s and 2.1 s, which brackets its lifetime.
    const std::vector<Case> cases{
        {"at the enemy", {0, 1, 76}, 0.0f, 15, false, false, true, 1},
        {"at the destroyer", {0, 1, -76}, 180.0f, 30, true, false, false, 0},
        {"into the open, before its time", {30, 1, 30}, 90.0f, 95, true, true, false, 0},
        {"into the open, after its time", {30, 1, 30}, 90.0f, 105, false, false, false, 0},
    };
    for (const Case& c : cases) {
        loadScene();
        GameObject* enemy = world.findPath("Enemy");
        GameObject* bullet =
            world.instantiate(world.templateNamed("PlayerPistolBullet"), c.from, quatFromYaw(c.heading));
        // The handle turns false once the object is destroyed, whereas the raw pointer would
        // dangle. That is why the active state is read only while the handle still holds.
        const ObjectRef handle(bullet);
        frames(c.frames);
        EXPECT_EQ(static_cast<bool>(handle), c.exists) << c.what;
        if (handle) {
            EXPECT_EQ(handle->activeSelf(), c.active) << c.what;
        }
        EXPECT_EQ(world.find("PlayerHitEffect") != nullptr, c.impact) << c.what;
        EXPECT_EQ(enemy->getBehaviour<TriggerCounter>()->enters, c.enemyHits) << c.what;
    }
}

// Where the other party stood when it entered: the pose the step left it in.
class EnterWitness : public Behaviour {
  public:
    std::vector<Vec3> entered;
    void onTriggerEnter(const Collision& collision) override {
        // The position is copied during the callback because the bullet is gone by the time the
        // test looks.
        entered.push_back(collision.other->transform().position());
    }
};
const BehaviourType<EnterWitness> witnessType{"TestEnterWitness", {}};

TEST_F(HitVolumeTest, ABulletStrikesInTheStepThatReachesTheEnemy) {
    GameObject* enemy = world.findPath("Enemy"); // a box 1 x 2 x 1 around (0, 1, 80)
    auto& witness = static_cast<EnterWitness&>(enemy->addBehaviour("TestEnterWitness"));
    // The bullet's sphere (radius 0.12) against the enemy's near face at z = 79.5.
    auto gapAt = [](Vec3 bullet) { return 79.5f - 0.12f - bullet.z; };
    const ObjectRef bullet(
        world.instantiate(world.templateNamed("PlayerPistolBullet"), {0, 1, 76}, quatFromYaw(0.0f)));
    // From z = 76 the gap starts at 79.5 - 0.12 - 76 = 3.38 and closes when the bullet's centre
    // reaches z = 79.38.
    float lastGap = gapAt(bullet->transform().position());
    // The loop ends when the bullet is destroyed, and the limit of 20 keeps a miss from running
    // on. The handle is tested again after the frame, since that frame may have destroyed the
    // bullet.
    for (int frame = 0; frame < 20 && bullet; ++frame) {
        frames(1);
        if (bullet) {
            lastGap = gapAt(bullet->transform().position());
            ASSERT_GT(lastGap, 0.0f) << "frame " << frame << ": through the enemy unheard";
        }
    }
    ASSERT_FALSE(bullet) << "the bullet struck and went";
    ASSERT_EQ(witness.entered.size(), 1u);
    // Together the two gaps pin the strike to one step: still open after the last frame the bullet
    // survived, closed at the moment the enemy heard it.
    EXPECT_LE(gapAt(witness.entered.front()), 0.0f) << "heard where it overlapped";
    EXPECT_GT(lastGap, 0.0f) << "and not a step after";
}

} // namespace
