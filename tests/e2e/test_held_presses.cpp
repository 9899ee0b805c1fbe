// The window's controls as a thumb plays them: a press made a moment before the
// player can take it comes out when they can; the runner's presses stay exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "app/Controls.h"
#include "app/HeldPresses.h"
#include "app/Runner.h"
#include "core/GameControl.h"
#include "platform/InputDriver.h"
#include "platform/World.h"
#include "player/PlayerController.h"

namespace {

using fistfall::Action;
using fistfall::HeldPresses;
using fistfall::PlayerController;

// Drives real scenes frame by frame through the input driver and checks what comes of each press:
// punches read from the player's animator, or text read from the dialogue box. One fixture puts
// HeldPresses in front of the driver, the other uses the driver alone. Both take the current world
// when constructed and fill it in SetUp. In each frame the input is updated before the world runs,
// so a press made between frames is seen by the next one. Several cases also set the game's static
// state directly, and so lean on the fresh start made before each test.
constexpr double kFrame = 1.0 / 60.0;
// The training ground's punch cooldown, in frames.
constexpr int kCooldownFrames = 24;

class HeldPressesTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("held-presses");
        loadAssetScene("training.json");
        frames(3);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Held presses go first, so one that comes due can reach the driver and the world
            // within this same frame.
            held.update(world);
            driver.update();
            world.runFrame(kFrame);
            // The list's length stands for the punches seen so far; a higher animator total means
            // this frame brought a new one.
            if (countPunches() > punchFrames.size()) {
                punchFrames.push_back(frame);
            }
            ++frame;
        }
    }
    // Sums four triggers, so the total rises whichever attack a punch plays. It runs from the
    // scene's load and is not reset between the parts of a test.
    std::size_t countPunches() const {
        const platform::Animator& anim = *world.findPath("Player")->animator();
        std::size_t n = 0;
        for (const char* trigger : {"Attack1", "Attack2", "Attack3", "Attack4"}) {
            n += static_cast<std::size_t>(anim.triggerCount(trigger));
        }
        return n;
    }
    // Taps on the key every `every` frames for `count` frames, through `press`.
    template <class Press> void mash(int every, int count, Press press) {
        for (int f = 0; f < count; ++f) {
            // The first tap falls on frame 0, before that frame runs: every 10 for 120 taps at 0,
            // 10 ... 110, twelve in all.
            if (f % every == 0) {
                press();
            }
            frames(1);
        }
    }

    platform::World& world = currentWorld();
    // Members are initialised in this order, and each is built from the one before: world, sink,
    // driver, held. Reordering them would use one before it exists.
    platform::WorldPointerSink sink{world};
    platform::InputDriver driver{world, sink, fistfall::controls()};
    HeldPresses held{driver};
    std::vector<int> punchFrames;
    int frame = 0;
};

TEST_F(HeldPressesTest, MashingPunchGivesAPunchEachTimeTheCooldownAllowsOne) {
    // Twelve taps in two seconds, a thumb's pace.
    mash(10, 120, [&] { held.press(world, Action::Punch); });
    // With a cooldown of 24 frames, 120 frames have room for punches near 0, 24, 48, 72 and 96.
    ASSERT_GE(punchFrames.size(), 5u);
    for (std::size_t i = 1; i < punchFrames.size(); ++i) {
        EXPECT_LE(punchFrames[i] - punchFrames[i - 1], kCooldownFrames + 2)
            << "punch " << i << " came late: the press made during the cooldown was lost";
    }

    // The same taps straight to the on-screen button, as the runner presses it, lose
    // the presses of the cooldown: fewer punches, further apart.
    const std::size_t held_count = punchFrames.size();
    frames(60);
    // Refills the list with placeholders up to the animator's total, so that only punches from
    // here on are appended.
    punchFrames.assign(countPunches(), 0);
    // Taps at 10 and 20 fall inside a cooldown begun at 0, so the next to land is at 30: about
    // four punches instead of five.
    mash(10, 120, [&] { driver.press(static_cast<int>(Action::Punch)); });
    EXPECT_LT(punchFrames.size() - held_count, held_count);
}

TEST_F(HeldPressesTest, APressIsHeldBrieflyAndGivesOnePunch) {
    struct Case {
        const char* name;
        int pressAt; // frames after the first punch
        std::size_t punches;
    };
    // The hold time in whole frames, rounded down; the margins of 2 and 4 frames below keep the
    // cases clear of the edge.
    const int window = static_cast<int>(HeldPresses::kHoldSeconds / kFrame);
    const std::vector<Case> cases{
        {"within the window before the cooldown ends", kCooldownFrames - window + 2, 2},
        {"well before the cooldown ends: dropped", kCooldownFrames - window - 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frames(40); // idle again
        punchFrames.assign(countPunches(), 0);
        const std::size_t before = punchFrames.size();
        held.press(world, Action::Punch);
        frames(c.pressAt);
        held.press(world, Action::Punch);
        frames(3 * kCooldownFrames);
        EXPECT_EQ(punchFrames.size() - before, c.punches);
    }
}

TEST_F(HeldPressesTest, AFingerOnThePunchButtonDuringTheCooldownPunchesWhenItEnds) {
    platform::GameObject* button = world.findPath("Canvas/PunchButton");
    ASSERT_NE(button, nullptr);
    auto touch = [&](int id) {
        // Told before the pointer goes down, while the button has not yet acted on this touch.
        held.touched(world, *button);
        const platform::Vec2 at = fistfall::widgetCentre(*button);
        world.pointerDown(id, at);
        world.pointerUp(id, at);
    };
    touch(5);
    // The second touch comes at frame 18, six before the cooldown ends; ten more frames reach 28,
    // past its end.
    frames(kCooldownFrames - 6);
    touch(6);
    frames(10);
    ASSERT_EQ(punchFrames.size(), 2u);
    EXPECT_LE(punchFrames[1] - punchFrames[0], kCooldownFrames + 2);
    EXPECT_EQ(HeldPresses::heldActionOf(*button), Action::Punch);
    EXPECT_EQ(HeldPresses::heldActionOf(*world.findPath("Canvas/BlockButton")), Action::None);
}

TEST_F(HeldPressesTest, OnlyPunchFireAndJumpAreHeldAndOnlyWhileRefused) {
    EXPECT_TRUE(HeldPresses::accepts(world, Action::Punch));
    PlayerController::isBlocking = true;
    EXPECT_FALSE(HeldPresses::accepts(world, Action::Punch)) << "no punch while blocking";
    EXPECT_FALSE(HeldPresses::accepts(world, Action::Jump)) << "no jump while blocking";
    // True here means there is nothing to hold back, not that a block could start now.
    EXPECT_TRUE(HeldPresses::accepts(world, Action::Block)) << "never held";
    // Cleared so that the refusal to fire below comes from the bare hands and not from the block.
    PlayerController::isBlocking = false;
    EXPECT_FALSE(HeldPresses::accepts(world, Action::Fire)) << "bare hands: nothing to fire";
    fistfall::GameControl::isPistol = true;
    fistfall::GameControl::isUnarmed = false;
    EXPECT_TRUE(HeldPresses::accepts(world, Action::Fire));
    fistfall::GameControl::pistolAmmo = 0;
    EXPECT_FALSE(HeldPresses::accepts(world, Action::Fire)) << "no shots left";
}

class DialogueKeysTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("dialogue-keys");
        loadTestScene(1); // the fish market opens with a conversation of two lines
        run(90);
    }
    void run(int count) {
        for (int i = 0; i < count; ++i) {
            driver.update();
            world.runFrame(kFrame);
        }
    }
    std::string name() const { return world.findPath("DialogueBox/Box/Name")->widget()->text; }
    bool open() const { return world.findPath("DialogueBox/Box")->animator()->getBool("IsOpen"); }
    bool tap(Action action) {
        const bool pressed = driver.press(static_cast<int>(action));
        // Released before any frame runs, so the tap must work from the press alone; the two
        // frames after it let the box respond.
        driver.release(static_cast<int>(action));
        run(2);
        return pressed;
    }

    platform::World& world = currentWorld();
    platform::WorldPointerSink sink{world};
    platform::InputDriver driver{world, sink, fistfall::controls()};
};

TEST_F(DialogueKeysTest, EnterAndFReadOnThroughAConversation) {
    EXPECT_EQ(fistfall::actionForKey("return"), Action::NextLine);
    EXPECT_EQ(fistfall::actionForKey("keypad enter"), Action::NextLine);
    ASSERT_TRUE(open());
    const std::string first = world.findPath("DialogueBox/Box/Sentence")->widget()->text;
    ASSERT_TRUE(tap(Action::NextLine));
    EXPECT_TRUE(open());
    EXPECT_NE(world.findPath("DialogueBox/Box/Sentence")->widget()->text, first)
        << "Enter shows the next line";
    const std::string second = world.findPath("DialogueBox/Box/Sentence")->widget()->text;
    ASSERT_TRUE(tap(Action::Interact)) << "no interaction button shown: F reads on";
    // A line is typed out over several frames, so a changed text may be the same line grown
    // longer. Not starting with the earlier text shows that it was replaced.
    EXPECT_NE(world.findPath("DialogueBox/Box/Sentence")->widget()->text.rfind(second, 0), 0u);
    // The limit of ten ends the loop if the box never closes, leaving the check below to fail.
    for (int line = 0; line < 10 && open(); ++line) {
        tap(Action::Interact);
    }
    EXPECT_FALSE(open()) << "past the last line the box closes";
}

TEST_F(DialogueKeysTest, FPressesTheInteractionButtonWhenItIsShown) {
    world.findPath("Canvas/InteractButton")->setActive(true);
    run(1);
    const std::string first = world.findPath("DialogueBox/Box/Sentence")->widget()->text;
    ASSERT_TRUE(tap(Action::Interact));
    EXPECT_TRUE(fistfall::GameControl::isInteracting);
    // Position 0 means the sentence still begins with the earlier text: F went to the button and
    // did not turn the line.
    EXPECT_EQ(world.findPath("DialogueBox/Box/Sentence")->widget()->text.rfind(first, 0), 0u)
        << "the first line types on";
}

} // namespace
