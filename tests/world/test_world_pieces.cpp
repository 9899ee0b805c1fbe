// The world's moving parts: doors and their shared prompt, one-shot volumes,
// interaction zones, on/off cycles, spawners, lane movers, ships, the training
// ground's car and bystanders.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "../platform/TestSupport.h"
#include "core/GameControl.h"
#include "world/Door.h"
#include "world/NPCFollowTarget.h"
#include "world/NPCMovesAToB.h"
#include "world/SpawnedObjectMover.h"
#include "world/SpawningObjectNearPlayer.h"

namespace {

using fistfall::GameControl;
using platform::Vec3;

platform::WorldOptions testAssets() {
    platform::WorldOptions options;
    options.assetsDir = std::string(FISTFALL_TEST_DATA) + "/world";
    return options;
}

// Fixture of one world and its scene. Frame counts below follow from kStep: 50 frames make a
// second, and a wait that ends after a frame's tick takes effect one frame later, hence periods
// such as 51 or 151.
class WorldPiecesTest : public ::testing::Test {
  protected:
    static constexpr double kStep = 0.02; // one physics step a frame

    void SetUp() override {
        // Class-wide values such as GameControl::isInteracting outlive a world, so one test's
        // change would reach the next if they were not restored before the scene loads.
        platform::StaticRegistry::instance().restoreStartValues();
        world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/world/pieces.json");
        frames(1);
    }
    void frames(int count) { testing_support::runFrames(world, count, kStep); }
    platform::GameObject& at(const std::string& path) const {
        platform::GameObject* object = world.findPath(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // Puts an object somewhere and lets one physics step see it there.
    void place(const std::string& path, Vec3 position) {
        at(path).transform().setPosition(position);
        frames(1);
    }
    // The frame that takes the press does not yet show its result; a test runs another frame
    // before it looks for a toggled door.
    void pressE() {
        world.input().pressKey("e");
        frames(1);
    }
    bool isOpen(const std::string& door) const { return at(door + "/Door_01").animator()->getBool("IsOpen"); }
    bool promptShown() const { return at("InteractionUI").widget()->canvasEnabled; }
    // rfind with position 0 matches only at the start of the name, so "Crate" counts Crate0 as
    // well as the other crates. Destroyed objects are skipped in case the world still lists them.
    int countNamed(const std::string& prefix) const {
        int count = 0;
        for (const platform::GameObject* o : world.allObjects()) {
            count += o->name().rfind(prefix, 0) == 0 && !o->isDestroyed() ? 1 : 0;
        }
        return count;
    }

    platform::World world{testAssets()};
};

TEST_F(WorldPiecesTest, EPressedTwiceInADoorsVolumeTogglesItTwiceAFrameAfterEachPress) {
    EXPECT_FALSE(promptShown()) << "hidden at creation";
    pressE();
    frames(1);
    EXPECT_FALSE(isOpen("DoorA")) << "E outside every volume does nothing";

    place("Player", {9, 0, 0});
    EXPECT_TRUE(promptShown());
    EXPECT_TRUE(at("DoorA").getBehaviour<fistfall::Door>()->PlayerInCollider);
    pressE();
    EXPECT_FALSE(isOpen("DoorA")) << "the press is seen in this frame's tick";
    // This frame carries out the first press while it takes the second, so the door is open here
    // and shut again a frame later.
    pressE();
    EXPECT_TRUE(isOpen("DoorA")) << "toggled a frame after the first press";
    frames(1);
    EXPECT_FALSE(isOpen("DoorA")) << "and again after the second";
    EXPECT_FALSE(isOpen("DoorB"));
}

TEST_F(WorldPiecesTest, LeavingOneDoorsVolumeWhileInAnothersHidesTheSharedPrompt) {
    place("Player", {11, 0, 0}); // inside both
    EXPECT_TRUE(promptShown());
    // At x 13 the player has left DoorA's volume, and that exit hides the one prompt both doors
    // use even though DoorB still has the player inside.
    place("Player", {13, 0, 0}); // out of A, still in B
    EXPECT_TRUE(at("DoorB").getBehaviour<fistfall::Door>()->PlayerInCollider);
    EXPECT_FALSE(promptShown());
    pressE();
    frames(1);
    EXPECT_FALSE(isOpen("DoorB")) << "a hidden prompt takes no key";
}

TEST_F(WorldPiecesTest, ADoorWithoutALeafIgnoresToggles) {
    place("Player", {40, 0, 0});
    EXPECT_TRUE(promptShown());
    pressE();
    frames(2);
    EXPECT_FALSE(at("DoorBare").getBehaviour<fistfall::Door>()->animator);
}

TEST_F(WorldPiecesTest, OneShotVolumesActOnceForThePlayerAndNeverForStrangers) {
    struct Case {
        const char* volume;
        Vec3 where;
        const char* target;
        bool targetActiveAfter;
    };
    for (const Case c :
         {Case{"BorderVolume", {20, 0, 0}, "Border", true}, Case{"GateVolume", {50, 0, 0}, "Gate", false}}) {
        SCOPED_TRACE(c.volume);
        SetUp();
        const bool before = at(c.target).activeSelf();
        place("Stranger", c.where);
        EXPECT_EQ(at(c.target).activeSelf(), before);
        EXPECT_TRUE(at(c.volume).activeSelf());
        place("Player", c.where);
        EXPECT_EQ(at(c.target).activeSelf(), c.targetActiveAfter);
        EXPECT_FALSE(at(c.volume).activeSelf());
        // Undo the effect, walk out and in again: the volume is gone.
        at(c.target).setActive(before);
        // With the target put back, a second firing would show as a change; z -100 is far from the
        // volumes used here.
        place("Player", {0, 0, -100});
        place("Player", c.where);
        EXPECT_EQ(at(c.target).activeSelf(), before);
    }
}

TEST_F(WorldPiecesTest, AnInteractionZoneShowsTheButtonWhileThePlayerStandsInItAndGoesAtTheFirstInteraction) {
    place("Player", {30, 0, 0});
    EXPECT_TRUE(at("Canvas/InteractButton").activeSelf());
    place("Player", {0, 0, -100});
    EXPECT_FALSE(at("Canvas/InteractButton").activeSelf());
    place("Player", {30, 0, 0});
    ASSERT_TRUE(at("Canvas/InteractButton").activeSelf());
    frames(5);
    EXPECT_TRUE(at("InteractZone").activeSelf());
    GameControl::isInteracting = true;
    frames(1);
    EXPECT_FALSE(at("InteractZone").activeSelf());
    EXPECT_FALSE(at("Canvas/InteractButton").activeSelf());
    EXPECT_FALSE(at("OtherZone").activeSelf()) << "every active zone goes, wherever the player is";
}

TEST_F(WorldPiecesTest, AnObstacleCyclesTwoSecondsOnAndOneSecondPlusAFrameOff) {
    SetUp(); // the cycle starts in the creation frame; count from there
    // Each entry is a state and how many frames in a row it held. The frame already run by SetUp
    // is counted as the first.
    std::vector<std::pair<bool, int>> runs{{at("Spikes").activeSelf(), 1}};
    // 470 frames hold three full cycles of 100 on and 51 off, 453 frames, plus 17 frames of a
    // seventh run.
    for (int frame = 2; frame <= 470; ++frame) {
        frames(1);
        const bool on = at("Spikes").activeSelf();
        if (on == runs.back().first) {
            ++runs.back().second;
        } else {
            runs.emplace_back(on, 1);
        }
    }
    ASSERT_GE(runs.size(), 6u);
    // The last run is left out because the loop cuts it short. Two seconds are 100 frames; one
    // second is 50, and the extra frame makes 51.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, i % 2 == 0) << i;
        EXPECT_EQ(runs[i].second, runs[i].first ? 100 : 51) << "run " << i;
    }
}

TEST_F(WorldPiecesTest, ARandomSpawnerClonesEveryThreeSecondsPlusAFrameWithTheTemplateVarying) {
    at("RandomSpawner").setActive(true);
    std::vector<int> cloneFrames;
    std::set<std::string> kinds;
    int seen = 0;
    // Clones are due in frames 1, 152, 303 and so on; the twelfth comes in frame 1662 and a
    // thirteenth would come in 1813, one past this loop's 1812.
    for (int frame = 1; frame <= 151 * 12; ++frame) {
        frames(1);
        const int now = countNamed("Crate");
        if (now != seen) {
            EXPECT_EQ(now, seen + 1);
            cloneFrames.push_back(frame);
            seen = now;
        }
    }
    for (const platform::GameObject* o : world.allObjects()) {
        if (o->name().rfind("Crate", 0) == 0) {
            kinds.insert(o->name());
            EXPECT_EQ(o->transform().position(), Vec3(0, 0, 100));
        }
    }
    ASSERT_EQ(cloneFrames.size(), 12u);
    EXPECT_EQ(cloneFrames.front(), 1) << "the first clone in the first frame tick";
    for (std::size_t i = 1; i < cloneFrames.size(); ++i) {
        EXPECT_EQ(cloneFrames[i] - cloneFrames[i - 1], 151) << i;
    }
    EXPECT_GE(kinds.size(), 3u);
}

TEST_F(WorldPiecesTest, ARandomSpawnerWithAShortListSkipsTheDrawsItCannotServe) {
    at("ShortSpawner").setActive(true);
    // Forty seconds of draws. Both bounds are loose because the number of useful draws depends on
    // chance.
    frames(2000);
    const int clones = countNamed("Crate0");
    EXPECT_GT(clones, 0);
    EXPECT_LT(clones, 200) << "draws past the list or on its empty entry make nothing";
}

TEST_F(WorldPiecesTest, TheNearPlayerSpawnerClonesOnEntryAndEveryDurationWhileThePlayerStays) {
    frames(100);
    EXPECT_EQ(countNamed("Crate0"), 0) << "nothing while the player is away";
    place("Player", {60, 0, 0});
    EXPECT_EQ(countNamed("Crate0"), 1) << "at once on entry";
    // Entry took one frame, so these 49 complete the first second; the wait ends in the next frame
    // and the second clone appears in the one after, 51 frames after the first.
    frames(49);
    EXPECT_EQ(countNamed("Crate0"), 1);
    frames(1); // the cycle's 1 s ends after this frame's tick
    EXPECT_EQ(countNamed("Crate0"), 1);
    frames(1);
    EXPECT_EQ(countNamed("Crate0"), 2);
    place("Player", {0, 0, -100});
    EXPECT_FALSE(at("NearSpawner").getBehaviour<fistfall::SpawningObjectNearPlayer>()->isPlayerOnSight);
    // At 51 frames a cycle, 200 frames would bring three more clones if the spawner went on.
    frames(200);
    EXPECT_EQ(countNamed("Crate0"), 2) << "leaving stops the next cycle";
}

TEST_F(WorldPiecesTest, AMoverStepsAFixedDistanceAFrameAndVanishesOnlyAtItsLaneEnd) {
    platform::GameObject* mover =
        world.instantiate(world.templateNamed("LaneRunner"), Vec3(0, 0, 200), platform::Quat(1, 0, 0, 0));
    // The handle turns false once the object is destroyed; the plain pointer must not be used
    // after that.
    const platform::ObjectRef handle = mover->handle();
    for (const double frameTime : {1.0 / 60.0, 1.0 / 30.0}) {
        const float z = mover->transform().position().z;
        world.runFrame(frameTime);
        EXPECT_NEAR(mover->transform().position().z, z + 0.5f, 1e-4f) << "per frame, whatever its length";
    }
    // Through the hazard at z 205 (another tag) up to the end volume at 210.
    int frame = 0;
    while (handle && frame < 100) {
        // Read before the frame, while the object still exists. The mover's volume reaches 0.3
        // ahead of its centre, and 209.5 is the near face of the end volume.
        const bool touching = handle->transform().position().z + 0.3f >= 209.5f;
        frames(1);
        ++frame;
        if (!handle) {
            EXPECT_TRUE(touching) << "gone in the frame its volume meets the end, not before";
        }
    }
    EXPECT_FALSE(handle);
    // The two frames above bring it to z 201, so 17 more at 0.5 give 209.5; after 16 its front is
    // at 209.3, just short of the face.
    EXPECT_EQ(frame, 18); // reaches 209.5 in frame 17; the next step sees the overlap
}

TEST_F(WorldPiecesTest, AShipSailsAlongItsRightAxisPerPhysicsStep) {
    const Vec3 start = at("Ship").transform().position();
    // The ship covers 3 units in this second, which is 0.06 a step.
    frames(50); // 50 steps: 1 s
    const Vec3 moved = at("Ship").transform().position() - start;
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    EXPECT_NEAR(moved.z, -3.0f, 1e-3f) << "facing +X, its right is -Z";
}

TEST_F(WorldPiecesTest, BystandersHoldThePoseOfTheirType) {
    struct Case {
        const char* npc;
        const char* pose; // null: none
    };
    const char* poses[] = {"IsDancing", "IsDying", "IsHurting"};
    for (const Case c : {Case{"Npc0", "IsDancing"}, Case{"Npc1", "IsDying"}, Case{"Npc2", "IsHurting"},
                         Case{"Npc3", nullptr}}) {
        const platform::Animator& animator = *at(c.npc).animator();
        for (const char* pose : poses) {
            // The null check comes first, since a std::string must not be compared with a null
            // pointer.
            const bool expected = c.pose && std::string(pose) == c.pose;
            EXPECT_EQ(animator.getBool(pose), expected) << c.npc << " " << pose;
        }
        if (!c.pose) {
            EXPECT_TRUE(animator.parameters().empty()) << "the default pose stays";
        }
    }
}

TEST_F(WorldPiecesTest, AFollowerRunsLevelAndStopsInTheFrameItComesWithinItsRadius) {
    platform::GameObject& follower = at("Follower");
    const Vec3 target = at("FollowTarget").transform().position();
    int frame = 0;
    // The test for frame 0 makes the body run at least once, so a follower that never starts fails
    // inside instead of skipping the checks.
    while (follower.animator()->getBool("IsRunning") || frame == 0) {
        const float before = glm::distance(follower.transform().position(), target);
        frames(1);
        ++frame;
        const float after = glm::distance(follower.transform().position(), target);
        ASSERT_LT(frame, 200);
        EXPECT_LT(after, before);
        EXPECT_NEAR(follower.transform().position().y, 0.0f, 1e-5f) << "turns on the horizontal plane only";
        // The flag is compared with the distance after this frame's move, so stopping a frame late
        // fails.
        EXPECT_EQ(follower.animator()->getBool("IsRunning"), after > 2.0f) << frame;
    }
    const Vec3 stood = follower.transform().position();
    frames(20);
    EXPECT_EQ(follower.transform().position(), stood);
    at("FollowTarget").transform().setPosition(target + Vec3(10, 0, 0));
    frames(1);
    EXPECT_TRUE(follower.animator()->getBool("IsRunning")) << "runs again once the target moves away";
    follower.getBehaviour<fistfall::NPCFollowTarget>()->setEnabled(false);
    frames(5);
    EXPECT_TRUE(follower.animator()->getBool("IsRunning")) << "disabled, it keeps the running pose";
}

TEST_F(WorldPiecesTest, AnAToBMoverClimbsToAHigherDestinationInAStraightTiltedLine) {
    platform::GameObject& climber = at("Climber");
    const Vec3 start(0, 0, 500);
    const Vec3 goal(6, 8, 500);
    // The way is 10 units long, so line is (0.6, 0.8, 0). A climber tilted fully along it has a
    // forward y of 0.8, and the bound of 0.7 below leaves some slack.
    const Vec3 line = glm::normalize(goal - start);
    frames(30);
    EXPECT_GT(climber.transform().forward().y, 0.7f) << "tilted up towards the summit";
    for (int i = 0; i < 200 && climber.animator()->getBool("IsRunning"); ++i) {
        // The cross product with a unit vector has the length of the distance from the line, so it
        // is zero on it.
        const Vec3 p = climber.transform().position() - start;
        EXPECT_NEAR(glm::length(glm::cross(p, line)), 0.0f, 1e-3f) << "on the straight line";
        frames(1);
    }
    EXPECT_FALSE(climber.animator()->getBool("IsRunning"));
    EXPECT_LE(glm::distance(climber.transform().position(), goal), 0.5f);
    const Vec3 stood = climber.transform().position();
    frames(20);
    EXPECT_EQ(climber.transform().position(), stood) << "stays at its destination";
}

TEST_F(WorldPiecesTest, ARunnerRightBelowItsTargetKeepsItsHeading) {
    platform::GameObject& follower = at("Follower");
    // A yaw of 90 faces +X, away from the world's forward, so a reset heading would show.
    follower.transform().setRotation(platform::quatFromYaw(90.0f));
    // The target is 5 units straight up: the level offset is zero and has no direction, yet the
    // distance is over the radius of 2, so the follower goes on running.
    at("FollowTarget").transform().setPosition(follower.transform().position() + Vec3(0, 5, 0));
    frames(1);
    const Vec3 forward = follower.transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f) << "no level direction to face, so no snap to the world's forward";
    EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
    EXPECT_TRUE(follower.animator()->getBool("IsRunning"));
}

// The training ground's car: from one point of its road to the other and back at its
// speed, facing the way it goes, on the road's line all along.
TEST(CarMover, DrivesBackAndForthBetweenItsPointsFacingTheWayItGoes) {
    // The car is placed midway at x 0, but the first stop expects it 0.08 past pointA: the drive
    // begins at pointA, not where the scene puts the car.
    const std::string path = testing_support::writeTempFile("car.json", R"({"objects": [{
        "name": "Car", "tag": "Car", "position": [0, 0, 12],
        "colliders": [{"shape": "box", "size": [2, 1.4, 3.6]}],
        "rigidbody": {"kinematic": true, "useGravity": false},
        "behaviours": [{"type": "CarMover", "fields": {"pointA": [-4, 0, 12], "pointB": [4, 0, 12], "speed": 4}}]
    }]})");
    platform::World world;
    world.loadSceneFileNow(path);
    platform::GameObject* car = world.find("Car");
    ASSERT_NE(car, nullptr);
    struct Stop {
        int frame;   // 0.02 s each: 0.08 units at a speed of 4; an end takes a step to turn at
        float x;     // where the car is then
        float ahead; // the x of its facing
    };
    // From -4 at 0.08 a frame the car is at 0 in frame 50 and at 4 in frame 100. Frame 101 turns
    // it, so frame 110 has nine steps back: 4 - 0.72 = 3.28. It reaches -4 in frame 201, turns in
    // 202, and eight steps give -3.36 in frame 210.
    const std::vector<Stop> stops{
        {1, -3.92f, 1.0f}, {50, 0.0f, 1.0f}, {110, 3.28f, -1.0f}, {160, -0.72f, -1.0f}, {210, -3.36f, 1.0f},
    };
    int frame = 0;
    for (const Stop& stop : stops) {
        // The frame count carries on from one stop to the next, so the drive is one unbroken run
        // and the limits are checked in each frame, turns included.
        for (; frame < stop.frame; ++frame) {
            testing_support::runFrames(world, 1, 0.02);
            const Vec3 at = car->transform().position();
            ASSERT_GE(at.x, -4.0f - 1e-4f) << frame;
            ASSERT_LE(at.x, 4.0f + 1e-4f) << frame;
            ASSERT_NEAR(at.z, 12.0f, 1e-4f) << frame;
        }
        EXPECT_NEAR(car->transform().position().x, stop.x, 0.01f) << "frame " << stop.frame;
        EXPECT_NEAR(car->transform().forward().x, stop.ahead, 1e-3f) << "frame " << stop.frame;
    }
}

} // namespace
