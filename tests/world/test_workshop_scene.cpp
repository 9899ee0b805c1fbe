// The workshop scene as a player meets it: the story pages hand over to the
// first conversation, and one of each world piece does its work in place.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"
#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "player/PlayerController.h"

namespace {

using platform::Vec3;

const std::string kWorkshop = std::string(FISTFALL_ASSETS_DIR) + "/scenes/workshop.json";

// Runs the game binary as a separate process and returns the JSON it prints. Only standard output
// is captured. A non-zero exit is recorded as a test failure with the output attached, but the
// function still returns, so callers check is_discarded() before they read the result.
nlohmann::json runHeadless(const std::string& arguments) {
    const std::string command =
        std::string(FISTFALL_BINARY) + " --headless --scene " + kWorkshop + " " + arguments;
    // The deleter closes the pipe if anything below throws while the output is being collected.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    // fread may return less than a full buffer, so only the n bytes it reports are appended; zero
    // ends the loop.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
    // The exit status comes only from pclose, so the pipe is closed by hand. release() gives up
    // ownership first, or the deleter would close it a second time.
    const int status = pclose(pipe.release());
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value
    // instead of a throw.
    return nlohmann::json::parse(output, nullptr, false);
}

TEST(WorkshopScene, TheStoryPagesHandOverToTheWelcomeConversation) {
    const auto folder = testing_support::freshFolder("workshop-intro");
    // No input file is passed, so the passing of frames alone has to carry the story through its
    // pages and into the conversation.
    const auto dump = runHeadless("--frames 1000 --data-dir " + folder.string() +
                                  " --dump Intro,Welcome,DialogueBox/Box,DialogueBox/Box/Name");
    ASSERT_FALSE(dump.is_discarded());
    const auto& objects = dump["objects"];
    EXPECT_EQ(objects["Intro"]["active"], false);
    EXPECT_EQ(objects["Welcome"]["active"], true);
    EXPECT_EQ(objects["Welcome"]["behaviours"]["StoryTrigger"]["isTriggering"], true);
    EXPECT_EQ(objects["DialogueBox/Box"]["animator"]["IsOpen"], true);
    EXPECT_EQ(objects["DialogueBox/Box/Name"]["ui"]["text"], "Old Hanne");
}

TEST(WorkshopScene, WalkingUpToHanneFreezesThePlayerAndHidesTheButtonsForThreeSeconds) {
    const auto folder = testing_support::freshFolder("workshop-hanne");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the game starts. The intro is switched off in frame 1, and the joystick is pushed in frame 2
    // and never released. That held push is why the player walks on by itself once the freeze
    // ends.
    std::ofstream(folder / "input.json") << R"([
        {"frame": 1, "call": {"object": "Intro", "behaviour": "GameObject", "operation": "SetActive", "argument": false}},
        {"frame": 2, "joystick": [0, 50]}])";
    const std::string common = "--data-dir " + folder.string() + " --input " +
                               (folder / "input.json").string() +
                               " --dump Player,Canvas/Actions,HanneTalk,DialogueBox/Box/Name";
    // Both runs begin from the scene's start and replay the same input, and differ only in length.
    // This one ends inside the freeze, the 260-frame one after it.
    const auto frozen = runHeadless("--frames 120 " + common);
    ASSERT_FALSE(frozen.is_discarded());
    EXPECT_EQ(frozen["statics"]["PlayerController.stopMoving"], true);
    EXPECT_EQ(frozen["objects"]["Canvas/Actions"]["active"], false);
    EXPECT_EQ(frozen["objects"]["DialogueBox/Box/Name"]["ui"]["text"], "Old Hanne");
    // Index 2 is z, the axis the player walks along. The value is kept to show in the longer run
    // that the player got further.
    const float stoppedAt = frozen["objects"]["Player"]["position"][2].get<float>();
    EXPECT_GT(stoppedAt, 3.0f) << "walked into the volume in front of her";

    const auto freed = runHeadless("--frames 260 " + common);
    ASSERT_FALSE(freed.is_discarded());
    EXPECT_EQ(freed["statics"]["PlayerController.stopMoving"], false);
    EXPECT_EQ(freed["objects"]["Canvas/Actions"]["active"], true);
    EXPECT_EQ(freed["objects"]["HanneTalk"]["active"], false);
    EXPECT_GT(freed["objects"]["Player"]["position"][2].get<float>(), stoppedAt + 0.5f) << "walks on";
}

// In process, the player put straight where each piece stands.
class WorkshopTour : public ::testing::Test {
  protected:
    // Start values and the data folder are put in place before the load, so nothing in the scene
    // wakes with leftovers from another test. The intro is then hidden, because these tests begin
    // where the story pages end, and two frames let the scene settle.
    void SetUp() override {
        platform::StaticRegistry::instance().restoreStartValues();
        fistfall::PreferenceStore::setDataFolder(testing_support::freshFolder("workshop-tour").string());
        world.loadSceneFileNow(kWorkshop);
        at("Intro").setActive(false);
        frames(2);
    }
    void frames(int count) { testing_support::runFrames(world, count); }
    platform::GameObject& at(const std::string& path) const {
        platform::GameObject* object = world.findPath(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // Speed left over from falling or from an earlier stop would carry the player off the spot, so
    // it is zeroed with the move. The three frames give physics time to notice the new overlaps
    // and the pieces time to react; tests that count frames must include them.
    void teleport(Vec3 position) {
        platform::GameObject& player = at("Player");
        player.transform().setPosition(position);
        player.rigidBody()->setVelocity(Vec3(0.0f));
        frames(3);
    }
    // Down and up share one pointer id and one point, so together they make a single click on the
    // button's centre. The button must be showing by then, and the frame afterwards lets the game
    // act on the press.
    void press(const std::string& button) {
        const Vec3 centre = at(button).transform().position();
        world.pointerDown(7, {centre.x, centre.y});
        world.pointerUp(7, {centre.x, centre.y});
        frames(1);
    }
    // Compares the whole name, so a clone is counted only if it carries exactly this name.
    int countNamed(const std::string& name) const {
        int count = 0;
        for (const platform::GameObject* o : world.allObjects()) {
            count += o->name() == name ? 1 : 0;
        }
        return count;
    }

    platform::World world;
};

TEST_F(WorkshopTour, TheDoorsShareOnePromptAndSwingWithTheKey) {
    EXPECT_FALSE(at("InteractionUI").widget()->canvasEnabled);
    teleport({6, 0, 8});
    EXPECT_TRUE(at("InteractionUI").widget()->canvasEnabled);
    world.input().pressKey("e");
    // A door swings a frame after the key is seen, hence two frames.
    frames(2);
    EXPECT_TRUE(at("ShedDoor/Door_01").animator()->getBool("IsOpen"));
    // The prompt is shared but the key is not: only the door whose volume holds the player
    // answers.
    EXPECT_FALSE(at("StoreDoor/Door_01").animator()->getBool("IsOpen"));
    teleport({0, 0, 8});
    EXPECT_FALSE(at("InteractionUI").widget()->canvasEnabled);
}

TEST_F(WorkshopTour, TheLeverShowsTheUseButtonAndGoesWhenItIsPressed) {
    EXPECT_FALSE(at("Canvas/InteractButton").activeSelf());
    teleport({-6, 0, 9});
    ASSERT_TRUE(at("Canvas/InteractButton").activeSelf());
    press("Canvas/InteractButton");
    EXPECT_TRUE(fistfall::GameControl::isInteracting);
    // The flag is already up after the press, while the lever and the button go a frame later.
    frames(1);
    EXPECT_FALSE(at("Lever").activeSelf());
    EXPECT_FALSE(at("Canvas/InteractButton").activeSelf());
}

TEST_F(WorkshopTour, TheYardClosesBehindThePlayerAndTheCratesClearOnTheWay) {
    teleport({-8, 0, 11});
    EXPECT_FALSE(at("Crates").activeSelf());
    // Clearing the crates must not raise the border as well; that waits for the second volume
    // further in.
    EXPECT_FALSE(at("YardBorder").activeSelf());
    teleport({0, 0, 19});
    EXPECT_TRUE(at("YardBorder").activeSelf());
    EXPECT_FALSE(at("YardBorderTrigger").activeSelf());
}

TEST_F(WorkshopTour, TheLaneKeepsHazardsComingAndSwallowsThemAtItsEnd) {
    std::set<std::string> kinds;
    int most = 0;
    // Samples the lane once a second, at 60 frames a second, for half a minute. Both kinds must
    // turn up at some point, and the highest count seen must show hazards overlapping without
    // piling up.
    for (int second = 0; second < 30; ++second) {
        frames(60);
        int live = 0;
        for (const platform::GameObject* o : world.allObjects()) {
            if (o->name() == "LaneCrate" || o->name() == "LaneBarrel") {
                kinds.insert(o->name());
                ++live;
                EXPECT_NEAR(o->transform().position().z, 23.0f, 1e-3f);
                EXPECT_LT(o->transform().position().x, 16.6f) << "gone at the lane's end";
            }
        }
        most = std::max(most, live);
    }
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_GE(most, 2);
    EXPECT_LE(most, 12) << "clones do not pile up";
}

TEST_F(WorkshopTour, RocksFallWhileThePlayerStandsInTheRockfall) {
    EXPECT_EQ(countNamed("FallingRock"), 0);
    teleport({-12, 0, 28});
    // The three frames inside teleport are enough for the first rock.
    EXPECT_EQ(countNamed("FallingRock"), 1);
    frames(125);
    EXPECT_EQ(countNamed("FallingRock"), 2);
    // 200 frames are about 3.3 s, longer than a rock lasts, so both rocks counted above are gone
    // and any found now fell later.
    frames(200);
    EXPECT_LE(countNamed("FallingRock"), 2) << "each rock is gone after 3 s";
}

TEST_F(WorkshopTour, TheShipSailsTheBystandersHoldTheirPosesAndTheRunnersRun) {
    const Vec3 shipStart = at("Ship").transform().position();
    const Vec3 apprenticeStart = at("Apprentice").transform().position();
    // Moved directly and not through teleport, whose three extra frames would carry the ship
    // another 3 x 0.025 = 0.075 units, beyond the 0.05 tolerance below. 120 frames are 2 s, and 2
    // x 1.5 gives the 3.0 expected.
    at("Player").transform().setPosition({0, 0, -8});
    frames(120);
    EXPECT_NEAR(at("Ship").transform().position().x - shipStart.x, 3.0f, 0.05f) << "1.5 units a second";
    EXPECT_TRUE(at("Bystanders/Dancer").animator()->getBool("IsDancing"));
    EXPECT_TRUE(at("Bystanders/Fallen").animator()->getBool("IsDying"));
    EXPECT_TRUE(at("Bystanders/Hurt").animator()->getBool("IsHurting"));
    EXPECT_TRUE(at("Hanne").animator()->parameters().empty()) << "her own pose";
    const Vec3 player = at("Player").transform().position();
    // Both distances are measured to the player's final position, so the gain comes from the
    // apprentice's own steps.
    EXPECT_LT(glm::distance(at("Apprentice").transform().position(), player),
              glm::distance(apprenticeStart, player))
        << "the apprentice follows the player";

    // Switched to run to the lookout on the ramp, as a director would.
    at("Climber").behaviour("NPCFollowTarget")->setEnabled(false);
    // Enabled only after the follow behaviour is off, so that a single behaviour steers the
    // climber.
    at("Climber").behaviour("NPCMovesAToB")->setEnabled(true);
    frames(300);
    EXPECT_LE(glm::distance(at("Climber").transform().position(), at("Lookout").transform().position()),
              0.3f);
    EXPECT_FALSE(at("Climber").animator()->getBool("IsRunning"));
}

} // namespace
