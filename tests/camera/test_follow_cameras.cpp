/*
 * Steps a small scene of cameras in frames of 0.02 s and compares where they end up with positions
 * worked out from the target, an offset and a rate. Two kinds of camera glide, closing a fixed
 * share of the gap in each physics step, while the third is placed exactly at its distance once
 * its opening wait is over. The fixture loads the scene for each test, and the tests look objects
 * up by path after each step. The flying flag and the follow distance are class-wide, so they are
 * restored around each test to keep one from affecting the next.
 */
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "bosses/BossLevel2.h"
#include "camera/CameraFollow.h"
#include "camera/CameraFollowBoss.h"
#include "camera/SmoothFollow.h"
#include "platform/World.h"

namespace {

using platform::Vec3;

// One frame of 0.02 s is exactly one physics step.
constexpr double kStep = 0.02;

// Compares each axis separately, so a failure shows which one is off. A tolerance of 0 demands
// equal values.
void expectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class FollowCameras : public ::testing::Test {
  protected:
    void SetUp() override {
        // Start values are restored before the scene loads, so its cameras never begin with a
        // flying flag or distance changed by an earlier test.
        platform::StaticRegistry::instance().restoreStartValues();
        world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/camera/cameras.json");
    }
    void TearDown() override { platform::StaticRegistry::instance().restoreStartValues(); }

    // Looks the object up on each call, because a reload replaces the objects and would leave a
    // kept pointer dangling. The path must exist in the scene.
    Vec3 pos(const std::string& path) { return world.findPath(path)->transform().position(); }
    template <class T> T& behaviour(const std::string& path) {
        return *world.findPath(path)->getBehaviour<T>();
    }

    platform::World world;
};

// The rest point is target - offset; each step removes speed * dt of the gap.
TEST_F(FollowCameras, EachPhysicsTickClosesItsRateOfTheGap) {
    const Vec3 target = pos("Target");
    struct Case {
        const char* camera;
        float rate; // speed actually used
        Vec3 offset;
    };
    const Case cases[] = {
        {"FollowCam", 12.0f, {0, -5, 7}},   // authored 5 is overwritten at creation
        {"BossCam", 15.0f, {0, -7, 15}},    // authored offset never used
        {"SlowBossCam", 5.0f, {0, -7, 15}}, // the boss camera keeps an authored speed
        {"TemplateCam", 12.0f, {0, -5, 7}}, // the template, bound through a scene override
    };
    for (const Case& c : cases) {
        Vec3 before = pos(c.camera);
        for (int tick = 0; tick < 3; ++tick) {
            world.runFrame(kStep);
            const Vec3 rest = target - c.offset;
            const Vec3 expected = before + c.rate * 0.02f * (rest - before);
            expectNear(pos(c.camera), expected, 1e-4f,
                       std::string(c.camera) + " tick " + std::to_string(tick));
            // The next step is predicted from the measured position, not from the last prediction,
            // so rounding differences do not build up over the ticks.
            before = pos(c.camera);
        }
        // All the cameras move in each frame, so the reload gives the next case its full starting
        // gap again.
        world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/camera/cameras.json");
    }
    world.runFrame(kStep);
    EXPECT_FLOAT_EQ(behaviour<fistfall::CameraFollow>("FollowCam").speed, 12.0f);
    expectNear(behaviour<fistfall::CameraFollowBoss>("BossCam").targetPos, pos("BossCam"), 0.0f, "targetPos");
}

// Compared without tolerance: with no gap left a step must add exactly nothing, or a resting
// camera would creep.
TEST_F(FollowCameras, CameraAtItsRestPointStaysExactlyPut) {
    const Vec3 start = pos("RestingCam");
    for (int i = 0; i < 5; ++i) {
        world.runFrame(kStep);
    }
    const Vec3 now = pos("RestingCam");
    EXPECT_EQ(now.x, start.x);
    EXPECT_EQ(now.y, start.y);
    EXPECT_EQ(now.z, start.z);
}

TEST_F(FollowCameras, HoldsStillWithoutTargetAndResumesWhenOneIsBack) {
    world.runFrame(kStep);
    const Vec3 unbound = pos("UnboundCam");
    world.destroy(world.findPath("Target"));
    world.runFrame(kStep);
    // Read only after the frame that follows the destroy call, so the check covers just the frames
    // in which the target is surely gone.
    const Vec3 held = pos("FollowCam");
    for (int i = 0; i < 5; ++i) {
        world.runFrame(kStep);
    }
    expectNear(pos("FollowCam"), held, 0.0f, "destroyed target");
    expectNear(pos("UnboundCam"), unbound, 0.0f, "template without the target override");

    behaviour<fistfall::CameraFollow>("FollowCam").target = platform::ObjectRef(world.findPath("Player"));
    // Each step leaves 0.76 of the gap, so after 300 steps nothing measurable remains.
    for (int i = 0; i < 300; ++i) {
        world.runFrame(kStep);
    }
    expectNear(pos("FollowCam"), pos("Player") - Vec3(0, -5, 7), 1e-3f, "new target");
}

TEST_F(FollowCameras, BossCameraSwitchesFramingWithTheFlyingFlag) {
    auto& boss = behaviour<fistfall::CameraFollowBoss>("BossCam");
    const Vec3 target = pos("Target");
    const Vec3 ground = target + Vec3(0, 7, -15);
    const Vec3 flying = target + Vec3(0, 12, -28);

    for (int i = 0; i < 300; ++i) {
        world.runFrame(kStep);
    }
    expectNear(pos("BossCam"), ground, 1e-3f, "ground framing");

    fistfall::BossLevel2::isFlying = true;
    world.runFrame(kStep);
    expectNear(boss.offset, fistfall::CameraFollowBoss::kFlyingOffset, 0.0f, "offset after one tick");
    // Glides: a fraction of the way after one tick, monotonically closer after.
    const Vec3 afterOne = pos("BossCam");
    // The framings differ by (0, 5, -13), so the first step moves the camera by 0.3 of that, (0,
    // 1.5, -3.9). The offset itself switches at once; only the position glides.
    expectNear(afterOne, ground + 0.3f * (flying - ground), 1e-3f, "first step");
    float gap = glm::length(flying - afterOne);
    for (int i = 0; i < 300; ++i) {
        world.runFrame(kStep);
        const float next = glm::length(flying - pos("BossCam"));
        // Equality is allowed because the gap stops shrinking once the camera has arrived, and the
        // small slack absorbs rounding.
        ASSERT_LE(next, gap + 1e-6f) << "tick " << i;
        gap = next;
    }
    expectNear(pos("BossCam"), flying, 1e-3f, "flying framing");

    fistfall::BossLevel2::isFlying = false;
    world.runFrame(kStep);
    expectNear(boss.offset, fistfall::CameraFollowBoss::kGroundOffset, 0.0f, "back on the ground");
}

TEST_F(FollowCameras, SmoothFollowPlacedExactlyFromTheFirstLateTick) {
    world.runFrame(kStep);
    // The direction is not of unit length, so the camera sits 10 behind and 5 above the player.
    // With the player at (-3, 0, 4) that gives (-3, 5, -6), and a distance of 4 gives (-3, 2, 0).
    expectNear(pos("SmoothCam"), pos("Player") - 10.0f * Vec3(0, -0.5f, 1), 1e-5f, "first late tick");

    world.findPath("Player")->transform().setPosition({-3, 0, 4});
    world.runFrame(kStep);
    expectNear(pos("SmoothCam"), Vec3(-3, 5, -6), 1e-5f, "after the player moved");

    // The distance is class-wide: one change moves every follow camera.
    fistfall::SmoothFollow::distance = 4.0f;
    world.runFrame(kStep);
    expectNear(pos("SmoothCam"), Vec3(-3, 2, 0), 1e-5f, "shorter distance");
}

// While isStopMoving holds, the camera slides 2 units a second along its own down axis, 0.04 a
// frame and 0.8 after 20 frames. The tilt is needed to tell this from a slide straight down in the
// world.
TEST_F(FollowCameras, SmoothFollowDriftsDownItsOwnAxisThenJumpsToThePlayer) {
    platform::GameObject& cam = *world.findPath("DriftCam");
    auto& follow = *cam.getBehaviour<fistfall::SmoothFollow>();
    const Vec3 start = cam.transform().position();
    const Vec3 down = -cam.transform().up();
    ASSERT_GT(std::fabs(down.z), 0.1f) << "the camera must be tilted for this test to mean anything";

    for (int frame = 1; frame <= 20; ++frame) {
        world.runFrame(kStep);
        ASSERT_TRUE(follow.isStopMoving);
        expectNear(cam.transform().position(), start + down * (2.0f * 0.02f * static_cast<float>(frame)),
                   1e-4f, "drift frame " + std::to_string(frame));
    }
    int frames = 20;
    // The limit of 100 frames ends the loop if the wait never does. The position is checked
    // without another step, so the camera must jump in the very frame that clears the flag.
    while (follow.isStopMoving && frames < 100) {
        world.runFrame(kStep);
        ++frames;
    }
    EXPECT_NEAR(world.time().time(), 0.5, 0.021);
    expectNear(cam.transform().position(), pos("Player") - 10.0f * Vec3(0.2f, -0.4f, 0.8f), 1e-4f,
               "following after the wait");
}

} // namespace
