// The ballistic lob, stepped per frame in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "enemies/BallisticLob.h"
#include "enemies/ObstacleThrowObject.h"
#include "platform/Registry.h"
#include "platform/World.h"

using namespace platform;

namespace {

// Both pointers refer to objects that belong to the world, so a Launcher must not be used after
// its World is gone.
struct Launcher {
    GameObject* projectile;
    fistfall::ObstacleThrowObject* lob;
};

// Places an aim point and a projectile and leaves the lob ready to start. Target and firingAngle
// are set before the projectile joins the scene, so they are in place when the lob reads them at
// launch.
Launcher launcher(World& world, Vec3 from, Vec3 to, float firingAngle) {
    GameObject& aim = world.createObject("Aim");
    aim.transform().setPosition(to);
    world.addToScene(aim);
    GameObject& projectile = world.createObject("Projectile");
    projectile.transform().setPosition(from);
    // The behaviour is created by its registered name and comes back as the base type; the name
    // and the cast must stay in step.
    auto& lob = static_cast<fistfall::ObstacleThrowObject&>(projectile.addBehaviour("ObstacleThrowObject"));
    lob.Target = Ref<Transform>(&aim);
    lob.firingAngle = firingAngle;
    world.addToScene(projectile);
    return {&projectile, &lob};
}

// Every target is 10 units away, for instance (0, 6, 8), so one set of numbers fits all cases. At
// 45 degrees the launch speed is sqrt(9.8 * 10) = 9.9, which gives 7 along and 7 up, and the
// flight lasts 10 / 7 = 1.43 s.
TEST(BallisticLob, TenUnitsWithTheDefaultsLastAbout1point43sAndRise2point5AboveTheLineOfSight) {
    struct Case {
        const char* what;
        Vec3 to;
        std::vector<double> frameTimes; // repeated in turn
    };
    const Vec3 from{1.0f, 0.5f, -2.0f};
    const std::vector<Case> cases{
        {"level target", from + Vec3(10.0f, 0.0f, 0.0f), {1.0 / 60}},
        {"target above: the arc tilts with the line of sight", from + Vec3(0.0f, 6.0f, 8.0f), {1.0 / 60}},
        {"uneven frames: each step takes its own frame time",
         from + Vec3(-6.0f, 0.0f, 8.0f),
         {1.0 / 60, 1.0 / 30}},
    };
    for (const Case& c : cases) {
        World world;
        const Launcher l = launcher(world, from, c.to, 45.0f);
        EXPECT_EQ(l.lob->gravitySpeed, 9.8f) << "constructor default";
        const Vec3 along = glm::normalize(c.to - from);
        float stepped = 0.0f; // sum of the frame times of the steps taken
        float apex = 0.0f;
        Vec3 last = from;
        int steps = 0;
        // 200 frames last at least 3.3 s, well past the landing, so the final position is one at
        // rest.
        for (int f = 0; f < 200; ++f) {
            const double dt = c.frameTimes[static_cast<std::size_t>(f) % c.frameTimes.size()];
            world.runFrame(dt);
            const Vec3 now = l.projectile->transform().position();
            // Frames in which the projectile moved are the steps of the lob; the time after
            // landing must not count toward `stepped`.
            if (now != last) {
                ++steps;
                stepped += static_cast<float>(dt);
            }
            last = now;
            const Vec3 up = l.projectile->transform().up();
            // Height is measured along the projectile's own up axis, which tilts with the line of
            // sight, and not along world y.
            apex = std::max(apex, glm::dot(now - from, up));
        }
        const fistfall::LobFlight& flight = l.lob->lob;
        EXPECT_NEAR(flight.Vx, 7.0f, 1e-4f) << c.what;
        EXPECT_NEAR(flight.Vy, 7.0f, 1e-4f) << c.what;
        EXPECT_NEAR(flight.flightDuration, 10.0f / 7.0f, 1e-4f) << c.what;
        // It flies whole frames until the flight time is reached: about 1.43 s.
        EXPECT_GE(stepped, flight.flightDuration - 1e-5f) << c.what;
        // The overshoot is less than one frame, and 1/30 is the longest frame in the table.
        EXPECT_LT(stepped, flight.flightDuration + 1.0f / 30) << c.what;
        EXPECT_NEAR(flight.elapse_time, stepped, 1e-4f) << c.what;
        // The apex is d / 4 = 2.5 above the line of sight; stepping with the
        // speed at each step's start adds at most half a step of rise.
        EXPECT_GE(apex, 2.5f) << c.what;
        // Half a step of rise is 7 / 30 / 2 = 0.117 for the longest frame, so the apex may reach
        // about 2.62.
        EXPECT_LE(apex, 2.5f + flight.Vy * (1.0f / 30) / 2 + 1e-3f) << c.what;
        // No snap at the end: slightly beyond the target along the line of sight,
        // and in the vertical plane through it.
        const Vec3 end = l.projectile->transform().position();
        EXPECT_NEAR(glm::dot(end - from, along), flight.Vx * stepped, 1e-3f) << c.what;
        EXPECT_GE(glm::dot(end - from, along), 10.0f) << c.what;
        // The horizontal normal of the flight's vertical plane. A target straight above or below
        // would make this cross product zero and the normal NaN.
        const Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), along));
        EXPECT_NEAR(glm::dot(end - from, side), 0.0f, 1e-4f) << c.what;
        EXPECT_GT(steps, 40) << c.what;
        if (c.frameTimes.size() == 1) {
            const float dt = static_cast<float>(c.frameTimes[0]);
            const float e = stepped - flight.flightDuration;
            // Summing the steps with start-of-step speeds leaves a height of g * T * (dt - e) / 2,
            // where T is the stepped time and e the overshoot. At 1/60 s, 86 steps give T = 1.4333
            // and e = 0.0048, hence a rise of 0.084. The sum assumes equal frames, so the uneven
            // case is left out.
            const float rise = 9.8f * stepped * (dt - e) / 2.0f;
            EXPECT_NEAR(glm::dot(end - from, l.projectile->transform().up()), rise, 2e-3f) << c.what;
        }
    }
}

TEST(BallisticLob, TheFirstStepComesInTheFrameTheLobStarts) {
    World world;
    const Vec3 from{0.0f, 0.0f, 0.0f};
    const Launcher l = launcher(world, from, {10.0f, 0.0f, 0.0f}, 45.0f);
    world.runFrame(1.0 / 60);
    const Vec3 first = l.projectile->transform().position();
    EXPECT_NEAR(first.x, 7.0f / 60, 1e-5f);
    // Gravity acts through the time elapsed before the step, which is 0 here, so the rise equals
    // the advance: 7 / 60 = 0.117.
    EXPECT_NEAR(first.y, 7.0f / 60, 1e-5f) << "no gravity in the first step";
    EXPECT_NEAR(l.lob->lob.elapse_time, 1.0f / 60, 1e-7f);
}

// These launches have no usable arc. Beyond 90 degrees sin(2 * angle) is negative, so the launch
// speed, a square root, has no real value and the duration becomes NaN. At 0 degrees the duration
// is 0 instead. Either way no step may be taken.
TEST(BallisticLob, DegenerateLobsDoNotMoveTheObject) {
    struct Case {
        const char* what;
        Vec3 to;
        float angle;
        bool durationIsNaN;
    };
    const Vec3 from{2.0f, 1.0f, 3.0f};
    const std::vector<Case> cases{
        {"target at the launch point", from, 45.0f, true},
        {"0 degrees", from + Vec3(10.0f, 0.0f, 0.0f), 0.0f, false},
        {"90 degrees", from + Vec3(10.0f, 0.0f, 0.0f), 90.0f, true},
        {"120 degrees", from + Vec3(10.0f, 0.0f, 0.0f), 120.0f, true},
    };
    for (const Case& c : cases) {
        World world;
        const Launcher l = launcher(world, from, c.to, c.angle);
        for (int f = 0; f < 30; ++f) {
            world.runFrame(1.0 / 60);
            // The exact comparison also catches a NaN position, which equals nothing.
            ASSERT_EQ(l.projectile->transform().position(), from) << c.what << " frame " << f;
        }
        // NaN is unequal even to itself, so it needs isnan; the plain comparison below is kept for
        // the case with a real duration.
        EXPECT_EQ(std::isnan(l.lob->lob.flightDuration), c.durationIsNaN) << c.what;
        if (!c.durationIsNaN) {
            EXPECT_EQ(l.lob->lob.flightDuration, 0.0f) << c.what;
        }
        EXPECT_EQ(l.lob->lob.elapse_time, 0.0f) << c.what;
    }
}

TEST(BallisticLob, TheTargetIsTakenOnceAtLaunch) {
    World world;
    const Launcher l = launcher(world, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 45.0f);
    world.runFrame(1.0 / 60);
    // The launch frame has already run, so this moves the target behind a projectile in flight. A
    // lob that looked at its target again would bend toward it.
    l.lob->Target->setPosition({-10.0f, 0.0f, 5.0f});
    for (int f = 0; f < 120; ++f) {
        world.runFrame(1.0 / 60);
    }
    const Vec3 end = l.projectile->transform().position();
    // 121 frames cover the 1.43 s flight. The end lies past 10 by less than one step of 7 / 60 =
    // 0.117, which the tolerance allows for.
    EXPECT_NEAR(end.x, 10.0f, 0.15f);
    EXPECT_NEAR(end.z, 0.0f, 1e-5f);
}

} // namespace
