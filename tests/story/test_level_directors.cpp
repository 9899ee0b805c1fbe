// The directors of levels 1 and 2 on their own scenes: the steps at each kill value,
// the talks, the freeze of level 2's opening, and the writes of a win.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "player/PlayerController.h"
#include "story/DialogueManager.h"
#include "story/Level1Script.h"
#include "story/Level2Script.h"

namespace {

using fistfall::GameControl;
using fistfall::Level1Script;
using fistfall::Level2Script;
using fistfall::PlayerController;
using testing_support::runFrames;

class LevelTest : public testing_support::SceneTest {
  protected:
    void start(int buildIndex) {
        freshStart("level" + std::to_string(buildIndex));
        loadTestScene(buildIndex);
        box = world().findPath("DialogueBox/Box");
        ASSERT_NE(box, nullptr);
    }
    platform::World& world() { return currentWorld(); }
    // Past the opening, and in level 1 past the first kill's talk, which opens the way on.
    void startPastTheOpening(int level) {
        start(level);
        runFrames(world(), 160);
        if (level == 1) {
            kill(1);
            talk();
        }
    }
    bool shown(const std::string& path) {
        platform::GameObject* o = world().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeSelf();
    }
    // Deaths as the enemies count them, all in the frame that follows.
    void kill(int deaths) {
        for (int i = 0; i < deaths; ++i) {
            fistfall::countKill(fistfall::KillKind::OrdinaryLevel5);
        }
        world().runFrame(testing_support::kFrame);
    }
    // The interaction button's call, then the frame that sees the pulse.
    void interact() {
        world().findPath("GameControl")->getBehaviour<GameControl>()->Interact();
        world().runFrame(testing_support::kFrame);
    }
    // A whole talk: the interaction and its 0.3 s pulse, over.
    void talk() {
        interact();
        runFrames(world(), 20);
        ASSERT_FALSE(GameControl::isInteracting);
    }
    bool boxOpen() const { return box->animator()->getBool("IsOpen"); }
    std::string speaker() const { return box->getBehaviour<fistfall::DialogueManager>()->nameText->text; }
    // Clicks through the conversation on show until the box slides away.
    void closeBox() {
        auto* manager = box->getBehaviour<fistfall::DialogueManager>();
        for (int i = 0; i < 10 && boxOpen(); ++i) {
            manager->DisplayNextSentence();
            world().runFrame(testing_support::kFrame);
        }
        ASSERT_FALSE(boxOpen());
    }
    std::string saveFile() const {
        std::ifstream in(dataFolder() / "Tallybook.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    platform::GameObject* box = nullptr;
};

TEST_F(LevelTest, Level1ShowsThePlayerAfterTheWaitAndOpensWithAConversation) {
    start(1);
    // Set after loading and before the first frame, so the checks below show that the level itself
    // takes the pistol away.
    GameControl::isPistol = true;
    world().runFrame(testing_support::kFrame);
    EXPECT_TRUE(GameControl::isUnarmed);
    EXPECT_FALSE(GameControl::isPistol);
    runFrames(world(), 49);
    EXPECT_FALSE(shown("Player")) << "still inside the authored wait";
    EXPECT_FALSE(boxOpen());
    // The player is hidden after 50 frames and shown after 70, so the wait ends between about 0.83
    // s and 1.17 s. The other level 1 tests run 70 frames first for this reason.
    runFrames(world(), 20);
    EXPECT_TRUE(shown("Player"));
    EXPECT_TRUE(boxOpen());
    EXPECT_EQ(speaker(), "You");
}

TEST_F(LevelTest, Level1FirstKillShowsTheFirstTalkWhichOpensTheFirstBorder) {
    start(1);
    runFrames(world(), 70);
    closeBox();
    EXPECT_FALSE(shown("MaraTalk"));
    kill(1);
    EXPECT_TRUE(shown("MaraTalk"));
    EXPECT_TRUE(shown("FishMarket/ExitBorder")) << "not before the talk";
    EXPECT_TRUE(shown("Mara/Exclamation"));
    // A second without an interaction separates the two conditions: the kill shows the talk zone,
    // and the interaction starts the conversation.
    runFrames(world(), 60);
    EXPECT_FALSE(boxOpen()) << "the kill alone starts no conversation";

    interact();
    EXPECT_FALSE(shown("FishMarket/ExitBorder"));
    EXPECT_FALSE(shown("Mara/Exclamation"));
    EXPECT_FALSE(shown("MaraTalk")) << "the zone is used up";
    EXPECT_TRUE(boxOpen());
    EXPECT_EQ(speaker(), "Mara");
    EXPECT_EQ(world().findPath("Director")->getBehaviour<Level1Script>()->phase, 1);
}

TEST_F(LevelTest, Level1KillsSixAndEightPlayTheirConversationsOnceEach) {
    struct Case {
        int value;
        const char* border;
        const char* speaker;
    };
    for (const Case& c : {Case{6, "Stalls/ExitBorder", "Mara"}, Case{8, "Smokehouse/ExitBorder", "You"}}) {
        SCOPED_TRACE(c.value);
        start(1);
        runFrames(world(), 70);
        closeBox();
        kill(1);
        talk();
        closeBox();
        // Stops one short of the value: for 6, one kill and then four make 5. For 8, the six kills
        // reach 7 and pass 6 on the way, so that conversation is already open and the speaker's
        // name is what tells the two apart.
        kill(c.value - 2);
        EXPECT_TRUE(shown(c.border)) << "one kill short";
        kill(1);
        EXPECT_FALSE(shown(c.border));
        EXPECT_TRUE(boxOpen());
        EXPECT_EQ(speaker(), c.speaker);
        closeBox();
        runFrames(world(), 300); // the counter stays at the value
        EXPECT_FALSE(boxOpen()) << "played again while the counter stood at " << c.value;
    }
}

// Two or more deaths in one frame: every value the counter jumped past runs its
// steps once, in order, in that frame.
TEST_F(LevelTest, Level1ACountThatJumpsPastAValueStillRunsItsSteps) {
    struct Case {
        int from;
        int deaths;
        std::vector<const char*> opened;
        const char* lastSentence; // the conversation on show: the last one started
    };
    // From 5, two deaths reach 7 and pass only 6, while four reach 9 and pass both 6 and 8,
    // leaving the later conversation on show. From 7, three reach 10, past 8 but short of the last
    // value, 11.
    const std::vector<Case> cases{
        {5, 2, {"Stalls/ExitBorder"}, "The stalls are free!"},
        {5, 4, {"Stalls/ExitBorder", "Smokehouse/ExitBorder"}, "That is the smokehouse."},
        {7, 3, {"Smokehouse/ExitBorder"}, "That is the smokehouse."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.deaths));
        start(1);
        runFrames(world(), 70);
        closeBox();
        kill(1);
        talk();
        closeBox();
        kill(c.from - 1);
        // Reaching 7 passes 6 and opens its conversation, which has to go before the jump under
        // test. Reaching 5 opens nothing, and the call does nothing.
        closeBox();
        kill(c.deaths);
        for (const char* border : c.opened) {
            EXPECT_FALSE(shown(border)) << border;
        }
        auto* manager = box->getBehaviour<fistfall::DialogueManager>();
        runFrames(world(), 120); // typed out
        // rfind with position 0 matches only at the start of the text, so this is a prefix test.
        EXPECT_EQ(manager->dialogueText->text.rfind(c.lastSentence, 0), 0u) << manager->dialogueText->text;
        closeBox();
        runFrames(world(), 120);
        EXPECT_FALSE(boxOpen()) << "each passed step ran once";
    }

    // Past the first value before the first talk: the talk zone still shows.
    start(1);
    runFrames(world(), 70);
    // The count goes from 0 to 2 within one frame, so the director never sees it equal to 1.
    kill(2);
    EXPECT_TRUE(shown("MaraTalk"));
}

TEST_F(LevelTest, Level1WinsAtElevenWhenThePlayerTalksAndHasFlushedTheSave) {
    start(1);
    runFrames(world(), 70);
    kill(1);
    talk();
    // One and ten make 11, passing 6 and 8 in the same frame.
    kill(10);
    EXPECT_TRUE(shown("TomasTalk"));
    runFrames(world(), 30);
    EXPECT_FALSE(shown("WinMenu")) << "nothing is won before the talk";
    EXPECT_FALSE(GameControl::isLevel1Clear);
    EXPECT_EQ(saveFile().find("level1clear"), std::string::npos);

    interact();
    EXPECT_TRUE(shown("WinMenu"));
    EXPECT_FALSE(shown("Tomas/Exclamation"));
    EXPECT_TRUE(GameControl::isLevel1Clear);
    EXPECT_EQ(speaker(), "Tomas");
    // Read right after the frame of the interaction, so the win must have flushed by then. Each
    // entry is matched as key, value and type together.
    const std::string saved = saveFile();
    EXPECT_NE(saved.find("level1clear : True : System.Boolean"), std::string::npos) << saved;
    EXPECT_NE(saved.find("killcount : 11 : System.Int32"), std::string::npos) << saved;
}

// Deaths in one frame that carry the counter past the last value: the level still
// ends, on a talk in a later frame than the one that passed it.
TEST_F(LevelTest, ACountCarriedPastTheLastValueStillEndsLevelsOneAndTwo) {
    struct Case {
        int level;
        int deathsBefore, deaths; // the last two: before, then in one frame past the last value
        const char* talkZone;     // shown by the director, or null where the scene holds it
        const char* winKey;
    };
    const std::vector<Case> cases{
        {1, 9, 3, "TomasTalk", "level1clear : True"},
        {2, 25, 4, nullptr, "level2clear : True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        startPastTheOpening(c.level);
        kill(c.deathsBefore);
        kill(c.deaths);
        if (c.talkZone) {
            EXPECT_TRUE(shown(c.talkZone));
        }
        runFrames(world(), 30);
        EXPECT_FALSE(shown("WinMenu")) << "nothing is won before the talk";
        interact();
        EXPECT_TRUE(shown("WinMenu"));
        EXPECT_NE(saveFile().find(c.winKey), std::string::npos) << saveFile();
    }
}

TEST_F(LevelTest, Level2FreezesThePlayerForTwoSecondsAndHandsOverThePistol) {
    start(2);
    platform::GameObject* player = world().findPath("Player");
    platform::GameObject* knob = world().findPath("Canvas/Joystick");
    runFrames(world(), 2);
    const platform::Vec3 rest = knob->transform().position();
    // The pointer goes down on the knob, is dragged 50 to the right and is never released. The
    // stick therefore stays pushed throughout, and the later walk needs no new input.
    world().pointerDown(1, {rest.x, rest.y});
    world().pointerDrag(1, {rest.x + 50, rest.y});
    runFrames(world(), 31); // 0.5 s and a frame
    EXPECT_TRUE(PlayerController::stopMoving);
    EXPECT_TRUE(GameControl::isPistol);
    EXPECT_FALSE(GameControl::isUnarmed);
    EXPECT_TRUE(boxOpen());
    runFrames(world(), 15); // the walk before the freeze has run out
    const float frozenAt = player->transform().position().x;
    // This makes 143 frames since the start, about 2.4 s. A freeze that begins near 0.5 s ends
    // near 2.5 s, and the next 20 frames carry the test past that.
    runFrames(world(), 95); // still inside the 2 s
    EXPECT_TRUE(PlayerController::stopMoving);
    EXPECT_NEAR(player->transform().position().x, frozenAt, 0.01f) << "held still with the stick pushed";
    runFrames(world(), 20);
    EXPECT_FALSE(PlayerController::stopMoving);
    EXPECT_TRUE(GameControl::isPistol);
    EXPECT_FALSE(GameControl::isUnarmed);
    runFrames(world(), 30);
    EXPECT_GT(player->transform().position().x, frozenAt + 0.3f) << "walks once freed";
}

TEST_F(LevelTest, Level2ShowsTheFistsButtonAtTheSecondKillAndOpensItsBorders) {
    start(2);
    // About 2.7 s, enough to outlast the opening and its freeze.
    runFrames(world(), 160);
    closeBox();
    kill(1);
    EXPECT_FALSE(shown("Canvas/UnarmedButton"));
    kill(1);
    EXPECT_TRUE(shown("Canvas/UnarmedButton"));
    EXPECT_EQ(speaker(), "Pim");
    const std::vector<std::pair<int, const char*>> borders{{8, "RopeWalk/ExitBorder"},
                                                           {13, "Sheds/ExitBorder"},
                                                           {19, "Warehouse/ExitBorder"},
                                                           {27, "LoadingYard/ExitBorder"}};
    int count = 2;
    for (const auto& [value, border] : borders) {
        // Brings the count to one below the value: from 2, five kills make 7, and the next one
        // makes 8. From 8, four make 12, and the next makes 13.
        kill(value - 1 - count);
        EXPECT_TRUE(shown(border)) << "at " << value - 1;
        kill(1);
        EXPECT_FALSE(shown(border)) << "at " << value;
        count = value;
    }
    EXPECT_FALSE(shown("Canvas/PistolButton")) << "the weapon button goes at the last value";
    EXPECT_FALSE(shown("WinMenu"));
}

TEST_F(LevelTest, Level2WinsOnTheTalkAfterTheLastKillAndWritesTheWinOnceDuringThePulse) {
    start(2);
    runFrames(world(), 160);
    kill(27);
    EXPECT_FALSE(shown("WinMenu"));
    interact();
    EXPECT_TRUE(shown("WinMenu"));
    EXPECT_FALSE(shown("Tomas/Exclamation"));
    EXPECT_TRUE(GameControl::isLevel2Clear);
    std::string saved = saveFile();
    EXPECT_NE(saved.find("level2clear : True : System.Boolean"), std::string::npos) << saved;
    EXPECT_NE(saved.find("killcount : 27 : System.Int32"), std::string::npos) << saved;
    // During the pulse the closing steps run again, but the win stands as written.
    fistfall::countKill(fistfall::KillKind::Ordinary); // a global count the level does not see as its own
    Level2Script::level2KillCount = 27;
    world().runFrame(testing_support::kFrame);
    ASSERT_TRUE(GameControl::isInteracting);
    saved = saveFile();
    EXPECT_NE(saved.find("killcount : 27 : System.Int32"), std::string::npos) << saved;
    EXPECT_EQ(speaker(), "Tomas");
}

// The store's writes during a won level's interaction pulse, counted as the save
// files it creates: one per win, however many ticks the pulse lasts.
TEST_F(LevelTest, AWinIsWrittenOnceInTheWholeInteractionPulse) {
    struct Case {
        int level;
        int deaths; // the last value, after the first talk where the level has one
    };
    const Case cases[] = {{1, 10}, {2, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        startPastTheOpening(c.level);
        kill(c.deaths);
        int saves = 0;
        fistfall::PreferenceStore::SystemCalls counting;
        counting.open = [&saves](const char* path, int flags, unsigned mode) {
            saves += (flags & O_CREAT) != 0 ? 1 : 0;
            return ::open(path, flags, static_cast<mode_t>(mode));
        };
        const auto previous = fistfall::PreferenceStore::setSystemCalls(counting);
        interact();
        runFrames(world(), 40); // the 0.3 s pulse and past it
        fistfall::PreferenceStore::setSystemCalls(previous);
        EXPECT_TRUE(shown("WinMenu"));
        EXPECT_EQ(saves, 1);
        EXPECT_NE(saveFile().find("level" + std::to_string(c.level) + "clear : True"), std::string::npos);
    }
}

} // namespace
