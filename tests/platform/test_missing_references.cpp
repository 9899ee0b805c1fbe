// Missing references never end the game: the engine reports them and plays on.
// Also the scene check that finds them before play, and what a clone copies.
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

// Reads one reference in every callback; `reached` counts the calls that got past it.
class Reader : public Behaviour {
  public:
    int kind = 0; // 0 object, 1 transform, 2 animator of another object, 3 behaviour, 4 its own animator
    // Registered as required, so the scene check reports it when unset; at run time an unset
    // target fails only when it is read.
    ObjectRef target;
    Ref<Transform> place;
    Ref<Animator> animator;
    Ref<Reader> partner;
    int reached = 0;
    // Counted before the read, unlike reached, so the two together show that a tick started but
    // did not finish.
    int frameTicks = 0;
    int steps = 0;
    int value = 0;
    // Registered as state where value is registered as a field. The cloning test uses the pair to
    // show that both sorts are copied.
    int counter = 0;
    SequenceHandle running;

    // Every branch goes through a reference that may be missing. When it is, control does not come
    // back here: the engine ends the calling callback, so the increment after read() is skipped.
    void read() {
        switch (kind) {
        case 0:
            (void)target->name();
            break;
        case 1:
            (void)place->position();
            break;
        case 2:
            animator->setBool("Seen", true);
            break;
        case 3:
            (void)partner->reached;
            break;
        default:
            // The reference is to the reader's own object, so it is set; what can be missing is
            // the Animator on that object, which gives a different message from an unset
            // reference.
            Ref<Animator>(&object())->setTrigger("Own");
            break;
        }
    }
    void onCreate() override {
        read();
        ++reached;
    }
    void onFrameTick() override {
        ++frameTicks;
        read();
        ++reached;
    }
    void onTriggerEnter(const Collision&) override {
        read();
        ++reached;
    }
    void Poke() {
        read();
        ++reached;
    }
    // The value of steps tells how far it got: 1 after the start, 2 after the first frame, and 3
    // only if the read succeeds.
    Sequence ReadsAfterAFrame() {
        ++steps;
        co_await nextFrame();
        ++steps;
        read();
        ++steps;
    }
    // Reads before its first co_await, so a failure happens inside the startSequence call and not
    // in a later frame.
    Sequence ReadsAtOnce() {
        read();
        co_await nextFrame();
    }
    // Has no end of its own, so it keeps one place in the scheduler and adds one to counter for
    // each frame it is resumed in.
    Sequence Ticking() {
        for (;;) {
            co_await nextFrame();
            ++counter;
        }
    }
};

// Counts frames beside a failing reader on the same object.
class Neighbour : public Behaviour {
  public:
    int frames = 0;
    void onFrameTick() override { ++frames; }
};

class NeedsAnimator : public Behaviour {};

// Ties the class to the name that addBehaviour, scene files and button bindings use. The lists
// decide what outside code can reach: fields can be set from a scene, state is run-time data that
// a clone still copies, and Poke can be invoked by name.
const BehaviourType<Reader> readerType{
    "TestReader",
    {field("kind", &Reader::kind), required(field("target", &Reader::target)), field("place", &Reader::place),
     field("animator", &Reader::animator), field("partner", &Reader::partner), field("value", &Reader::value),
     state("counter", &Reader::counter), state("running", &Reader::running)},
    {operation("Poke", &Reader::Poke)}};
const BehaviourType<Neighbour> neighbourType{"TestNeighbour", {}};
// The last list names the parts the object must have; the scene check turns a missing one into
// "needs an animator".
const BehaviourType<NeedsAnimator> needsAnimatorType{"TestNeedsAnimator", {}, {}, {Part::Animator}};

// Collects what the engine logs while a test runs.
class LogCapture {
  public:
    // The sink captures this, so the object must stay put while it is installed. The two vectors
    // are declared before previous_ and are therefore already constructed when the sink goes in.
    // Any level other than Error lands in warnings.
    LogCapture()
        : previous_(setLogSink([this](LogLevel level, std::string_view message) {
              (level == LogLevel::Error ? errors : warnings).emplace_back(message);
          })) {}
    // Puts the earlier sink back, so nothing logs into a destroyed capture and captures can be
    // used one after another.
    ~LogCapture() { setLogSink(previous_); }
    // Counts the lines that contain every given word, in any order. Asking for several fragments
    // pins down the object, the behaviour and the callback without fixing the whole wording.
    int errorsMentioning(const std::vector<std::string>& words) const {
        int count = 0;
        for (const auto& line : errors) {
            bool all = true;
            for (const auto& w : words) {
                all = all && line.find(w) != std::string::npos;
            }
            count += all ? 1 : 0;
        }
        return count;
    }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

  private:
    LogSink previous_;
};

// The cast relies on "TestReader" being registered for Reader. Call this before the object is in
// play, because the creation step already reads kind.
Reader& readerOn(GameObject& object, int kind) {
    auto& r = static_cast<Reader&>(object.addBehaviour("TestReader"));
    r.kind = kind;
    return r;
}

// Each case builds a fresh world and log, so the once-only reporting of one kind cannot hide the
// report of the next.
TEST(MissingReferences, EachKindEndsOnlyItsCallbackAndIsReportedOncePerCallback) {
    struct Case {
        int kind;
        std::string mention;
    };
    const std::vector<Case> cases{
        {0, "unset"}, {1, "unset"}, {2, "unset"}, {3, "unset"}, {4, "has no Animator"}};
    for (const Case& c : cases) {
        LogCapture log;
        World world;
        GameObject& holder = world.createObject("Holder");
        // Nested under Holder so that the report must show the path "Holder/Inner" and not just
        // the object's own name.
        GameObject& inner = world.createObject("Inner", &holder);
        Reader& reader = readerOn(inner, c.kind);
        auto& neighbour = static_cast<Neighbour&>(inner.addBehaviour("TestNeighbour"));
        world.addToScene(holder);
        // Five callbacks fail in these four frames, one creation step and four frame ticks, but
        // only two lines are logged: repeats of the same callback on the same behaviour stay
        // quiet.
        runFrames(world, 4);
        EXPECT_EQ(reader.frameTicks, 4) << "kind " << c.kind << ": every frame tick still runs";
        EXPECT_EQ(reader.reached, 0) << "kind " << c.kind << ": the rest of each callback is skipped";
        EXPECT_EQ(neighbour.frames, 4) << "kind " << c.kind << ": the object's other behaviours go on";
        EXPECT_EQ(log.errorsMentioning({"Holder/Inner", "TestReader", "frame tick", c.mention}), 1)
            << "kind " << c.kind << ": once, however many frames";
        EXPECT_EQ(log.errorsMentioning({"Holder/Inner", "TestReader", "creation step"}), 1);
        EXPECT_EQ(log.errors.size(), 2u);
    }
}

TEST(MissingReferences, AReferenceWhoseObjectIsDestroyedFailsTheSameWay) {
    LogCapture log;
    World world;
    GameObject& target = world.createObject("Target");
    target.addAnimator();
    GameObject& holder = world.createObject("Holder");
    Reader& reader = readerOn(holder, 2);
    reader.animator = Ref<Animator>(&target);
    world.addToScene(target);
    world.addToScene(holder);
    runFrames(world, 2);
    // One for the creation step plus one for each of the two frames makes 3, and the count must
    // stay there once the target is gone.
    EXPECT_EQ(reader.reached, 3) << "creation and two frames read the live animator";
    world.destroy(&target);
    runFrames(world, 2);
    EXPECT_EQ(reader.reached, 3);
    // Two ticks before the destruction and two after: the failing reader is still called each
    // frame.
    EXPECT_EQ(reader.frameTicks, 4);
    EXPECT_EQ(log.errorsMentioning({"Holder", "frame tick"}), 1);
}

TEST(MissingReferences, AFailingSequenceEndsAloneAndItsStarterGoesOn) {
    LogCapture log;
    World world;
    GameObject& holder = world.createObject("Holder");
    Reader& reader = readerOn(holder, 0);
    reader.target = ObjectRef(&holder); // reads fine until the target goes
    world.addToScene(holder);
    // Runs the creation step and one tick while the target is still set, so both succeed before
    // the sequences start.
    world.runFrame(kFrame);
    reader.startSequence(reader.Ticking());
    reader.startSequence(reader.ReadsAfterAFrame());
    EXPECT_EQ(world.scheduler().count(), 2u);
    // Cleared while ReadsAfterAFrame is waiting for its frame, so that sequence started well and
    // fails on resuming. The frame ticks fail from here on too, which is why the log is searched
    // for "timed sequence" further down.
    reader.target = ObjectRef();
    // A step that fails inside the start call ends there; the caller carries on.
    reader.startSequence(reader.ReadsAtOnce());
    // Still the two from before: a sequence that fails in its first step leaves no entry behind.
    EXPECT_EQ(world.scheduler().count(), 2u);
    runFrames(world, 3);
    EXPECT_EQ(reader.steps, 2) << "the step after the missing reference never runs";
    EXPECT_EQ(world.scheduler().count(), 1u) << "only the failed sequence ended";
    EXPECT_EQ(reader.counter, 3) << "the other sequence of the same behaviour plays on";
    // Two sequences failed, ReadsAtOnce and ReadsAfterAFrame, yet there is one line, because both
    // are reported under the same "timed sequence" heading for this behaviour.
    EXPECT_EQ(log.errorsMentioning({"Holder", "TestReader", "timed sequence"}), 1);
}

TEST(MissingReferences, EventsAndButtonOperationsAreGuardedToo) {
    LogCapture log;
    World world;
    // The two colliders overlap from the start, so each reader gets a trigger enter. A's reader
    // has no place set and fails in it; B's points at A and succeeds, which shows that the guard
    // works per behaviour.
    GameObject& a =
        testing_support::placedCollider(world, "A", ShapeDesc{ShapeType::Sphere}, {0, 0, 0}, true);
    GameObject& b =
        testing_support::placedCollider(world, "B", ShapeDesc{ShapeType::Sphere}, {0.2f, 0, 0}, true);
    Reader& first = readerOn(a, 1);
    Reader& second = readerOn(b, 1);
    second.place = Ref<Transform>(&a);
    runFrames(world, 3);
    EXPECT_EQ(first.reached, 0);
    EXPECT_EQ(second.reached, 1 + 3 + 1) << "B's creation, frame ticks and trigger enter read A fine";
    EXPECT_EQ(log.errorsMentioning({"'A'", "trigger enter"}), 1);
    EXPECT_EQ(log.errorsMentioning({"'B'"}), 0);

    UiBinding poke{ObjectRef(&a), "TestReader", "Poke", Json()};
    EXPECT_TRUE(world.invoke(poke)) << "the operation exists; its fault is only logged";
    EXPECT_TRUE(world.invoke(poke));
    EXPECT_EQ(log.errorsMentioning({"'A'", "operation Poke"}), 1);
}

// Entering the scene does not run the creation step at once; invoke has to run it first, so an
// operation never meets a behaviour that was not created.
TEST(ButtonOperations, RunTheCreationStepFirstWhenItIsStillDue) {
    World world;
    GameObject& holder = world.createObject("Holder");
    Reader& reader = readerOn(holder, 0);
    reader.target = ObjectRef(&holder);
    world.addToScene(holder);
    EXPECT_EQ(reader.reached, 0) << "made, not yet created";
    ASSERT_TRUE(world.invoke(UiBinding{ObjectRef(&holder), "TestReader", "Poke", Json()}));
    // One from onCreate and one from Poke.
    EXPECT_EQ(reader.reached, 2) << "the creation step ran before the operation";
    world.runFrame(kFrame);
    // The frame adds just its tick. A repeated creation step would have made this 4.
    EXPECT_EQ(reader.reached, 3) << "and not again in the frame";
}

TEST(Cloning, CopiesRunTimeValuesButNoRunningSequence) {
    World world;
    GameObject& original = world.createObject("Original");
    Reader& reader = readerOn(original, 0);
    reader.target = ObjectRef(&original);
    reader.value = 7;
    world.addToScene(original);
    world.runFrame(kFrame);
    reader.running = reader.startSequence(reader.Ticking());
    // The sequence was started after a frame and is waiting, so nine frames resume it nine times
    // and counter becomes 9.
    runFrames(world, 9);
    ASSERT_EQ(reader.counter, 9);
    // Taken while the original's sequence is running, so the comparison after cloning would show
    // an extra one started for the copy.
    const std::size_t sequences = world.scheduler().count();

    GameObject* copy = world.instantiate(original);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->getBehaviour<Reader>();
    EXPECT_EQ(copied->value, 7) << "authored";
    EXPECT_EQ(copied->counter, 9) << "run-time";
    // The original pointed at itself, which lies inside the cloned tree, so the copy must point at
    // itself and not back at the original.
    EXPECT_EQ(copied->target.get(), copy) << "a reference into the tree follows the copy";
    EXPECT_FALSE(copied->running) << "a running sequence is not copied";
    EXPECT_EQ(world.scheduler().count(), sequences);
}

// A small assets folder of its own: templates and scenes written by the test.
class SceneCheck : public ::testing::Test {
  protected:
    // Each test gets a newly made folder with the same files, so no test depends on what another
    // wrote.
    void SetUp() override {
        assets = testing_support::freshFolder("scene-check");
        std::filesystem::create_directories(assets / "templates");
        std::filesystem::create_directories(assets / "scenes");
        // Cloned at run time by the scene's reader: must be complete by itself.
        write("templates/Shot.json", R"({"name": "Shot", "behaviours": [{"type": "TestReader"}]})");
        // Only placed: the placements set what it leaves open.
        write("templates/Placed.json", R"({"name": "Placed", "behaviours": [{"type": "TestReader"}]})");
        // The order here gives the scene numbers: 0 is bad.json and 1 is good.json, for
        // checkScene("0") as well as loadSceneNow(0).
        write("scenes/build.json", R"({"scenes": ["bad.json", "good.json"]})");
        // Holds exactly three faults: "Open" leaves the required target unset, "Loose" lacks an
        // animator, and the Shot template that "Spawner" refers to has an unset target of its own.
        // "Set" uses the same template as "Open" but fills the target in its placement.
        write("scenes/bad.json", R"({"objects": [
            {"name": "Here"},
            {"name": "Set", "template": "Placed", "fields": {"TestReader": {"target": "Here"}}},
            {"name": "Open", "template": "Placed"},
            {"name": "Loose", "behaviours": [{"type": "TestNeedsAnimator"}]},
            {"name": "Spawner", "behaviours": [{"type": "TestShooter", "fields": {"shot": "Shot"}}]}]})");
        // The same behaviours with nothing left out: the object has an animator, and its reader
        // targets the object itself.
        write("scenes/good.json", R"({"objects": [
            {"name": "Here", "animator": {}, "behaviours": [{"type": "TestNeedsAnimator"},
                {"type": "TestReader", "fields": {"target": "Here"}}]}]})");
    }
    // The stream is a temporary, so it is closed by the end of the statement and the file is
    // complete before a world reads it. Both subfolders must exist already.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(assets / name, std::ios::binary) << text;
    }
    // The strict flag decides whether faults become warnings or make the load fail.
    WorldOptions options(bool strict) const {
        WorldOptions o;
        o.assetsDir = assets.string();
        o.strictScenes = strict;
        return o;
    }
    std::filesystem::path assets;
};

// Never clones anything; its field alone is enough for the check to follow the reference into
// Shot.json.
class Shooter : public Behaviour {
  public:
    TemplateRef shot;
};
const BehaviourType<Shooter> shooterType{"TestShooter", {field("shot", &Shooter::shot)}};

TEST_F(SceneCheck, ListsEveryUnsetRequiredReferenceAndMissingPart) {
    World world(options(false));
    const std::vector<SceneFault> faults = world.checkScene("0");
    std::vector<std::string> lines;
    for (const auto& f : faults) {
        EXPECT_FALSE(f.loadError) << f.text;
        lines.push_back(f.text);
    }
    // Counts the fault lines that contain all the words, so an expected 1 also catches a fault
    // listed twice.
    auto has = [&](const std::vector<std::string>& words) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return std::all_of(words.begin(), words.end(),
                               [&](const std::string& w) { return line.find(w) != std::string::npos; });
        });
    };
    // The placement "Set" gives its reader a target; "Open" does not.
    EXPECT_EQ(has({"bad.json", "'Open'", "TestReader", "'target'", "required reference is unset"}), 1);
    EXPECT_EQ(has({"'Set'"}), 0);
    EXPECT_EQ(has({"bad.json", "'Loose'", "TestNeedsAnimator", "needs an animator"}), 1);
    EXPECT_EQ(has({"Shot.json", "'Shot'", "TestReader", "'target'"}), 1) << "a template cloned at run time";
    EXPECT_EQ(has({"Placed.json"}), 0) << "a placed template is judged by its placements";
    // The three matches above must be all there is; an extra fault of a sort not asked about would
    // show here.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(world.roots().empty()) << "checking brings nothing into play";
    EXPECT_TRUE(world.checkScene("1").empty());
}

TEST_F(SceneCheck, WarnsWhenPlayingAndFailsTheLoadWhenStrict) {
    {
        // Declared before the world so that it is destroyed after it, and the sink is still in
        // place while the world is torn down.
        LogCapture log;
        World world(options(false));
        world.loadSceneNow(0);
        EXPECT_FALSE(world.roots().empty()) << "a lenient load plays on";
        EXPECT_EQ(log.warnings.size(), 3u);
        runFrames(world, 2); // and never crashes on what it warned of
    }
    World strict(options(true));
    try {
        strict.loadSceneNow(0);
        ADD_FAILURE() << "a strict load fails";
    } catch (const SceneError& e) {
        // One exception has to carry all the faults, so that an author can mend them together
        // instead of one per attempt.
        const std::string message = e.what();
        EXPECT_NE(message.find("'Open'"), std::string::npos) << message;
        EXPECT_NE(message.find("'Loose'"), std::string::npos) << message;
        EXPECT_NE(message.find("Shot.json"), std::string::npos) << message;
    }
    // A refused load must leave nothing behind, and the same world must then accept the next
    // scene.
    EXPECT_TRUE(strict.roots().empty());
    strict.loadSceneNow(1);
    EXPECT_EQ(strict.roots().size(), 1u) << "a sound scene loads strictly";
}

} // namespace
