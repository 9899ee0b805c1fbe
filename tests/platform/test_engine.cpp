// The engine contract: callback order, timed sequences, cloning, handles and scene errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "platform/World.h"

using namespace platform;
using testing_support::kFrame;
using testing_support::runFrames;

namespace {

// Shared by every Recorder in every world, in the order the callbacks run. The EngineTest fixture
// empties it before each test; a plain TEST that reads it has to clear it itself.
std::vector<std::string> journal;

// Writes one journal line per callback, as label:event, so a test can compare the exact order of
// callbacks across objects with a list of texts.
class Recorder : public Behaviour {
  public:
    // Entries noted before a test sets its own label begin with this default, which tells whether
    // a callback ran before or after the label was assigned.
    std::string label = "r";
    ObjectRef partner;
    ObjectRef outside;

    void note(const std::string& what) { journal.push_back(label + ":" + what); }
    void onMade() override { note("made"); }
    void onEnabled() override { note("enabled"); }
    void onDisabled() override { note("disabled"); }
    void onCreate() override { note("create"); }
    void onPhysicsTick() override { note("physics"); }
    void onFrameTick() override { note("frame"); }
    void onLateTick() override { note("late"); }
    void onTriggerEnter(const Collision& c) override { note("enter " + c.other->name()); }
    void onTriggerStay(const Collision& c) override { note("stay " + c.other->name()); }
    void onTriggerExit(const Collision& c) override { note("exit " + c.other->name()); }
    void onContactBegin(const Collision& c) override { note("begin " + c.other->name()); }
    void onContactStay(const Collision& c) override { note("touch " + c.other->name()); }
    void onContactEnd(const Collision& c) override { note("end " + c.other->name()); }

    // Step 1 is noted inside the startSequence call. Step 2 carries the number of the frame in
    // which the wait ended, so tests can check the length of a wait in whole frames.
    Sequence Waiting(float seconds) {
        note("step1");
        // The namespace is spelled out because the parameter hides the function of the same name.
        co_await platform::seconds(seconds);
        note("step2@" + std::to_string(time().frameCount()));
    }
    // Waits before it notes, so the first tick falls in the frame after the start. It has no end
    // of its own and runs until it is stopped or its object goes.
    Sequence EveryFrame() {
        for (;;) {
            co_await nextFrame();
            note("tick@" + std::to_string(time().frameCount()));
        }
    }
    Sequence Outer() {
        note("outer-start");
        startSequence(Waiting(0.0f));
        note("outer-after-inner");
        // A function needs a co_await or the like to be a coroutine; this wait also keeps the
        // outer sequence alive past its first step.
        co_await nextFrame();
    }
};

// Registers the type under the name that addBehaviour and the scene texts below use. The field
// names are the keys under "fields" in those scenes, and the error tests look for them in the
// messages.
const BehaviourType<Recorder> recorderType{"TestRecorder",
                                           {field("label", &Recorder::label),
                                            field("partner", &Recorder::partner),
                                            field("outside", &Recorder::outside)}};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { journal.clear(); }

    // The cast holds because the name is registered for Recorder. Call it before addToScene: the
    // object is not in play yet, so the label is in place when the first callback is noted. On a
    // live object the made and enabled entries would carry the default label.
    Recorder& recorderOn(GameObject& object, const std::string& label) {
        auto& r = static_cast<Recorder&>(object.addBehaviour("TestRecorder"));
        r.label = label;
        return r;
    }

    // Keeps the lines that start with the prefix, in journal order. Searching backwards from
    // position 0 can match only at the start, so "f:tick" finds "f:tick@2" but no line with that
    // text further in.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    World world;
};

TEST_F(EngineTest, CallbacksRunInFrameOrderAndMadeComesBeforeAnyCreation) {
    GameObject& a = world.createObject("A");
    GameObject& b = world.createObject("B");
    recorderOn(a, "a");
    recorderOn(b, "b");
    world.addToScene(a);
    world.addToScene(b);
    // A first frame of 0.02 s is long enough for one physics step. With 1/60 s the physics lines
    // would be missing, as they are in the nested sequence test below.
    runFrames(world, 1, 0.02);
    // Made and enabled come together for each object. From creation on, every pass visits both
    // objects before the next pass begins.
    const std::vector<std::string> expected{"a:made",   "a:enabled", "b:made",    "b:enabled",
                                            "a:create", "b:create",  "a:physics", "b:physics",
                                            "a:frame",  "b:frame",   "a:late",    "b:late"};
    EXPECT_EQ(journal, expected);
}

// There are two ways to be off. An inactive object holds back even the made callback, while a
// disabled behaviour on an active object is made at once and waits only for enabled and creation.
TEST_F(EngineTest, InactiveOrDisabledBehavioursGetNoTicksAndCreationWaitsForEnabling) {
    GameObject& hidden = world.createObject("Hidden");
    hidden.setActive(false);
    Recorder& h = recorderOn(hidden, "h");
    GameObject& off = world.createObject("Off");
    Recorder& o = recorderOn(off, "o");
    o.setEnabled(false);
    world.addToScene(hidden);
    world.addToScene(off);
    runFrames(world, 2);
    // Made runs even while disabled; nothing else does.
    EXPECT_EQ(journal, (std::vector<std::string>{"o:made"}));
    journal.clear();
    // The object is activated before the behaviour is enabled, and the journal keeps that order: h
    // is made and enabled, then o is enabled. Creation waits for the frame that follows.
    hidden.setActive(true);
    o.setEnabled(true);
    runFrames(world, 1, 0.02);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"h:made", "h:enabled", "o:enabled", "h:create", "o:create",
                                        "h:physics", "o:physics", "h:frame", "o:frame", "h:late", "o:late"}));
    (void)h;
}

TEST_F(EngineTest, SequenceWaitsFollowScaledGameTime) {
    struct Case {
        float wait;
        float timeScale;
        std::string expectedStep2; // empty: never resumes within 40 frames
    };
    const std::vector<Case> cases{
        {0.3f, 1.0f, "s:step2@19"}, // started in frame 1: 18 frames of 1/60 later
        {0.0f, 1.0f, "s:step2@2"},  // a wait of 0 resumes in the next frame
        {0.3f, 0.5f, "s:step2@37"}, // half speed: twice the frames
        {0.3f, 0.0f, ""},           // time stands still
    };
    for (const Case& c : cases) {
        // Each case has its own world, so the frame count starts again and the expected frame
        // numbers hold for every row.
        World local;
        journal.clear();
        GameObject& o = local.createObject("O");
        Recorder& r = static_cast<Recorder&>(o.addBehaviour("TestRecorder"));
        r.label = "s";
        local.addToScene(o);
        local.time().setTimeScale(c.timeScale);
        // Frame 1 runs first, so the wait begins at a known point. At half speed each frame adds
        // 1/120 s, which makes 0.3 s last 36 frames, and 1 + 36 gives frame 37.
        local.runFrame(kFrame);
        r.startSequence(r.Waiting(c.wait));
        EXPECT_EQ(journal.back(), "s:step1") << "the first step runs inside the caller";
        // This reaches frame 41, just past the slowest case that resumes, at frame 37.
        runFrames(local, 40);
        const auto steps = [&] {
            std::vector<std::string> out;
            for (const auto& line : journal) {
                if (line.find("step2") != std::string::npos) {
                    out.push_back(line);
                }
            }
            return out;
        }();
        if (c.expectedStep2.empty()) {
            EXPECT_TRUE(steps.empty()) << "wait " << c.wait << " scale " << c.timeScale;
        } else {
            EXPECT_EQ(steps, std::vector<std::string>{c.expectedStep2})
                << "wait " << c.wait << " scale " << c.timeScale;
        }
    }
}

TEST_F(EngineTest, FrameWaitsCountFramesEvenAtTimeScaleZero) {
    GameObject& o = world.createObject("O");
    Recorder& r = recorderOn(o, "f");
    world.addToScene(o);
    world.time().setTimeScale(0.0f);
    world.runFrame(kFrame);
    // Started after frame 1, it ticks in frames 2, 3 and 4 although game time stands still. A
    // frame wait is therefore different from a wait of 0 seconds in what it counts.
    r.startSequence(r.EveryFrame());
    runFrames(world, 3);
    EXPECT_EQ(only("f:tick"), (std::vector<std::string>{"f:tick@2", "f:tick@3", "f:tick@4"}));
}

TEST_F(EngineTest, StoppingOneOrAllSequencesOfABehaviour) {
    GameObject& o = world.createObject("O");
    Recorder& r = recorderOn(o, "x");
    world.addToScene(o);
    world.runFrame(kFrame);
    // The waits last 6 and 12 frames, so both would end within the 20 frames that follow. A single
    // step 2 means that stopping the first left the second alone.
    const SequenceHandle first = r.startSequence(r.Waiting(0.1f));
    r.startSequence(r.Waiting(0.2f));
    r.stopSequence(first);
    runFrames(world, 20);
    EXPECT_EQ(only("x:step2").size(), 1u) << "only the second sequence still runs";
    // Neither of these may add a line, so the count of step 2 stays at the 1 from before. The
    // scheduler's count of 0 shows that finished and stopped sequences are removed, not just
    // skipped.
    r.startSequence(r.Waiting(0.1f));
    r.startSequence(r.EveryFrame());
    r.stopAllSequences();
    runFrames(world, 20);
    EXPECT_EQ(only("x:step2").size(), 1u);
    EXPECT_TRUE(only("x:tick").empty());
    EXPECT_EQ(world.scheduler().count(), 0u);
}

TEST_F(EngineTest, NestedStartRunsTheInnerFirstStepInsideTheOuter) {
    GameObject& o = world.createObject("O");
    Recorder& r = recorderOn(o, "n");
    world.addToScene(o);
    world.runFrame(kFrame);
    r.startSequence(r.Outer());
    // The inner sequence reaches its wait before startSequence returns, which puts step1 between
    // the two outer notes. No physics line appears because one frame of 1/60 s is too short for a
    // first physics step.
    EXPECT_EQ(only("n:"), (std::vector<std::string>{"n:made", "n:enabled", "n:create", "n:frame", "n:late",
                                                    "n:outer-start", "n:step1", "n:outer-after-inner"}));
}

TEST_F(EngineTest, SequencesEndForGoodWithTheirObject) {
    GameObject& o = world.createObject("O");
    Recorder& r = recorderOn(o, "d");
    world.addToScene(o);
    world.runFrame(kFrame);
    r.startSequence(r.EveryFrame());
    world.runFrame(kFrame);
    // The sequence has ticked once, in frame 2. Switching the object off ends it, so frames 5 and
    // 6, after the object is active again, add nothing.
    o.setActive(false);
    runFrames(world, 2);
    o.setActive(true);
    runFrames(world, 2);
    EXPECT_EQ(only("d:tick"), (std::vector<std::string>{"d:tick@2"})) << "reactivating does not resume";
    // Disabling the behaviour alone does not stop its sequences.
    r.startSequence(r.EveryFrame());
    // Frames 7 and 8 tick although the behaviour is disabled, which brings the total to 3 with the
    // one from frame 2. Code that must stop with its behaviour has to stop its sequences itself.
    r.setEnabled(false);
    runFrames(world, 2);
    EXPECT_EQ(only("d:tick").size(), 3u);
}

TEST_F(EngineTest, DestroyedObjectsReadAbsentAtOnceAndTakeTheirChildren) {
    GameObject& parent = world.createObject("Parent");
    GameObject& child = world.createObject("Child", &parent);
    recorderOn(child, "c");
    world.addToScene(parent);
    world.runFrame(kFrame);
    // Both handles are taken while the objects live. After the destroy call the plain references
    // must not be used any more; only the handles can still be asked.
    const ObjectRef parentRef = parent.handle();
    const Ref<Recorder> childRef(child.handle());
    ASSERT_TRUE(childRef);
    journal.clear();
    world.destroy(&parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world.find("Child"), nullptr);
    runFrames(world, 2);
    // The child hears that it was disabled once, although only its parent was destroyed, and gets
    // no tick in the two frames after.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:disabled"}));
}

TEST_F(EngineTest, DelayedDestructionHappensAfterExactlyThatMuchGameTime) {
    GameObject& o = world.createObject("Short");
    world.addToScene(o);
    const ObjectRef ref = o.handle();
    // 0.5 s are 30 frames of 1/60 s. The object must outlast the first 29 and be gone after the
    // next one, neither a frame early nor a frame late.
    world.destroy(&o, 0.5f);
    runFrames(world, 29);
    EXPECT_TRUE(ref) << "0.4833 s have passed";
    world.runFrame(kFrame);
    EXPECT_FALSE(ref) << "0.5 s have passed";
}

TEST_F(EngineTest, CloneCopiesTheTreeAndRedirectsReferencesInsideIt) {
    GameObject& outsider = world.createObject("Outsider");
    world.addToScene(outsider);
    GameObject& original = world.createObject("Original");
    original.setTag("Enemy");
    GameObject& hand = world.createObject("Hand", &original);
    hand.transform().setLocalPosition({0, 1, 0});
    hand.addCollider(ShapeDesc{ShapeType::Sphere}, true);
    Recorder& r = recorderOn(original, "orig");
    // One reference points into the tree that is cloned and one out of it, because cloning has to
    // treat the two differently.
    r.partner = hand.handle();
    r.outside = outsider.handle();
    world.addToScene(original);
    world.runFrame(kFrame);
    journal.clear();

    // The journal was emptied after the original's creation, so every line from here on belongs to
    // the copy. Its made entry already has the label "orig", so the fields are copied before the
    // made callback runs.
    GameObject* copy = world.instantiate(original, {5, 0, 0}, quatFromYaw(90.0f));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"orig:made", "orig:enabled"}))
        << "made inside the clone call";
    auto* copied = copy->getBehaviour<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->label, "orig");
    EXPECT_EQ(copy->tag(), "Enemy");
    GameObject* copiedHand = copy->findChild("Hand");
    ASSERT_NE(copiedHand, nullptr);
    EXPECT_EQ(copied->partner.get(), copiedHand) << "a reference inside the tree follows the copy";
    EXPECT_EQ(copied->outside.get(), &outsider) << "a reference outside keeps its target";
    ASSERT_NE(copiedHand->collider(), nullptr);
    EXPECT_TRUE(copiedHand->collider()->isTrigger());
    // The hand sits 1 above its parent, on the axis of the turn. The 90 degree yaw therefore does
    // not move it and it ends at the new position plus its height, x 5 and y 1.
    const Vec3 handAt = copiedHand->transform().position();
    EXPECT_NEAR(handAt.x, 5.0f, 1e-5f);
    EXPECT_NEAR(handAt.y, 1.0f, 1e-5f);
    world.runFrame(kFrame);
    // Creation is not part of the clone call; it comes with the next frame, and once.
    EXPECT_EQ(only("orig:create").size(), 1u);
}

TEST_F(EngineTest, TriggerEnterStayExitAndReenablingWhileOverlapping) {
    GameObject& zone = testing_support::placedCollider(
        world, "Zone", ShapeDesc{ShapeType::Box, {}, {2, 2, 2}}, {0, 0, 0}, true);
    recorderOn(zone, "zone");
    // A placed trigger meeting a placed trigger: neither has a body.
    GameObject& probe = testing_support::placedCollider(
        world, "Probe", ShapeDesc{ShapeType::Sphere, {}, {}, 0.5f}, {-5, 0, 0}, true);
    journal.clear();
    // Moves the probe first and then runs a frame with one physics step, so that step already sees
    // the new place.
    auto stepTo = [&](float x) {
        probe.transform().setPosition({x, 0, 0});
        world.runFrame(0.02);
    };
    // The box reaches 1 from the centre and the sphere has radius 0.5, so they overlap while x is
    // within 1.5. The steps thus give nothing, enter at 0, stay at 0.2, exit at the first 5 and
    // nothing at the second.
    stepTo(-5);
    stepTo(0);
    stepTo(0.2f);
    stepTo(5);
    stepTo(5);
    EXPECT_EQ(only("zone:enter"), (std::vector<std::string>{"zone:enter Probe"}));
    EXPECT_EQ(only("zone:stay"), (std::vector<std::string>{"zone:stay Probe"}));
    EXPECT_EQ(only("zone:exit"), (std::vector<std::string>{"zone:exit Probe"}));

    journal.clear();
    stepTo(0);
    // Disabling makes the world forget the pair without an exit, and enabling in the same place
    // gives a second enter. A listener that counts enters against exits would be left one too
    // high.
    probe.collider()->setEnabled(false);
    stepTo(0);
    EXPECT_TRUE(only("zone:exit").empty()) << "disabling sends no exit";
    probe.collider()->setEnabled(true);
    stepTo(0);
    EXPECT_EQ(only("zone:enter"), (std::vector<std::string>{"zone:enter Probe", "zone:enter Probe"}));
}

TEST_F(EngineTest, KinematicBodiesMeetAsTriggers) {
    // The return type is written out because a lambda with a deduced one would try to return a
    // copy of the object.
    auto kinematic = [&](const std::string& name, Vec3 at, bool trigger) -> GameObject& {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        o.addCollider(ShapeDesc{ShapeType::Sphere, {}, {}, 0.5f}, trigger);
        BodyDesc body;
        body.kinematic = true;
        o.addRigidBody(body);
        world.addToScene(o);
        return o;
    };
    GameObject& a = kinematic("A", {0, 0, 0}, true);
    recorderOn(a, "a");
    GameObject& b = kinematic("B", {3, 0, 0}, true);
    recorderOn(b, "b");
    // This frame has the spheres 3 apart, so nothing meets yet. At 0.5 apart, less than their
    // radii together, each side must hear of the other exactly once, though neither body is moved
    // by forces.
    world.runFrame(0.02);
    b.transform().setPosition({0.5f, 0, 0});
    world.runFrame(0.02);
    EXPECT_EQ(only("a:enter"), (std::vector<std::string>{"a:enter B"}));
    EXPECT_EQ(only("b:enter"), (std::vector<std::string>{"b:enter A"}));
}

TEST_F(EngineTest, ABodyLandingOnABoxBeginsStaysAndEnds) {
    GameObject& floor = testing_support::placedCollider(
        world, "Floor", ShapeDesc{ShapeType::Box, {}, {10, 1, 10}}, {0, -0.5f, 0}, false);
    (void)floor;
    // The floor's top lies at height 0 and the ball's centre starts at 1, so it falls half a metre
    // and comes to rest with its centre at its radius, 0.5.
    GameObject& ball = world.createObject("Ball");
    ball.transform().setPosition({0, 1, 0});
    ball.addCollider(ShapeDesc{ShapeType::Sphere, {}, {}, 0.5f});
    ball.addRigidBody();
    recorderOn(ball, "ball");
    world.addToScene(ball);
    runFrames(world, 60, 0.02);
    EXPECT_EQ(only("ball:begin"), (std::vector<std::string>{"ball:begin Floor"}));
    // 60 frames of 0.02 s are 1.2 s. More than 30 touch lines mean the contact is reported again
    // in each step while the ball lies there, and the single begin means it is not lost in
    // between.
    EXPECT_GT(only("ball:touch").size(), 30u);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    // The push upwards lifts the ball clear of the floor within the 10 frames, 0.2 s, and that
    // must give one end.
    ball.rigidBody()->setVelocity({0, 8, 0});
    runFrames(world, 10, 0.02);
    EXPECT_EQ(only("ball:end"), (std::vector<std::string>{"ball:end Floor"}));
}

TEST(SceneLoading, ABouncyBallBouncesAndAPlainOneDoesNot) {
    const std::string path = testing_support::writeTempFile("balls.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "colliders": [{"shape": "box", "size": [20, 1, 20]}]},
        {"name": "Plain", "position": [-3, 2, 0], "colliders": [{"shape": "sphere", "radius": 0.5}],
         "rigidbody": {}},
        {"name": "Bouncy", "position": [3, 2, 0],
         "colliders": [{"shape": "sphere", "radius": 0.5, "material": {"bounciness": 0.8, "friction": 0.3}}],
         "rigidbody": {}}]})");
    World world;
    world.loadSceneFileNow(path);
    GameObject* plain = world.find("Plain");
    GameObject* bouncy = world.find("Bouncy");
    // The plain ball names no material and must get the default. In the next check friction comes
    // first and bounciness second, the other way round than in the scene text.
    EXPECT_EQ(plain->collider()->material, PhysicsMaterial{}) << "friction 0.5, bounciness 0";
    EXPECT_EQ(bouncy->collider()->material, (PhysicsMaterial{0.3f, 0.8f}));
    GameObject* copy = world.instantiate(*bouncy, {6, 2, 0}, Quat(1, 0, 0, 0));
    EXPECT_EQ(copy->collider()->material, bouncy->collider()->material) << "a clone keeps the material";

    // Dropped 1.5 m: once down, how high each comes back up.
    float plainRebound = 0.0f;
    float bouncyRebound = 0.0f;
    float copyRebound = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        world.runFrame(0.02);
        // The first 31 frames, 0.62 s, are left out so that the drop from 1.5 m is not taken for a
        // rebound.
        if (frame > 30) {
            // A ball at rest has its centre at its radius, so taking off 0.5 leaves the height of
            // its lowest point above the floor.
            plainRebound = std::max(plainRebound, plain->transform().position().y - 0.5f);
            bouncyRebound = std::max(bouncyRebound, bouncy->transform().position().y - 0.5f);
            copyRebound = std::max(copyRebound, copy->transform().position().y - 0.5f);
        }
    }
    EXPECT_LT(plainRebound, 0.01f);
    // Height grows with the square of the speed: 0.8 times 0.8 times 1.5 m is 0.96 m. The limit of
    // 0.7 leaves room for what stepping the simulation loses.
    EXPECT_GT(bouncyRebound, 0.7f) << "0.8 of the speed: about 0.96 m";
    EXPECT_GT(copyRebound, 0.7f);
}

// Each scene has one fault. The message must contain the file's path and all the listed parts, so
// rewording an error in the loader can break this test even when the fault is still found.
TEST(SceneErrors, NameTheFileTheObjectTheFieldAndTheFault) {
    struct Case {
        std::string scene;
        std::vector<std::string> mentions;
    };
    // An object is named by its path from the root, as in 'A/B' for a child. The last row has no
    // object to name, because the text cannot be parsed at all.
    const std::vector<Case> cases{
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "NoSuchType"}]}]})", {"'A'", "NoSuchType"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "behaviours": [{"type": "TestRecorder",
            "fields": {"label": 3}}]}]}]})",
         {"'A/B'", "TestRecorder", "'label'", "expected a text"}},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "TestRecorder", "fields": {"partner": "Nowhere"}}]}]})",
         {"'A'", "'partner'", "no object at path 'Nowhere'"}},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "TestRecorder", "fields": {"colour": 1}}]}]})",
         {"'A'", "no field 'colour'"}},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"'A'", "'position'", "three numbers"}},
        {R"({"objects": [{"name": "A", "colliders": [{"shape": "cone"}]}]})", {"'A'", "colliders", "cone"}},
        {R"({"objects": [{"name": "A", "template": "NoSuchTemplate"}]})", {"'A'", "NoSuchTemplate"}},
        {R"({"objects": [{"name": "A", "colliders": [{"shape": "sphere", "material": {"bounciness": 2}}]}]})",
         {"'A'", "colliders", "'bounciness' must be between 0 and 1"}},
        {R"({"objects": [{"name": "A", "colliders": [{"shape": "sphere", "material": {"friction": -1}}]}]})",
         {"'A'", "colliders", "'friction' must be 0 or more"}},
        {R"({"objects": [{"name": "A", "colliders": [{"shape": "sphere", "material": {"grip": 1}}]}]})",
         {"'A'", "unknown key 'grip'"}},
        {R"({"objects": [{"name": "A", "colliders": [{"shape": "sphere", "material": 0.5}]}]})",
         {"'A'", "'material': expected"}},
        {R"({"objects": [{"name": "A", "wobble": true}]})", {"'A'", "unknown key 'wobble'"}},
        {R"({"objects": [ {"name": "A",, } ]})", {"not valid JSON"}},
    };
    for (const Case& c : cases) {
        // Every case writes to the same file name, and the folder is emptied on each call, so no
        // earlier scene can be loaded by mistake.
        const std::string path = testing_support::writeTempFile("bad.json", c.scene);
        World world;
        // The failure line is reached only when the load returns normally. An exception of another
        // type is not caught here and fails the test too.
        try {
            world.loadSceneFileNow(path);
            ADD_FAILURE() << "loaded without error: " << c.scene;
        } catch (const SceneError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            for (const auto& m : c.mentions) {
                EXPECT_NE(message.find(m), std::string::npos) << "missing " << m << " in: " << message;
            }
        }
        EXPECT_TRUE(world.roots().empty()) << "a failed load leaves nothing behind";
    }
}

TEST(SceneLoading, ResolvesReferencesTemplatesAndRandomRanges) {
    const std::string path = testing_support::writeTempFile("scene.json", R"({"objects": [
        {"name": "Target"},
        {"name": "Holder", "behaviours": [{"type": "TestRecorder",
            "fields": {"label": "held", "partner": "Target"}}]}]})");
    World world;
    world.loadSceneFileNow(path);
    GameObject* holder = world.find("Holder");
    ASSERT_NE(holder, nullptr);
    // The scene gives the partner as a path in text; after the load it must be a reference to the
    // very object that lies at that path.
    EXPECT_EQ(holder->getBehaviour<Recorder>()->partner.get(), world.find("Target"));

    // A fixed seed gives the same numbers in each run, so a failure can be repeated.
    Random random(7);
    for (int i = 0; i < 200; ++i) {
        // The whole-number range leaves its upper end out, so 0 to 3 gives 0, 1 or 2, while the
        // fractional range may reach its upper end.
        const int n = random.range(0, 3);
        EXPECT_TRUE(n >= 0 && n < 3);
        const float f = random.range(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    // A range with equal ends holds no number under that rule, and returns its lower end.
    EXPECT_EQ(random.range(5, 5), 5);
}

} // namespace

namespace {

TEST(SceneLoading, AMissingSceneIsLoggedAndTheCurrentOnePlaysOn) {
    World world;
    world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
    std::vector<std::string> errors;
    // Catches error lines only. The sink writes to a local list by reference, so the earlier sink
    // goes back before any ASSERT can leave the test.
    const LogSink previous = setLogSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) {
            errors.emplace_back(message);
        }
    });
    // The load is only requested here, and the frame after it deals with the request. The failure
    // must cost nothing: no quit, and the demo scene's Floor is still there.
    world.loadScene(42);
    world.runFrame(kFrame);
    setLogSink(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no scene has build index 42"), std::string::npos) << errors[0];
    EXPECT_FALSE(world.quitRequested());
    EXPECT_NE(world.find("Floor"), nullptr);
}

TEST(SceneLoading, ANullBuildEntryHoldsItsIndexOpenAndLoadsNothing) {
    // Builds a small assets folder of its own, so the test does not depend on the scenes the game
    // ships.
    const std::filesystem::path assets = testing_support::freshFolder("null-build-entry");
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "templates");
    // The position in this list is the build index. Each unnamed stream closes with its statement,
    // so the files are complete before the world reads them.
    std::ofstream(assets / "scenes/build.json") << R"({"scenes": ["first.json", null, "third.json"]})";
    std::ofstream(assets / "scenes/first.json") << R"({"objects": [{"name": "First"}]})";
    std::ofstream(assets / "scenes/third.json") << R"({"objects": [{"name": "Third"}]})";
    WorldOptions options;
    options.assetsDir = assets.string();
    World world(options);
    world.loadSceneNow(0);
    // The empty entry is counted too; leaving it out would give 2 and move third.json to index 1.
    EXPECT_EQ(world.sceneCount(), 3);
    std::vector<std::string> errors;
    const LogSink previous = setLogSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) {
            errors.emplace_back(message);
        }
    });
    world.loadScene(1);
    world.runFrame(kFrame);
    setLogSink(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no scene has build index 1"), std::string::npos) << errors[0];
    EXPECT_NE(world.find("First"), nullptr) << "the current scene plays on";
    // The entries after the gap keep their indices.
    world.loadScene(2);
    world.runFrame(kFrame);
    EXPECT_NE(world.find("Third"), nullptr);
    EXPECT_EQ(world.sceneIndex(), 2);
}

} // namespace

namespace {

// Destroys its own object while the events of a pair are still being handed out, as a bullet does
// that vanishes on a hit.
class SelfDestroyingOnEnter : public Behaviour {
  public:
    void onTriggerEnter(const Collision&) override { world().destroy(&object()); }
};
const BehaviourType<SelfDestroyingOnEnter> selfDestroyingType{"TestSelfDestroyingOnEnter", {}};

TEST(PhysicsEvents, BothPartiesHearOfAPairEvenWhenTheFirstDestroysItself) {
    // Whichever party's key is smaller hears first; try both orders.
    for (const bool bulletFirst : {true, false}) {
        // This test has no fixture to empty the journal, and an entry left from the first order
        // would let the second pass without being tested.
        journal.clear();
        World world;
        auto makeBullet = [&]() -> GameObject& {
            GameObject& bullet = world.createObject("Bullet");
            bullet.addCollider(ShapeDesc{ShapeType::Sphere, {}, {}, 0.2f}, true);
            bullet.addBehaviour("TestSelfDestroyingOnEnter");
            world.addToScene(bullet);
            return bullet;
        };
        auto makeTarget = [&]() -> GameObject& {
            GameObject& target = world.createObject("Target");
            target.addCollider(ShapeDesc{ShapeType::Box, {}, {1, 1, 1}}, true);
            auto& r = static_cast<Recorder&>(target.addBehaviour("TestRecorder"));
            r.label = "t";
            world.addToScene(target);
            return target;
        };
        // The two are made in opposite orders in the two rounds. Neither is given a position, so
        // they overlap from the start and the first physics step reports the pair.
        GameObject& first = bulletFirst ? makeBullet() : makeTarget();
        GameObject& second = bulletFirst ? makeTarget() : makeBullet();
        (void)first;
        (void)second;
        world.runFrame(0.02);
        // When the bullet hears first, it is already destroyed as the target's turn comes, yet the
        // target still reads its name. A destroyed object therefore has to stay readable until the
        // events of the step are delivered.
        EXPECT_NE(std::find(journal.begin(), journal.end(), "t:enter Bullet"), journal.end())
            << (bulletFirst ? "bullet made first" : "target made first");
        EXPECT_EQ(world.find("Bullet"), nullptr);
    }
}

} // namespace

namespace {

TEST(SceneLoading, AnObjectMovedJustBeforeASceneLoadIsForgottenSafely) {
    World world;
    world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
    world.find("Crate")->transform().setPosition({0, 5, 0}); // now waiting to reach physics
    // No frame runs between the move and this load, so the old Crate is replaced while its move is
    // still pending. The world has to drop that entry together with the object.
    world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
    world.runFrame(0.02); // under the sanitizers this would touch freed memory
    EXPECT_NE(world.find("Crate"), nullptr);
}

} // namespace

namespace {

TEST(Behaviours, OneAddedToALiveObjectIsMadeEnabledAndCreated) {
    journal.clear();
    World world;
    GameObject& o = world.createObject("Live");
    world.addToScene(o);
    world.runFrame(kFrame);
    auto& r = static_cast<Recorder&>(o.addBehaviour("TestRecorder"));
    r.label = "late";
    // Two frames of 1/60 s together are long enough for one physics step, so the physics line
    // appears in this frame even though the first was too short for one.
    world.runFrame(kFrame);
    // Made and enabled run inside the add call, before the label is set.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:made", "r:enabled", "late:create", "late:physics",
                                                 "late:frame", "late:late"}));
}

} // namespace

namespace {

// Reads its lifetime in the creation step, so a value set after adding or cloning but before that
// step still counts, and one set later has no effect.
class LivesFor : public Behaviour {
  public:
    float seconds = 0.5f;
    void onCreate() override { world().destroy(&object(), seconds); }
};
const BehaviourType<LivesFor> livesForType{"TestLivesFor", {field("seconds", &LivesFor::seconds)}};

class ClonesOnce : public Behaviour {
  public:
    ObjectRef original;
    ObjectRef clone;
    // Zero also means that nothing was cloned yet. This works because game time is already above 0
    // in the first frame tick; at exactly 0 the next tick would clone again.
    double clonedAt = 0.0;
    void onFrameTick() override {
        if (!clonedAt) {
            clonedAt = time().time();
            // The original must still be alive here. The clone starts with the original's 100 s,
            // which the next line replaces.
            GameObject* copy = world().instantiate(*original.get(), {}, Quat(1, 0, 0, 0));
            copy->getBehaviour<LivesFor>()->seconds = 0.5f; // before its creation step
            clone = copy->handle();
        }
    }
};
const BehaviourType<ClonesOnce> clonesOnceType{"TestClonesOnce", {}};

TEST(Behaviours, ACloneMadeInAFrameTickIsSetUpInThatFrame) {
    World world;
    GameObject& original = world.createObject("Original");
    // 100 s is far longer than the test can run, so the original never disappears. A clone that
    // kept this value would reach the loop's limit of 100 frames and fail the count.
    static_cast<LivesFor&>(original.addBehaviour("TestLivesFor")).seconds = 100.0f;
    world.addToScene(original);
    GameObject& spawner = world.createObject("Spawner");
    auto& clones = static_cast<ClonesOnce&>(spawner.addBehaviour("TestClonesOnce"));
    clones.original = original.handle();
    world.addToScene(spawner);
    world.runFrame(kFrame);
    ASSERT_TRUE(clones.clone);
    int frames = 0;
    while (clones.clone && frames < 100) {
        world.runFrame(kFrame);
        ++frames;
    }
    // The lifetime must start in the frame of the clone call: 0.5 s times 60 is 30. Were the
    // creation step put off to the following frame, the count would be 31.
    EXPECT_EQ(frames, 30) << "0.5 s of 1/60 s frames after the clone";
}

} // namespace

namespace {

// Has no hooks of its own; all that it ticks comes from Recorder. A search that looked only at the
// class itself would leave it out of the passes.
class TicksThroughItsBase : public Recorder {};
const BehaviourType<TicksThroughItsBase> derivedType{"TestTicksThroughItsBase", {}};

class NeverTicks : public Behaviour {};
const BehaviourType<NeverTicks> neverTicksType{"TestNeverTicks", {}};

TEST(Behaviours, TickPassesFindHooksInheritedFromABase) {
    // Checked while compiling: a type that overrides no tick hook must not be marked for the frame
    // and late passes.
    static_assert(!tickHooksOf<NeverTicks>().frame && !tickHooksOf<NeverTicks>().late);
    journal.clear();
    World world;
    GameObject& o = world.createObject("Derived");
    o.addBehaviour("TestTicksThroughItsBase");
    o.addBehaviour("TestNeverTicks");
    world.addToScene(o);
    // 0.02 s, so that the physics pass is covered as well. All lines carry the default label "r"
    // because none is set, and the behaviour without hooks adds none.
    world.runFrame(0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"r:made", "r:enabled", "r:create", "r:physics", "r:frame",
                                                 "r:late"}));
}

} // namespace
