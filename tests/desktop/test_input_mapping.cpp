// Keys and gamepad play through the same path as a finger.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <cmath>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "app/Controls.h"
#include "core/Vocabulary.h"
#include "platform/InputDriver.h"
#include "platform/World.h"
#include "platform/desktop/InputMapping.h"

namespace {

using namespace platform::desktop;
using desktop_test::Probe;
using fistfall::Action;
using platform::InputDriver;
using platform::PointerSink;
using platform::Vec2;

// The game's table as the window reads it: SDL's keys and buttons by name.
Action actionForKey(SDL_Keycode key) {
    return fistfall::actionForKey(keyName(key));
}
Action actionForGamepadButton(SDL_GameControllerButton button) {
    return fistfall::actionForGamepadButton(gamepadButtonName(button));
}
// The action's number is its index in the table. The at() throws on a number past the end, so
// Action::None needs an entry too: the key sweep further down looks up the binding of every
// unmapped key.
const platform::ActionBinding& bindingOf(Action action) {
    return fistfall::controls().actions.at(static_cast<std::size_t>(action));
}

// One pointer call as the sink saw it. Positions count as equal within a thousandth of a pixel,
// because diagonal targets such as 50/sqrt(2) come out of float arithmetic and need not match bit
// for bit.
struct Event {
    char kind; // 'd'own, 'm'ove (drag), 'u'p
    int id;
    Vec2 at;
    bool operator==(const Event& o) const {
        return kind == o.kind && id == o.id && glm::length(at - o.at) < 1e-3f;
    }
};

// GoogleTest finds this by the argument's type and prints readable events when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.kind << e.id << "(" << e.at.x << "," << e.at.y << ")";
}

// Records what the driver sends and passes it on, as the window does.
class RecordingSink : public PointerSink {
  public:
    // Keeps only a reference, so the world has to outlive the sink.
    explicit RecordingSink(platform::World& world) : world_(world) {}
    void down(int id, Vec2 at) override {
        record('d', id, at);
        world_.pointerDown(id, at);
    }
    void drag(int id, Vec2 at) override {
        record('m', id, at);
        world_.pointerDrag(id, at);
    }
    void up(int id, Vec2 at) override {
        record('u', id, at);
        world_.pointerUp(id, at);
    }
    // Hands over the log and leaves it empty, so each expectation sees only what was sent since
    // the previous take().
    std::vector<Event> take() { return std::exchange(events_, {}); }

  private:
    void record(char kind, int id, Vec2 at) { events_.push_back({kind, id, at}); }
    platform::World& world_;
    std::vector<Event> events_;
};

class InputDriverTest : public ::testing::Test {
  protected:
    // The order of these three matters: the sink refers to the world and the driver is built from
    // both, and members are constructed in the order they are declared.
    platform::World world;
    RecordingSink sink{world};
    platform::InputDriver driver{world, sink, fistfall::controls()};
    const int stick = InputDriver::kStickPointer;
    // Where the knob rests in the probe scene. The stick reaches 50 pixels from here, so an axis
    // reads offset / 50, and y grows upwards.
    const Vec2 rest{160.0f, 160.0f};

    // The driver takes actions as plain ints. The same number is added to kButtonPointerBase to
    // make a button's pointer id.
    static int a(Action action) { return static_cast<int>(action); }
    // The static registry and Probe::calls outlive a single test, so both are reset before the
    // scene loads; otherwise calls recorded by one test would show up in the next.
    void SetUp() override {
        platform::StaticRegistry::instance().restoreStartValues();
        Probe::calls.clear();
        world.loadSceneFileNow(desktop_test::probeScenePath());
        desktop_test::runFrame(world); // the stick's creation step
    }
    float horizontal() { return world.input().axis(fistfall::inputs::Horizontal); }
    float vertical() { return world.input().axis(fistfall::inputs::Vertical); }
    // The driver goes first so that its pointer events are in the world before the frame that
    // reads them. Tests that look at the events before the world reacts make the two calls
    // separately.
    void frame() {
        driver.update();
        desktop_test::runFrame(world);
    }
};

TEST_F(InputDriverTest, HeldArrowKeysDragTheKnobLikeAFingerAndReleaseLiftsIt) {
    // Stick keys only change what is held; the pointer moves at the next update(). The finger
    // lands on the knob at (160, 160), then drags to (210, 160), which is 50 / 50 = 1.0 on the
    // horizontal axis.
    ASSERT_TRUE(driver.press(a(Action::StickRight)));
    driver.update();
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'d', stick, rest}, {'m', stick, rest + Vec2(50, 0)}}));
    desktop_test::runFrame(world);
    EXPECT_FLOAT_EQ(horizontal(), 1.0f);
    EXPECT_FLOAT_EQ(vertical(), 0.0f);

    frame();
    EXPECT_TRUE(sink.take().empty()) << "a finger held still makes no drags";
    EXPECT_FLOAT_EQ(horizontal(), 1.0f) << "and the stick stays where it was";

    // Right is still held, so the finger is already down and one drag is enough. The direction (1,
    // 1) is scaled to a length of 50, about 35.36 pixels on each axis, so a diagonal pulls no
    // further than a single key.
    driver.press(a(Action::StickUp));
    driver.update();
    const float d = 50.0f / std::sqrt(2.0f);
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'m', stick, rest + Vec2(d, d)}}));
    desktop_test::runFrame(world);
    EXPECT_FLOAT_EQ(horizontal(), 0.7f); // the stick keeps whole pixels: 35 of 50
    EXPECT_FLOAT_EQ(vertical(), 0.7f);

    // Both keys go before the next update(), so the driver sees the stick go from diagonal to
    // nothing and never aims at a single remaining key.
    driver.release(a(Action::StickRight));
    driver.release(a(Action::StickUp));
    driver.update();
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'u', stick, rest + Vec2(d, d)}}))
        << "lifts where it last was";
    desktop_test::runFrame(world);
    EXPECT_FLOAT_EQ(horizontal(), 0.0f);
    EXPECT_FLOAT_EQ(vertical(), 0.0f);
    // The world puts the knob back once the finger lifts; the driver sends no drag to the centre.
    const platform::Vec3 knob = world.findPath("Canvas/Knob")->transform().position();
    EXPECT_EQ(Vec2(knob.x, knob.y), rest);
}

TEST_F(InputDriverTest, OppositeKeysCancelAndLetGo) {
    driver.press(a(Action::StickLeft));
    frame();
    EXPECT_FLOAT_EQ(horizontal(), -1.0f);
    // Left is still held, so the two directions add up to zero. That has to count as letting go,
    // not as a drag to the centre with the finger still down.
    driver.press(a(Action::StickRight));
    frame();
    // The log also holds the down and drag from the first frame, so only its last event is
    // compared.
    const auto events = sink.take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, 'u');
    EXPECT_FLOAT_EQ(horizontal(), 0.0f);
}

TEST_F(InputDriverTest, GamepadStickDragsInProportionAndCentringLetsGo) {
    // SDL's vertical axis is positive downwards, so a negative value means up.
    driver.setGamepadStick(stickFromAxes(16384, -16384)); // half right, half up
    driver.update();
    const auto events = sink.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{'d', stick, rest}));
    const Vec2 offset = events[1].at - rest;
    EXPECT_NEAR(offset.x, offset.y, 1e-3f);
    // Half on both axes is a pull of about 0.71, or 35 of 50 pixels before any dead zone is taken
    // off. The range leaves room for the dead zone's exact shape but rules out a full 50-pixel
    // drag.
    EXPECT_GT(glm::length(offset), 10.0f);
    EXPECT_LT(glm::length(offset), 40.0f);
    desktop_test::runFrame(world);
    // The stick drops the fraction of a pixel, so the expected axis does the same before dividing
    // by the reach.
    EXPECT_FLOAT_EQ(horizontal(), std::trunc(offset.x) / 50.0f);
    EXPECT_GT(vertical(), 0.0f) << "stick up is screen up";

    // About 3% of the axis range, as a stick at rest may report. The finger lifts from its last
    // place without a drag back first.
    driver.setGamepadStick(stickFromAxes(1000, -800)); // back inside the dead zone
    frame();
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'u', stick, events[1].at}}));
    EXPECT_FLOAT_EQ(horizontal(), 0.0f);
}

TEST_F(InputDriverTest, KnobRestIsKeptFromItsFirstSighting) {
    // A finger drags the knob away and holds it; the keys take the knob where it
    // is but still aim from its resting place.
    driver.update();
    // The update() above showed the driver the knob at rest. Finger 7 goes straight to the world
    // and not through the sink, so it leaves nothing in the log.
    world.pointerDown(7, rest);
    world.pointerDrag(7, rest + Vec2(-40, 0));
    desktop_test::runFrame(world);
    // The finger lands on the knob at (120, 160) but aims at (160, 110), straight below the
    // resting place. Had the driver taken the displaced position as the centre, it would have
    // aimed at (120, 110) and pulled left as well.
    driver.press(a(Action::StickDown));
    driver.update();
    EXPECT_EQ(sink.take(),
              (std::vector<Event>{{'d', stick, rest + Vec2(-40, 0)}, {'m', stick, rest + Vec2(0, -50)}}));
    desktop_test::runFrame(world);
    EXPECT_FLOAT_EQ(horizontal(), 0.0f);
    EXPECT_FLOAT_EQ(vertical(), -1.0f);
}

TEST_F(InputDriverTest, GameKeysReachTheKeyQueriesAndNothingElse) {
    struct Case {
        Action action;
        std::string key;
    };
    for (const Case& c : {Case{Action::Jump, fistfall::inputs::JumpKey}, Case{Action::DogBite, "a"},
                          Case{Action::OpenDoor, "e"}}) {
        EXPECT_TRUE(driver.press(a(c.action)));
        // Released before any frame has run, yet the query below must still see the press: a tap
        // shorter than a frame is not lost.
        driver.release(a(c.action));
        EXPECT_TRUE(world.input().keyDown(c.key)) << c.key;
        EXPECT_TRUE(sink.take().empty()) << c.key << " must not touch the on-screen controls";
        desktop_test::runFrame(world);
        EXPECT_FALSE(world.input().keyDown(c.key)) << "a key press lasts one frame";
    }
    // No on-screen button's operation ran either; these actions work through the key queries
    // alone.
    EXPECT_TRUE(Probe::calls.empty());
}

TEST_F(InputDriverTest, ActionKeysPressTheButtonBoundToTheirOperation) {
    const Vec2 punch{1140, 160};
    const Vec2 block{980, 140};
    // Each action gets a pointer id of its own, so several buttons and the stick can be held at
    // once without sharing a finger.
    const int punchId = InputDriver::kButtonPointerBase + static_cast<int>(Action::Punch);
    const int blockId = InputDriver::kButtonPointerBase + static_cast<int>(Action::Block);

    EXPECT_TRUE(driver.press(a(Action::Punch)));
    driver.release(a(Action::Punch));
    // Button events are in the log without an update(), unlike those of the stick keys.
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'d', punchId, punch}, {'u', punchId, punch}}));

    EXPECT_TRUE(driver.press(a(Action::Block)));
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'d', blockId, block}}));
    frame();
    EXPECT_EQ(Probe::calls, (std::vector<std::string>{"AttackUnarmed", "StartBlocking"}));
    // Keyboards repeat a held key, and a second press here would start the block again. The driver
    // remembers what is held and answers false.
    EXPECT_FALSE(driver.press(a(Action::Block))) << "a held key does not press again";
    frame();
    EXPECT_TRUE(sink.take().empty()) << "blocking lasts while the key is held";
    driver.release(a(Action::Block));
    EXPECT_EQ(sink.take(), (std::vector<Event>{{'u', blockId, block}}));

    EXPECT_TRUE(driver.press(a(Action::Pause)));
    frame();
    // StopBlocking comes before Pause because the block button's up was sent before Pause was
    // pressed.
    EXPECT_EQ(Probe::calls,
              (std::vector<std::string>{"AttackUnarmed", "StartBlocking", "StopBlocking", "Pause"}));
}

TEST_F(InputDriverTest, ButtonsThatAFingerCouldNotPressAreNotPressed) {
    // press() reports whether anything was pressed. Each of these is refused for a different
    // reason, and a refusal must send no event at all.
    EXPECT_FALSE(driver.press(a(Action::Fire))) << "inactive button";
    EXPECT_FALSE(driver.press(a(Action::Pistol))) << "button under a later image";
    EXPECT_FALSE(driver.press(a(Action::Interact))) << "button on a disabled canvas";
    EXPECT_FALSE(driver.press(a(Action::Shotgun))) << "no button bound to the operation";
    EXPECT_TRUE(sink.take().empty());

    world.findPath("Canvas/Menu")->widget()->canvasEnabled = true;
    world.findPath("Canvas/HiddenFire")->setActive(true);
    // The same two actions now work, so it was the scene's state that refused them. They were
    // never released in between, which means a refused press must not be remembered as held.
    EXPECT_TRUE(driver.press(a(Action::Interact)));
    EXPECT_TRUE(driver.press(a(Action::Fire)));
    frame();
    EXPECT_EQ(Probe::calls, (std::vector<std::string>{"Interact", "AttackRange"}));
}

TEST_F(InputDriverTest, EscapePausesAndResumesButTheBackgroundOnlyPauses) {
    platform::GameObject* pause = world.findPath("Canvas/PauseButton");
    platform::GameObject* menu = world.findPath("Canvas/Menu");
    EXPECT_TRUE(driver.pauseForBackground());
    frame();
    // The scene opens its pause menu: the pause button goes, the menu comes.
    pause->setActive(false);
    // The probe only records operations, so the test opens the menu by hand.
    menu->widget()->canvasEnabled = true;
    EXPECT_FALSE(driver.pauseForBackground()) << "already paused: nothing to press";
    // With the pause button inactive, the same action presses Resume instead. It also succeeds
    // without a release after pauseForBackground(), which therefore must not leave Pause held.
    EXPECT_TRUE(driver.press(a(Action::Pause)));
    driver.release(a(Action::Pause));
    frame();
    EXPECT_EQ(Probe::calls, (std::vector<std::string>{"Pause", "Resume"}))
        << "Escape in the pause menu resumes, and never through the button that leaves the scene";
}

TEST_F(InputDriverTest, ReleaseAllLetsGoOfStickAndHeldButtons) {
    driver.press(a(Action::StickLeft));
    driver.press(a(Action::Block));
    frame();
    sink.take();
    // Sends the ups at once, without waiting for update(): first the held button, then the stick
    // from where it last was, (110, 160).
    driver.releaseAll();
    const auto events = sink.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, 'u');
    EXPECT_EQ(events[1], (Event{'u', stick, rest + Vec2(-50, 0)}));
    // Neither key was released one by one. If releaseAll() only lifted the fingers and kept the
    // keys as held, this update would put the stick down again.
    frame();
    EXPECT_TRUE(sink.take().empty()) << "nothing is held any more";
    EXPECT_FLOAT_EQ(horizontal(), 0.0f);
    EXPECT_EQ(Probe::calls.back(), "StopBlocking");
}

TEST(InputMappingTable, KeysMapToTheirActions) {
    // The keypad digits and Enter do the same as their main-row keys. W, S and D do nothing,
    // because A is the bite and the stick belongs to the arrows.
    struct Case {
        SDL_Keycode key;
        Action action;
    };
    const Case cases[] = {
        {SDLK_SPACE, Action::Jump},     {SDLK_a, Action::DogBite},        {SDLK_e, Action::OpenDoor},
        {SDLK_LEFT, Action::StickLeft}, {SDLK_RIGHT, Action::StickRight}, {SDLK_UP, Action::StickUp},
        {SDLK_DOWN, Action::StickDown}, {SDLK_j, Action::Punch},          {SDLK_k, Action::Block},
        {SDLK_l, Action::Fire},         {SDLK_1, Action::BareHands},      {SDLK_2, Action::Pistol},
        {SDLK_3, Action::Shotgun},      {SDLK_KP_2, Action::Pistol},      {SDLK_f, Action::Interact},
        {SDLK_ESCAPE, Action::Pause},   {SDLK_w, Action::None},           {SDLK_d, Action::None},
        {SDLK_s, Action::None},         {SDLK_RETURN, Action::NextLine},  {SDLK_KP_1, Action::BareHands},
        {SDLK_KP_3, Action::Shotgun},   {SDLK_F11, Action::None},         {SDLK_KP_ENTER, Action::NextLine},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(actionForKey(c.key), c.action) << SDL_GetKeyName(c.key);
    }
    EXPECT_TRUE(bindingOf(Action::Block).held);
    EXPECT_FALSE(bindingOf(Action::Punch).held);
}

TEST(InputMappingTable, OnlyTheirOwnKeysReachTheGamesKeyQueries) {
    // A is the dog's bite (and ends level 9), E opens doors: nothing else may sit on them.
    for (SDL_Keycode key = 0; key < 0x80; ++key) {
        if (key >= 'A' && key <= 'Z') {
            continue; // SDL's letter keys are their lower-case characters; these codes never come
        }
        const platform::ActionBinding& b = bindingOf(actionForKey(key));
        if (key == SDLK_a || key == SDLK_e || key == SDLK_SPACE) {
            // A binding works either through on-screen operations or through a game key. These
            // three have no operations, so they can never press a button.
            EXPECT_TRUE(b.operations.empty()) << SDL_GetKeyName(key);
            EXPECT_FALSE(b.gameKey.empty()) << SDL_GetKeyName(key);
        } else {
            EXPECT_TRUE(b.gameKey.empty()) << SDL_GetKeyName(key) << " presses game key " << b.gameKey;
        }
    }
    // The loop only shows that these keys have some game key; these lines pin down which one each
    // has.
    EXPECT_EQ(bindingOf(actionForKey(SDLK_a)).gameKey, fistfall::inputs::DogBiteKey);
    EXPECT_EQ(bindingOf(actionForKey(SDLK_e)).gameKey, fistfall::inputs::DoorKey);
    EXPECT_EQ(bindingOf(actionForKey(SDLK_SPACE)).gameKey, fistfall::inputs::JumpKey);
}

TEST(InputMappingTable, GamepadButtonsAndStick) {
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_A), Action::Jump);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_X), Action::Punch);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_B), Action::Block);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_Y), Action::Fire);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_GUIDE), Action::None);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), Action::Interact);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_START), Action::Pause);
    EXPECT_EQ(actionForGamepadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Action::StickLeft);

    // Raw SDL axes and the stick direction they should give, with y turned so that up is positive.
    // (4000, -3000) is a pull of 5000, about 15% of the range, and still counts as zero. Full
    // right and down is trimmed from a length of 1.41 to 1, hence 0.7071 on each axis.
    struct Case {
        int x, y;
        Vec2 expected;
    };
    const Case cases[] = {
        {0, 0, {0, 0}},
        {4000, -3000, {0, 0}},
        {32767, 0, {1, 0}},
        {0, -32768, {0, 1}},
        {0, 32767, {0, -1}},
        {-32768, 0, {-1, 0}},
        {32767, 32767, {0.7071f, -0.7071f}},
    };
    for (const Case& c : cases) {
        const Vec2 v = stickFromAxes(c.x, c.y);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.x << "," << c.y;
    }
    // A half pull must give a part value; a stick that worked like a switch would give 0 or 1 and
    // fail one of these bounds.
    const float halfway = glm::length(stickFromAxes(16384, 0));
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.6f);
}

} // namespace
#endif
