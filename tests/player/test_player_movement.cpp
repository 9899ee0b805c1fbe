// Steering, jumping, landing and the car's knock-back, through real physics contacts.
#include "PlayerFixture.h"

#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "player/PlayerControllerMovement.h"

using namespace platform;
using fistfall::GameControl;
using fistfall::PlayerController;
using player_testing::PlayerTest;

namespace {

// Compares axis by axis, so a failure names the axis that is off. A tolerance of 0 demands exact
// equality.
void expectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Holds the stick in each of the four main directions and checks the facing, the push of one
// physics tick and the animator's speed. A second frame must push just as hard although the body
// is already moving.
TEST_F(PlayerTest, StickFacesTheCharacterAndPushesOncePerTickUncapped) {
    struct Case {
        Vec2 stick;
        float angle;
        Vec3 forward;
        Vec3 push;
    };
    // The angle is measured from +z towards +x, so stick right gives 90 and stick up gives 0.
    // Stick left gives -90, not 270. The stick's y becomes the world's z.
    const std::vector<Case> cases{
        {{50, 0}, 90.0f, {1, 0, 0}, {1.96f, 0, 0}},
        {{0, 50}, 0.0f, {0, 0, 1}, {0, 0, 1.96f}},
        {{-50, 0}, -90.0f, {-1, 0, 0}, {-1.96f, 0, 0}},
        {{0, -50}, 180.0f, {0, 0, -1}, {0, 0, -1.96f}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.stick.x) + "," + std::to_string(c.stick.y);
        holdStick(c.stick);
        frames(1);
        EXPECT_FLOAT_EQ(pc->angle, c.angle) << what;
        expectNear(player->transform().forward(), c.forward, 1e-5f, what);
        expectNear(lastPush(), c.push, 1e-4f, what);
        EXPECT_EQ(animator().getFloat("MoveSpeed"), 1.0f) << what;
        // The same push again: the body's drag, not the steering, bounds the speed.
        frames(1);
        expectNear(lastPush(), c.push, 1e-4f, what);
        releaseStick();
        frames(1);
        // Released means no push at all, hence the tolerance of 0.
        expectNear(lastPush(), Vec3(0.0f), 0.0f, what + " released");
        EXPECT_EQ(animator().getFloat("MoveSpeed"), 0.0f) << what << " released";
    }
}

// The key is read in the frame tick, which follows the physics tick. The frame of the press
// therefore still pushes with 1.96, and only the next one pushes with 1.96 * 1.5 = 2.94.
TEST_F(PlayerTest, AJumpMakesTheNextTickPushHalfAgainAsHard) {
    holdStick({50, 0});
    frames(3);
    world.input().pressKey("space");
    frames(1);
    EXPECT_TRUE(pc->isJumping);
    EXPECT_NEAR(lastPush().x, 1.96f, 1e-4f) << "the jump comes in the frame tick, after this tick's push";
    frames(1);
    EXPECT_NEAR(lastPush().x, 2.94f, 1e-4f);
    EXPECT_EQ(lastPush().y, 0.0f) << "steering never pushes up";
}

TEST_F(PlayerTest, AJumpLeapsForwardOnceAndASecondPressWithinItsTimeIsRefused) {
    holdStick({0, 50});
    frames(3);
    // Takes the velocity just before and just after the call, with no frame between. The
    // difference is the jump's own doing, free of steering, drag and gravity.
    auto leapOfJump = [&] {
        const Vec3 before = player->rigidBody()->velocity();
        pc->Jump();
        return player->rigidBody()->velocity() - before;
    };
    // The stick points up, so the character faces +z and the leap of 10 goes that way. The call
    // itself does not change the vertical speed.
    expectNear(leapOfJump(), {0, 0, 10}, 1e-4f, "first jump");
    EXPECT_TRUE(pc->isJumping);
    EXPECT_TRUE(PlayerController::isFalling);

    // At 0.02 s a frame the presses come after 5 frames (0.1 s) and 14 frames (0.28 s). Two more
    // make 0.32 s, just past the 0.3 s of the push.
    frames(5);
    expectNear(leapOfJump(), Vec3(0.0f), 0.0f, "second press 0.1 s later");
    frames(9);
    expectNear(leapOfJump(), Vec3(0.0f), 0.0f, "third press 0.28 s later");
    EXPECT_TRUE(pc->isJumping) << "still the first jump's push";
    frames(2);
    EXPECT_FALSE(pc->isJumping) << "the push lasts 0.3 s";

    releaseStick();
    int waited = 0;
    // The end of the push is not the landing, so the test waits for isFalling to clear. The limit
    // of 200 frames turns a jump that never lands into a failure and not a hang.
    while (PlayerController::isFalling && waited++ < 200) {
        frames(1);
    }
    ASSERT_FALSE(PlayerController::isFalling) << "the jump never came down";
    frames(1);
    pc->Jump();
    EXPECT_TRUE(pc->isJumping) << "back on the ground, a jump is accepted";
}

// A jump by the on-screen button, whose press comes before the frame's physics, or
// by the key, read in the frame tick after them.
struct TakeOff {
    const char* how;
    std::function<void(PlayerTest&)> jump;
};
// The two ways differ by a tick: the button's jump is already under way when the frame's physics
// runs, while the key's begins after it. Tests that loop over both cover either order.
const std::vector<TakeOff> takeOffs{
    {"button", [](PlayerTest& t) { t.pc->Jump(); }},
    {"key", [](PlayerTest& t) { t.world.input().pressKey("space"); }},
};

// Standing means the capsule's foot, at the object's origin, within the 5 mm contact reach of the floor.
bool onTheFloor(const GameObject& player) {
    return player.transform().position().y <= 0.005f;
}

// Follows a whole flight frame by frame. The stronger push must hold from the first frame after
// take-off up to and including the one that lands, and the ordinary push must return in the frame
// after that.
TEST_F(PlayerTest, AirSteeringIsHalfAgainAsStrongFromTakeOffToLanding) {
    for (const TakeOff& t : takeOffs) {
        loadScene();
        holdStick({50, 0});
        frames(20);
        ASSERT_NEAR(lastPush().x, 1.96f, 1e-4f) << t.how;
        t.jump(*this);
        frames(1);
        // In the first frame the capsule may still be touching the floor it is leaving. That
        // contact must not count as a landing, or the air steering would end at once.
        ASSERT_TRUE(pc->isMidAirWalk) << t.how << ": the take-off is no landing";
        int flight = 0;
        while (PlayerController::isFalling && flight < 200) {
            frames(1);
            ++flight;
            // This holds in the landing frame as well, because the push is applied before that
            // step's contacts are reported.
            ASSERT_NEAR(lastPush().x, 2.94f, 1e-4f) << t.how << ", frame " << flight << " of the flight";
            // The landing is heard in the step that reaches the floor, not one later.
            ASSERT_EQ(PlayerController::isFalling, !onTheFloor(*player)) << t.how << ", frame " << flight;
        }
        // At least 26 frames, or 0.52 s, in the air. Without this a flight cut short would pass,
        // as the loop would have checked next to nothing.
        EXPECT_GT(flight, 25) << t.how;
        EXPECT_GT(player->rigidBody()->velocity().x, 6.0f) << t.how << ": the air speed the drag allows";
        EXPECT_FALSE(pc->isMidAirWalk) << t.how;
        frames(1);
        EXPECT_NEAR(lastPush().x, 1.96f, 1e-4f) << t.how << ": ground steering again";
        releaseStick();
    }
}

TEST_F(PlayerTest, APunchIsRefusedFromTakeOffToLanding) {
    for (const TakeOff& t : takeOffs) {
        loadScene();
        t.jump(*this);
        frames(1);
        int flight = 0;
        while (PlayerController::isFalling && flight < 200) {
            // A punch is tried before every frame of the flight, so even one tick in which the
            // character wrongly counts as grounded would let it through.
            pc->AttackUnarmed();
            ASSERT_FALSE(PlayerController::isAttacking)
                << t.how << ": punch accepted " << player->transform().position().y << " m up";
            frames(1);
            ++flight;
        }
        EXPECT_GT(flight, 25) << t.how;
        pc->AttackUnarmed();
        EXPECT_TRUE(PlayerController::isAttacking) << t.how << ": back on the ground";
        // Lets the cooldown of the accepted punch, five frames long, run out before the next scene
        // is loaded.
        frames(10);
    }
}

// The pickup must exist for exactly as long as there is a gap. With the crate at x = 3 and 0.35 +
// 0.25 = 0.6 between centres at contact, it has to vanish in the first frame in which the player
// is at x = 2.4 or beyond.
TEST_F(PlayerTest, APickupIsTakenInTheStepThatReachesIt) {
    GameObject& crate = testing_support::placedCollider(
        world, "Crate", ShapeDesc{ShapeType::Box, {}, {0.5f, 1.0f, 0.5f}}, {3.0f, 0.5f, 0.0f}, true);
    crate.addBehaviour("Pickup");
    const ObjectRef pickup = crate.handle();
    holdStick({50, 0});
    for (int frame = 0; frame < 120 && pickup; ++frame) {
        frames(1);
        // The capsule (radius 0.35) and the box (half width 0.25) overlap once their centres are 0.6 apart.
        const float gap = std::abs(player->transform().position().x - 3.0f) - 0.6f;
        ASSERT_EQ(static_cast<bool>(pickup), gap > 0.0f) << "frame " << frame << ", gap " << gap;
    }
    // Catches a player who never got there: the loop would then end after 120 frames without any
    // of its checks failing.
    EXPECT_FALSE(pickup);
}

TEST_F(PlayerTest, JumpIsRefusedInShotgunModeOnly) {
    struct Case {
        std::function<void(PlayerController&)> select;
        const char* mode;
        bool jumps;
    };
    const std::vector<Case> cases{
        {&PlayerController::ChangeToUnarmed, "bare hands", true},
        {&PlayerController::ChangeToPistol, "pistol", true},
        {&PlayerController::ChangeToRifle, "shotgun", false},
    };
    for (const Case& c : cases) {
        loadScene();
        c.select(*pc);
        frames(1);
        pc->Jump();
        EXPECT_EQ(pc->isJumping, c.jumps) << c.mode;
        EXPECT_EQ(PlayerController::isFalling, c.jumps) << c.mode;
    }
}

// Drops the player on a pad with different tags and then makes a second contact end while the
// player is still standing there. The first part tests landing by a new contact, the second
// recovery by a lasting one.
TEST_F(PlayerTest, DroppingOntoGroundOrAnEnemyLandsButOntoABorderKeepsFalling) {
    struct Case {
        std::string tag;
        bool lands;     // by the pad's contact begin
        bool regrounds; // by its contact stay, after another contact ended
    };
    // Any tag but Border lands on first contact, but only Ground and Enemy also clear isFalling
    // while the contact lasts. On the untagged pad the player lands, yet stays falling once the
    // post has moved away.
    const std::vector<Case> cases{
        {"Ground", true, true}, {"Enemy", true, true}, {"Untagged", true, false}, {"Border", false, false}};
    for (const Case& c : cases) {
        loadScene();
        world.findPath("Pad")->setTag(c.tag);
        player->transform().setPosition({40, 1.5f, 0});
        frames(2);
        ASSERT_TRUE(PlayerController::isFalling) << c.tag << ": leaving the floor ends its contact";
        EXPECT_TRUE(animator().getBool("IsJumping")) << c.tag;
        frames(60);
        ASSERT_NEAR(player->transform().position().y, 0.0f, 0.05f) << c.tag << ": resting on the pad";
        EXPECT_EQ(PlayerController::isFalling, !c.lands) << c.tag;
        EXPECT_EQ(animator().getBool("IsJumping"), !c.lands) << c.tag;
        EXPECT_FALSE(pc->isMidAirWalk) << c.tag;
        // A frame of two physics steps: a border's contact in the first stops the second's steering.
        holdStick({0, 50});
        world.runFrame(2 * player_testing::kStep);
        // On the border pad lastPush() is 0 because the second step of the frame no longer steers.
        // On the others it is the ordinary ground push.
        EXPECT_NEAR(lastPush().z, c.lands ? 1.96f : 0.0f, 1e-4f) << c.tag;
        releaseStick();

        GameObject* post = world.findPath("Post");
        const Vec3 parked = post->transform().position();
        // The post is put against the player's side for one frame and then taken away. The end of
        // that contact sets isFalling although the pad still carries the player.
        post->transform().setPosition(player->transform().position() + Vec3(0.8f, 1.0f, 0.0f));
        frames(1);
        post->transform().setPosition(parked);
        frames(1);
        ASSERT_TRUE(PlayerController::isFalling) << c.tag << ": the post's contact ended";
        // One more frame gives the pad's lasting contact the chance to clear isFalling again.
        frames(1);
        EXPECT_EQ(PlayerController::isFalling, !c.regrounds) << c.tag;
    }
}

TEST_F(PlayerTest, ACarDuringTheKnockBackThrowsBackAgainWithoutRestartingIt) {
    GameObject* car = world.findPath("Car");
    const Vec3 parked = car->transform().position();
    // Places the car beside the player along x, while the throw is expected along z. A push
    // directed away from the car would therefore fail the checks.
    auto driveInto = [&] {
        const Vec3 at = player->transform().position();
        car->transform().setPosition({at.x + 1.2f, 0.7f, at.z});
    };

    driveInto();
    frames(1);
    ASSERT_TRUE(pc->isGettingHit) << "the car's contact began";
    EXPECT_TRUE(PlayerController::stopMoving);
    EXPECT_NEAR(player->rigidBody()->velocity().z, -12.0f, 1e-4f) << "thrown back along its facing";
    EXPECT_NEAR(player->rigidBody()->velocity().x, 0.0f, 1e-4f);

    // The car has to leave first, so that driving in again begins a new contact and does not
    // prolong the old one.
    car->transform().setPosition(parked);
    frames(4);
    EXPECT_GT(player->rigidBody()->velocity().z, -6.0f) << "drag has eaten most of the throw";
    driveInto();
    frames(1);
    EXPECT_NEAR(player->rigidBody()->velocity().z, -12.0f, 1e-4f) << "the second car throws back again";
    // The sequence of the first contact is still the only one scheduled. The second contact resets
    // the velocity to -12 but adds no timer of its own.
    EXPECT_EQ(world.scheduler().count(), 1u) << "no second knock-back sequence";
    car->transform().setPosition(parked);

    // The frames since the first contact add up to 4 + 1 + 11 = 16, which is 0.32 s. The
    // knock-back is timed from there, so steering returns although the second throw is more
    // recent.
    frames(11); // 0.32 s after the first contact, 0.22 s after the second
    EXPECT_FALSE(PlayerController::stopMoving);
    EXPECT_FALSE(pc->isGettingHit);
    holdStick({50, 0});
    frames(1);
    EXPECT_NEAR(lastPush().x, 1.96f, 1e-4f) << "steering is back";
}

// Spoils the state in several ways before a reload. Time scale, weapon flags, ammunition and the
// running attack must come back fresh, while the two level flags must survive and decide what is
// unlocked.
TEST_F(PlayerTest, ReloadingTheSceneRestoresTimeWeaponsAmmunitionAndUnlocks) {
    struct Case {
        bool level4;
        bool level5;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        const std::string what = std::to_string(c.level4) + std::to_string(c.level5);
        pc->ChangeToPistol();
        frames(1);
        // One shot takes the pistol from 12 to 11, which proves that the 12 after the reload is a
        // refill. It also leaves a cooldown running for the reload to cut off.
        pc->AttackRange();
        world.time().setTimeScale(0.0f);
        GameControl::shotgunAmmo = 0;
        GameControl::isLevel4Clear = c.level4;
        GameControl::isLevel5Clear = c.level5;
        ASSERT_EQ(GameControl::pistolAmmo, 11) << what;

        loadScene();
        EXPECT_EQ(world.time().timeScale(), 1.0f) << what;
        EXPECT_TRUE(GameControl::isUnarmed) << what;
        EXPECT_FALSE(GameControl::isPistol) << what;
        EXPECT_FALSE(GameControl::isRifle) << what;
        EXPECT_EQ(GameControl::pistolAmmo, 12) << what;
        EXPECT_EQ(GameControl::shotgunAmmo, 2) << what;
        EXPECT_FALSE(PlayerController::isAttacking) << what;
        // The button follows level 4 and the dog follows level 5. All four combinations are tried,
        // so a mix-up of the two flags cannot pass.
        EXPECT_EQ(world.findPath("Canvas/RifleButton")->activeSelf(), c.level4) << what;
        EXPECT_EQ(world.findPath("PetDog")->activeSelf(), c.level5) << what;
    }
}

// Covers the other movement script, which drives a character mover and not a rigid body. Its speed
// is set directly, so the distance covered can be worked out exactly.
TEST_F(PlayerTest, TheCharacterMoverSetsItsSpeedAndJumpsOnlyFromTheGround) {
    GameObject& body = world.createObject("Walker");
    body.transform().setPosition({-5, 0.02f, -5});
    body.addCharacterMover().center = {0, 1, 0};
    auto& mover =
        static_cast<fistfall::PlayerControllerMovement&>(body.addBehaviour("PlayerControllerMovement"));
    // The values are set before the object joins the scene, so they apply from its first frame.
    mover.moveSpeed = 3.0f;
    mover.jumpForce = 6.0f;
    mover.gravityScale = 0.05f;
    world.addToScene(body);

    holdStick({50, 0});
    frames(1);
    // The start is taken after one frame with the stick held, so the ten measured frames are all
    // at full speed: 3 * 0.02 * 10 = 0.6.
    const Vec3 start = body.transform().position();
    frames(10);
    EXPECT_NEAR(body.transform().position().x - start.x, 3.0f * 0.02f * 10, 1e-3f);
    EXPECT_FLOAT_EQ(mover.angle, 90.0f);
    ASSERT_TRUE(body.characterMover()->isGrounded());

    // No frame may run while this flag is set. isUnarmed is still set as well, and the player's
    // own tick would clear isRifle before the jump is tried.
    GameControl::isRifle = true;
    mover.Jump();
    // Even on the ground the vertical part is below zero, so a refused jump shows as a value that
    // is still negative. An accepted one replaces it with exactly jumpForce.
    EXPECT_LT(mover.moveDirection.y, 0.0f) << "no jump in shotgun mode";
    GameControl::isRifle = false;
    mover.Jump();
    EXPECT_EQ(mover.moveDirection.y, 6.0f);
    frames(5);
    // Five frames at 6 would rise 6 * 0.02 * 5 = 0.6 without gravity. Asking for 0.3 leaves room
    // for the reduced gravity.
    EXPECT_GT(body.transform().position().y, start.y + 0.3f);
    ASSERT_FALSE(body.characterMover()->isGrounded());
    // Read just before the call, with no frame between, so gravity cannot account for a
    // difference.
    const float vertical = mover.moveDirection.y;
    mover.Jump();
    EXPECT_EQ(mover.moveDirection.y, vertical) << "no jump in the air";

    releaseStick();
    frames(1);
    EXPECT_FLOAT_EQ(mover.angle, 0.0f) << "a released stick turns the character to face 0";
}

} // namespace
