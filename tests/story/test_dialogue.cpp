// The dialogue box and the volumes that start conversations: lines typed a
// character a frame, the 5 s advance, replacing a conversation, and the three
// trigger volumes with the player and with strangers.
#include <gtest/gtest.h>

#include <string>

#include "../platform/TestSupport.h"
#include "platform/Utf8.h"
#include "player/PlayerController.h"
#include "story/DialogueManager.h"
#include "story/DialogueTrigger.h"
#include "story/HideControlOverTime.h"
#include "story/SetDialogueOnTrigger.h"
#include "story/StoryTrigger.h"

namespace {

using fistfall::DialogueManager;
using fistfall::DialogueTrigger;
using fistfall::PlayerController;
using platform::Vec3;

// Drives the dialogue box and its trigger volumes in a loaded scene and reads back the name, the
// sentence and the open flag. Conversations start either directly through talk(), which needs no
// frame, or by moving an object into a volume with place(), which runs one. After that frames()
// moves time on: typing adds a character per frame, while the advance counts 250 frames of 0.02 s.
// Many expected texts are therefore frame counts in disguise, and an extra frame anywhere shifts
// them.
class DialogueTest : public ::testing::Test {
  protected:
    static constexpr double kStep = 0.02;   // one physics step a frame
    static constexpr int kLineFrames = 250; // 5 s

    // Static values such as stopMoving outlive a world, so they are restored before the scene
    // loads. The single frame lets the scene settle before the manager is fetched. A failed ASSERT
    // here keeps the test body from running with a null manager.
    void SetUp() override {
        platform::StaticRegistry::instance().restoreStartValues();
        world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/story/dialogue.json");
        frames(1);
        manager = at("Canvas/DialogueBox").getBehaviour<DialogueManager>();
        ASSERT_NE(manager, nullptr);
    }
    void frames(int count) { testing_support::runFrames(world, count, kStep); }
    platform::GameObject& at(const std::string& path) const {
        platform::GameObject* object = world.findPath(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    DialogueTrigger& trigger(const std::string& path) const {
        return *at(path).getBehaviour<DialogueTrigger>();
    }
    void talk(const std::string& path) { trigger(path).TriggerDialogue(); }
    std::string name() const { return at("Canvas/DialogueBox/Name").widget()->text; }
    std::string sentence() const { return at("Canvas/DialogueBox/Sentence").widget()->text; }
    // Being open is an animator flag, not the object's active state: a closed box stays active and
    // keeps its texts.
    bool isOpen() const { return at("Canvas/DialogueBox").animator()->getBool("IsOpen"); }
    // Puts an object somewhere and lets one physics step see it there.
    void place(const std::string& path, Vec3 position) {
        at(path).transform().setPosition(position);
        frames(1);
    }

    platform::World world;
    // The world owns the manager. Loading the scene again replaces it, which is why SetUp fetches
    // it anew.
    DialogueManager* manager = nullptr;
};

TEST_F(DialogueTest, ThreeLinesEachNamedAtOnceTypedFromEmptyAndAdvancingEveryFiveSeconds) {
    EXPECT_FALSE(isOpen());
    talk("Greeting");
    EXPECT_TRUE(isOpen());
    const char* names[] = {"Mara", "Tomas", "Mara"};
    const std::string sentences[] = {"Stay close.", "Where are we going?", "Down to the docks."};
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(name(), names[line]);
        EXPECT_EQ(sentence(), sentences[line].substr(0, 1)) << "first character in the starting tick";
        for (std::size_t typed = 2; typed <= sentences[line].size(); ++typed) {
            frames(1);
            EXPECT_EQ(sentence(), sentences[line].substr(0, typed));
        }
        // For "Stay close.", 11 characters, the loop above used 10 frames, so 250 - 1 - 10 = 239
        // remain. That stops one frame short of the advance, and the last frame of the loop body
        // triggers it.
        frames(kLineFrames - 1 - static_cast<int>(sentences[line].size() - 1));
        EXPECT_EQ(sentence(), sentences[line]) << "the line stands until its 5 s are over";
        EXPECT_TRUE(isOpen());
        frames(1);
    }
    EXPECT_FALSE(isOpen()) << "closed 15 s after the start";
    EXPECT_EQ(name(), "Mara") << "the texts keep their last contents";
    EXPECT_EQ(sentence(), "Down to the docks.");
    EXPECT_TRUE(manager->sentences.empty());
}

TEST_F(DialogueTest, PausingHoldsTheAdvanceButTypingGoesOn) {
    talk("Greeting");
    world.time().setTimeScale(0.0f);
    // 500 frames would be enough for two advances if the wait ignored the time scale. Typing goes
    // by frames, so the sentence is complete all the same.
    frames(kLineFrames * 2);
    EXPECT_EQ(name(), "Mara");
    EXPECT_EQ(sentence(), "Stay close.");
    world.time().setTimeScale(1.0f);
    // The pause began right after the start, so the full 250 frames are still owed.
    frames(kLineFrames);
    EXPECT_EQ(name(), "Tomas");
}

TEST_F(DialogueTest, ASecondConversationReplacesTheFirstAndItsAdvanceNeverFires) {
    talk("Greeting");
    frames(3);
    // One character at the start and three frames give four.
    EXPECT_EQ(sentence(), "Stay");
    frames(100);
    talk("Warning");
    EXPECT_EQ(name(), "Ilse");
    EXPECT_EQ(sentence(), "R") << "the old sentence is cleared";
    // 3 + 100 frames have gone by, so 147 more reach frame 250 of the first conversation. A
    // leftover advance would now show the second line of the new one too early.
    frames(kLineFrames - 103); // where the first conversation's advance was due
    EXPECT_EQ(name(), "Ilse");
    EXPECT_EQ(sentence(), "Run!");
    // 147 + 103 = 250 frames since the second conversation began.
    frames(103);
    EXPECT_EQ(sentence(), "N") << "the new conversation's own 5 s";
    frames(kLineFrames);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(name(), "Ilse") << "no line of the first conversation ever came back";
}

TEST_F(DialogueTest, ALineTooLongForFiveSecondsIsCutAndTheLastIsTypedToItsEndBehindTheClosedBox) {
    const std::string longLine(300, 'a');
    // The final "b" tells the second line from the first, as both are otherwise the same letter.
    trigger("Warning").dialogue = {{"Ilse", "Ilse"}, {longLine, longLine + "b"}};
    talk("Warning");
    frames(kLineFrames - 1);
    // 249 frames after the first character make 250 of the 300; the next frame brings the advance
    // instead of more typing.
    EXPECT_EQ(sentence().size(), static_cast<std::size_t>(kLineFrames));
    frames(1);
    EXPECT_EQ(sentence(), "a") << "replaced before it was complete";
    frames(kLineFrames);
    EXPECT_FALSE(isOpen());
    EXPECT_LT(sentence().size(), longLine.size() + 1);
    // The second line has 301 characters and needs 300 frames after its first. 250 + 60 = 310
    // covers that, and typing must go on although the box is closed.
    frames(60);
    EXPECT_EQ(sentence(), longLine + "b");
}

TEST_F(DialogueTest, ARecordWithoutSentencesOpensAndClosesInOneTickAndLeavesTheTexts) {
    talk("Silence");
    EXPECT_FALSE(isOpen());
    // The raw parameter is read as well, to show that the flag exists and is really 0.
    EXPECT_EQ(at("Canvas/DialogueBox").animator()->find("IsOpen")->value, 0.0f);
    EXPECT_EQ(name(), "before");
    EXPECT_EQ(sentence(), "before");
}

TEST_F(DialogueTest, ALineWithoutASpeakerShowsNoName) {
    talk("Shortfall");
    EXPECT_EQ(name(), "Mara");
    frames(kLineFrames);
    // The second sentence has no matching name, so the name is cleared instead of keeping the
    // previous speaker.
    EXPECT_EQ(name(), "");
    EXPECT_EQ(sentence(), "T");
}

TEST_F(DialogueTest, TheAdvanceButtonShowsTheNextLineAtOnce) {
    talk("Greeting");
    frames(5);
    manager->DisplayNextSentence();
    EXPECT_EQ(name(), "Tomas");
    EXPECT_EQ(sentence(), "W");
    // The first line's own advance was due 245 frames after the press. Still seeing Tomas at 249
    // shows that the press cancelled it.
    frames(kLineFrames - 1);
    EXPECT_EQ(name(), "Tomas") << "the advance counts from the button press";
    frames(1);
    EXPECT_EQ(name(), "Mara");
}

TEST_F(DialogueTest, TypingStepsWholeCharactersOfAnyAlphabet) {
    // The characters take from one to four bytes in UTF-8, so typing by bytes would show broken
    // text along the way.
    const std::string line = "Ça déjà vu, señor — Ωμέγα, 東京 🐟!";
    trigger("Warning").dialogue = {{"Zoë"}, {line}};
    talk("Warning");
    EXPECT_EQ(name(), "Zoë");
    const std::size_t characters = platform::utf8::length(line);
    EXPECT_EQ(characters, 32u);
    for (std::size_t typed = 1; typed <= characters; ++typed) {
        EXPECT_EQ(sentence(), platform::utf8::prefix(line, typed)) << typed;
        EXPECT_EQ(platform::utf8::length(sentence()), typed) << "one whole character a frame";
        // The frame comes after the checks because the first character is already there. The last
        // pass runs one frame beyond the end, which must change nothing.
        frames(1);
    }
    EXPECT_EQ(sentence(), line);
}

TEST_F(DialogueTest, SetDialogueOnTriggerStartsOnceForThePlayerAndNeverForStrangers) {
    // The stranger goes first, while the volume is still unused; after the player's entry it would
    // be inactive and prove nothing.
    place("Stranger", {10, 0, 0});
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(at("OnceVolume").activeSelf());
    place("Player", {10, 0, 0});
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(name(), "Ilse");
    EXPECT_FALSE(at("OnceVolume").activeSelf()) << "used up at the first entry";
}

TEST_F(DialogueTest, StoryTriggerEnteredTwiceStartsItsConversationOnce) {
    place("Stranger", {20, 0, 0});
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(at("StoryVolume").getBehaviour<fistfall::StoryTrigger>()->isTriggering);
    place("Player", {20, 0, 0});
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(sentence(), "T");
    place("Player", {0, 0, -50});
    frames(10);
    place("Player", {20, 0, 0});
    EXPECT_TRUE(at("StoryVolume").activeSelf());
    EXPECT_TRUE(at("StoryVolume").getBehaviour<fistfall::StoryTrigger>()->isTriggering);
    // The entry showed "T", and 10 frames plus two moves of one frame each add 12 more, giving 13
    // characters. A restart would show "T" again.
    EXPECT_EQ(sentence(), "This is the o") << "not restarted by the second entry";
    frames(10);
    EXPECT_EQ(sentence(), "This is the old market.");
}

TEST_F(DialogueTest, HideControlOverTimeFreezesAndHidesForItsWaitThenIsUsedUp) {
    struct Case {
        float waitTime;
        int frozenFrames; // frames after the entry frame before both come back
    };
    // A wait of 0 still lasts one frame, and 1.5 s / 0.02 s = 75 frames.
    for (const Case c : {Case{0.0f, 1}, Case{1.5f, 75}}) {
        SCOPED_TRACE("waitTime " + std::to_string(c.waitTime));
        // Calling SetUp again gives the second case a fresh scene, since the first one uses up the
        // volume.
        SetUp();
        at("FreezeVolume").getBehaviour<fistfall::HideControlOverTime>()->waitTime = c.waitTime;
        place("Stranger", {30, 0, 0});
        EXPECT_TRUE(at("Canvas/Actions").activeSelf()) << "strangers start nothing";
        EXPECT_FALSE(PlayerController::stopMoving);
        place("Player", {30, 0, 0});
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(name(), "Mara");
        // The state is checked before each step, so the loop covers the entry frame up to the last
        // frozen one, and its final step ends the wait.
        for (int frame = 0; frame < c.frozenFrames; ++frame) {
            EXPECT_TRUE(PlayerController::stopMoving) << frame;
            EXPECT_FALSE(at("Canvas/Actions").activeSelf()) << frame;
            frames(1);
        }
        EXPECT_FALSE(PlayerController::stopMoving);
        EXPECT_TRUE(at("Canvas/Actions").activeSelf());
        EXPECT_FALSE(at("FreezeVolume").activeSelf());
    }
}

TEST_F(DialogueTest, WithoutAnActiveBoxOrATriggerOnItsTargetNothingStartsAndNothingBreaks) {
    at("Canvas/DialogueBox").setActive(false);
    talk("Greeting");
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(manager->sentences.empty());
    // With the box active again, the target without a conversation is the one reason left for
    // nothing to start.
    at("Canvas/DialogueBox").setActive(true);
    at("OnceVolume").getBehaviour<fistfall::SetDialogueOnTrigger>()->dialogue =
        platform::ObjectRef(&at("Stranger"));
    place("Player", {10, 0, 0});
    EXPECT_FALSE(isOpen()) << "its target carries no conversation";
    EXPECT_FALSE(at("OnceVolume").activeSelf()) << "the volume is used up all the same";
}

} // namespace
