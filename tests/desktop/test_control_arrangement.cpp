// The player's settings as the front end applies them: the on-screen controls
// swapped to the other hands, grown and shrunk, and faded (laid out at a laptop's
// 1280x720, a phone's 2400x1080 and 1080x2400 and a small 480x320, and drawn by
// the game's binary under xvfb-run); the two volumes in the mix; and the buzz of
// a hit taken.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../support/SceneFixture.h"
#include "DesktopTestSupport.h"
#include "PngReader.h"
#include "app/Controls.h"
#include "app/desktop/PlayerSettings.h"
#include "menus/Settings.h"
#include "platform/World.h"
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::desktop;
using fistfall::HitBuzz;
using fistfall::Settings;
using platform::GameObject;
using platform::Vec2;

// The first two are wide, the third upright, and the last is small enough that only the checks not
// tied to a minimum button size apply to it.
const Vec2 kSizes[] = {{1280, 720}, {2400, 1080}, {1080, 2400}, {480, 320}};

std::string sizeName(Vec2 size) {
    return std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
}

// The knob and its base are separate widgets, so both are listed: a layout that moved one without
// the other would leave the knob off its base.
const char* const kControls[] = {"JoystickBase", "Joystick", "PunchButton", "BlockButton", "JumpButton"};

// The layout is worked out from the world as it stands, so it has to be built after the level is
// open and again for each new world. An empty arrangement gives the controls as designed, which
// the tests use as their yardstick.
OverlayLayout arranged(const platform::World& world, Vec2 size, const ControlArrangement& arrangement) {
    OverlayLayout layout = OverlayLayout::forWindow(size);
    layout.arrangeControls(world, fistfall::controls().stickBehaviour, arrangement);
    return layout;
}

// The comparisons are strict, so boxes that merely share an edge do not overlap: one ending at x
// 100 and another starting at x 100 pass as apart.
bool overlaps(const OverlayRect& a, const OverlayRect& b) {
    return a.min().x < b.max().x && b.min().x < a.max().x && a.min().y < b.max().y && b.min().y < a.max().y;
}

class ControlArrangementTest : public testing_support::SceneTest {
  protected:
    // Starts from a fresh store and a new world, then runs one frame so that the scene has started
    // before anything is measured. Callers take currentWorld() and its objects after this call,
    // since those from before belong to the previous world.
    void openLevel(const std::string& scene) {
        freshStart("control-arrangement");
        newWorld();
        loadAssetScene(scene);
        currentWorld().runFrame(1.0 / 60.0);
    }
    // Looks only under the fight's Canvas. Widgets with another root, such as the pause button or
    // the ammunition counter, are fetched by their full path instead.
    const GameObject& control(const std::string& name) const {
        const GameObject* o = currentWorld().findPath("Canvas/" + name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
};

TEST_F(ControlArrangementTest, LeftHandedTheCornersSwapAndAPressStillReachesWhatIsDrawn) {
    openLevel("level3.json");
    const platform::World& world = currentWorld();
    PointerRouter router(currentWorld());
    for (const Vec2 size : kSizes) {
        const OverlayLayout plain = arranged(world, size, {});
        // The three values are mirrored, size and opacity, in that order. Here only the side
        // changes, so any difference in height or width from the plain layout is a failure.
        const OverlayLayout left = arranged(world, size, {true, 1.0f, 1.0f});
        for (const char* name : kControls) {
            const OverlayRect a = displayedRect(control(name), plain);
            const OverlayRect b = displayedRect(control(name), left);
            // Mirroring is about the middle of the overlay: with a width of 1280, a centre at x
            // 1180 has to land at x 100. The height and the half width stay as they were.
            EXPECT_NEAR(b.centre.x, plain.logical.x - a.centre.x, 1e-2f) << sizeName(size) << " " << name;
            EXPECT_NEAR(b.centre.y, a.centre.y, 1e-3f) << sizeName(size) << " " << name;
            EXPECT_NEAR(b.half.x, a.half.x, 1e-3f) << sizeName(size) << " " << name;
        }
        // The punch button, the main one, stays nearest the thumb's corner on the other side.
        const OverlayRect punch = displayedRect(control("PunchButton"), left);
        const OverlayRect jump = displayedRect(control("JumpButton"), left);
        // The corner is now at the left edge, so the smaller x is the nearer one.
        EXPECT_LT(punch.centre.x, jump.centre.x) << sizeName(size);
        EXPECT_GT(displayedRect(control("JoystickBase"), left).centre.x, left.logical.x * 0.5f)
            << sizeName(size);
        // Wherever a button is drawn, a press there reaches it, and nothing where it stood.
        for (const char* name : {"PunchButton", "BlockButton", "JumpButton"}) {
            const OverlayRect r = displayedRect(control(name), left);
            // Presses the centre and two opposite corners, drawn in by 2 overlay pixels so that
            // rounding at the very edge cannot decide the result. A half width of 60 is pressed 58
            // from the centre.
            for (const Vec2 corner : {Vec2(0, 0), Vec2(-1, -1), Vec2(1, 1)}) {
                const Vec2 windowPoint = left.overlayToWindow(r.centre + corner * (r.half - Vec2(2.0f)));
                // The world's lookup takes a point and knows no arrangement, so referencePointFor
                // has to carry the press back to where the scene itself holds the button. Passing
                // the window point straight on would find whatever stood there before the swap.
                EXPECT_EQ(world.widgetAt(router.referencePointFor(windowPoint, left)), &control(name))
                    << sizeName(size) << " " << name;
            }
            // Only this button must be gone from its old place. Another control may well have
            // moved in, so the check is not for an empty spot.
            const Vec2 oldPlace = left.overlayToWindow(displayedRect(control(name), plain).centre);
            EXPECT_NE(world.widgetAt(router.referencePointFor(oldPlace, left)), &control(name))
                << sizeName(size);
        }
    }
}

// The stick is moved to the other side, not turned over: a drag to the right is still right.
TEST_F(ControlArrangementTest, TheMovedStickKeepsItsDirectionsAndItsKnobRidesOnItsBase) {
    // Covers the swap alone, the swap with growth, and shrinking without a swap. The level is
    // opened afresh for each, so that the knob starts at rest and no earlier drag counts.
    for (const ControlArrangement arrangement :
         {ControlArrangement{true, 1.0f, 1.0f}, ControlArrangement{true, 1.2f, 1.0f},
          ControlArrangement{false, 0.8f, 1.0f}}) {
        openLevel("level3.json");
        platform::World& world = currentWorld();
        const Vec2 size{1280, 720};
        const OverlayLayout layout = arranged(world, size, arrangement);
        GameObject& knob = *world.findPath("Canvas/Joystick");
        // This is the knob's place in the scene, which the game reads, and not where it is drawn.
        // The two differ once the controls are arranged, and the test checks both after the drag.
        const float restX = knob.transform().position().x;
        const OverlayRect base = displayedRect(control("JoystickBase"), layout);
        EXPECT_NEAR(displayedRect(knob, layout).centre.x, base.centre.x, 1e-3f) << "at rest on its base";
        PointerRouter router(world);
        const Vec2 start = layout.overlayToWindow(displayedRect(knob, layout).centre);
        router.down(1, start, layout);
        router.drag(1, start + Vec2(30.0f, 0.0f), layout);
        // The knob and the axis are read only once a frame has run with the drag in place.
        world.runFrame(1.0 / 60.0);
        // Measured from the drawn bases and not taken from the arrangement, because growth may
        // stop short of the size asked for when there is no room.
        const float sized =
            base.half.x / displayedRect(control("JoystickBase"), arranged(world, size, {})).half.x;
        const float movedBy = knob.transform().position().x - restX;
        // The drag is divided by the drawn size, so a full push of the drawn stick is a full push
        // in the scene. A 30 pixel drag moves the knob by 37.5 on a base drawn at 0.8, and by 25
        // on one drawn at 1.2.
        EXPECT_NEAR(movedBy, 30.0f / sized, 1.0f) << "mirrored " << arrangement.mirrored;
        EXPECT_GT(world.input().axis("Horizontal"), 0.0f);
        // Drawn under the finger, however the base is sized.
        EXPECT_NEAR(displayedRect(knob, layout).centre.x, layout.windowToOverlay(start).x + 30.0f, 1.0f);
        router.up(1, start + Vec2(30.0f, 0.0f), layout);
        world.runFrame(1.0 / 60.0);
    }
}

TEST_F(ControlArrangementTest, LargeGrowsFromTheCornerAndSmallShrinksToTheFloor) {
    openLevel("level3.json");
    const platform::World& world = currentWorld();
    const Vec2 size{1280, 720};
    const OverlayLayout plain = arranged(world, size, {});
    const OverlayLayout large = arranged(world, size, {false, 1.2f, 1.0f});
    const OverlayLayout small = arranged(world, size, {false, 0.8f, 1.0f});
    // Large spreads the whole corner by one factor, as far as the counters along the top allow.
    const OverlayRect punch = displayedRect(control("PunchButton"), plain);
    // The factor really reached, read from the punch button. It may fall short of 1.2, and the
    // loop below holds every other control to this same number, so that the corner grows as one
    // piece.
    const float grown = displayedRect(control("PunchButton"), large).half.x / punch.half.x;
    EXPECT_GT(grown, 1.1f);
    EXPECT_LE(grown, 1.2f + 1e-4f);
    for (const char* name : {"JoystickBase", "PunchButton", "BlockButton", "JumpButton"}) {
        const OverlayRect a = displayedRect(control(name), plain);
        const OverlayRect big = displayedRect(control(name), large);
        const OverlayRect little = displayedRect(control(name), small);
        // The corner a control grows from: x 0 for one anchored at the left, the full overlay
        // width for one at the right. Its height is 0, which is why the y check below simply
        // multiplies.
        const float corner = control(name).widget()->anchor.x * plain.logical.x;
        EXPECT_NEAR(big.half.x, a.half.x * grown, 1e-2f) << name;
        // Distances from the corner grow along with the sizes. With a factor of 1.2 and a corner
        // at x 1280, a centre at 1180 is 100 away and moves to 120 away, at 1160.
        EXPECT_NEAR(big.centre.x - corner, (a.centre.x - corner) * grown, 1e-2f) << name;
        EXPECT_NEAR(big.centre.y, a.centre.y * grown, 1e-2f) << name;
        EXPECT_NEAR(little.centre.x, a.centre.x, 1e-2f) << name << ": small keeps its place";
        const float authored = a.half.x * 2.0f;
        // Shrinking stops at the floor, and the inner minimum keeps a control already narrower
        // than the floor from being widened to it. With a floor of 96, a width of 200 becomes 160,
        // while 110 would become 88 and is held at 96.
        EXPECT_NEAR(little.half.x * 2.0f, std::max(authored * 0.8f, std::min(authored, kSmallestControl)),
                    1e-2f)
            << name;
        EXPECT_LT(little.half.x, a.half.x) << name;
    }
    // Clear of the ammunition counter above it, which shows once a gun is in hand.
    const OverlayRect rifle = displayedRect(control("RifleButton"), large);
    for (const char* counter : {"Hud/AmmoLabel", "Hud/AmmoText"}) {
        const OverlayRect above = displayedRect(*world.findPath(counter), large);
        EXPECT_FALSE(overlaps(rifle, above)) << counter;
    }
    // Upright, the stick and the buttons share 720 overlay pixels: large grows only as
    // far as they keep apart.
    const OverlayLayout upright = arranged(world, {1080, 2400}, {false, 1.2f, 1.0f});
    const OverlayRect stick = displayedRect(control("JoystickBase"), upright);
    for (const char* name : {"PunchButton", "BlockButton", "JumpButton", "InteractButton", "SkillButton"}) {
        // The stick is on the left and the buttons on the right, so comparing the stick's right
        // edge with each button's left edge is enough to show the gap.
        EXPECT_GE(displayedRect(control(name), upright).min().x, stick.max().x + kControlGap - 1e-3f) << name;
    }
    // Equality is allowed: where there is no room to grow, large may stay at the designed size,
    // but it must not come out smaller.
    EXPECT_GE(displayedRect(control("PunchButton"), upright).half.x,
              displayedRect(control("PunchButton"), arranged(world, {1080, 2400}, {})).half.x);
}

// Every level's controls in every arrangement: on screen, clear of each other, of the
// HUD at the top and of the pause button, and no button under 48 dp on a phone.
TEST_F(ControlArrangementTest, EveryLevelsControlsFitInEveryArrangement) {
    // The opacity stays at 1 throughout, as this test looks only at rectangles.
    const ControlArrangement arrangements[] = {
        {true, 1.0f, 1.0f}, {false, 1.2f, 1.0f}, {true, 1.2f, 1.0f}, {false, 0.8f, 1.0f}, {true, 0.8f, 1.0f}};
    for (int level = 1; level <= 10; ++level) {
        const std::string scene = "level" + std::to_string(level) + ".json";
        openLevel(scene);
        const platform::World& world = currentWorld();
        std::vector<const GameObject*> controls;
        std::vector<const GameObject*> others;
        for (const GameObject* o : world.allObjects()) {
            const platform::Widget* w = o->widget();
            // Only what shows after the level's first frame is gathered; hidden widgets take no
            // part in the overlap checks below.
            if (!w || w->kind == platform::Widget::Kind::Canvas || w->stretch || !o->activeInHierarchy() ||
                !canvasShown(*o)) {
                continue;
            }
            // The fight's canvas holds its controls, some in a group of their own (the weapons).
            const GameObject* holder = o->parent();
            // Climbs past groups that have no widget of their own, so a weapon button inside such
            // a group still finds the Canvas as its holder.
            while (holder && !holder->widget()) {
                holder = holder->parent();
            }
            // A control hangs from the root Canvas, in the lower half, anchored exactly to the
            // left or right edge. This is the test's own reading of the rule, and the controlFor
            // check below confirms that the layout agrees with it.
            const bool isControl = holder && holder->name() == "Canvas" && !holder->parent() &&
                                   w->anchor.y >= 0.0f && w->anchor.y < 0.5f &&
                                   (w->anchor.x == 0.0f || w->anchor.x == 1.0f);
            // The knob rests on its base and would always count as overlapping it. It is left out
            // of both lists, since the second branch takes only what is not a control.
            if (isControl && o->name() != "Joystick") {
                controls.push_back(o);
            } else if (!isControl &&
                       (o->path().rfind("Hud/", 0) == 0 || o->path() == "PauseMenu/PauseButton" ||
                        o->path().rfind("Canvas/Health", 0) == 0)) {
                others.push_back(o);
            }
        }
        // With an empty list the loops below would pass without checking anything.
        ASSERT_GE(controls.size(), 3u) << scene;
        for (const ControlArrangement& arrangement : arrangements) {
            for (const Vec2 size : kSizes) {
                const OverlayLayout layout = arranged(world, size, arrangement);
                for (const GameObject* c : controls) {
                    ASSERT_NE(layout.controlFor(*c), nullptr) << scene << " " << c->name() << " is arranged";
                }
                const std::string at = scene + " " + sizeName(size) +
                                       (arrangement.mirrored ? " left-handed" : "") + " size " +
                                       std::to_string(arrangement.size) + ": ";
                // Despite the name, this takes in the 1280x720 laptop as well; of the four sizes
                // only 480x320 is excused from the minimum button size.
                const bool phone = size.x >= 1080.0f;
                for (std::size_t i = 0; i < controls.size(); ++i) {
                    const OverlayRect a = displayedRect(*controls[i], layout);
                    EXPECT_GE(a.min().x, 0.0f) << at << controls[i]->name();
                    EXPECT_GE(a.min().y, 0.0f) << at << controls[i]->name();
                    EXPECT_LE(a.max().x, layout.logical.x) << at << controls[i]->name();
                    EXPECT_LE(a.max().y, layout.logical.y) << at << controls[i]->name();
                    if (phone && controls[i]->widget()->kind == platform::Widget::Kind::Button) {
                        // The overlay's short side is 720 pixels for a phone's 360 dp.
                        EXPECT_GE(std::min(a.half.x, a.half.y) * 2.0f, 96.0f - 1e-3f)
                            << at << controls[i]->name();
                    }
                    // Starting after i compares each pair once and never a control with itself.
                    for (std::size_t j = i + 1; j < controls.size(); ++j) {
                        EXPECT_FALSE(overlaps(a, displayedRect(*controls[j], layout)))
                            << at << controls[i]->name() << " and " << controls[j]->name();
                    }
                    for (const GameObject* other : others) {
                        EXPECT_FALSE(overlaps(a, displayedRect(*other, layout)))
                            << at << controls[i]->name() << " and " << other->path();
                    }
                }
            }
        }
    }
}

TEST_F(ControlArrangementTest, OnlyTheControlsFadeAndAMenuHasNoneToArrange) {
    openLevel("level3.json");
    const OverlayLayout faded = arranged(currentWorld(), {1280, 720}, {false, 1.0f, 0.4f});
    EXPECT_FLOAT_EQ(faded.opacityOf(control("PunchButton")), 0.4f);
    EXPECT_FLOAT_EQ(faded.opacityOf(control("Joystick")), 0.4f);
    EXPECT_FLOAT_EQ(faded.opacityOf(*currentWorld().findPath("PauseMenu/PauseButton")), 1.0f);
    // The health bar sits on the same Canvas as the controls, so being on that canvas must not be
    // enough to fade a widget.
    EXPECT_FLOAT_EQ(faded.opacityOf(control("HealthBar")), 1.0f);

    freshStart("control-arrangement");
    newWorld();
    loadTestScene(0);
    currentWorld().runFrame(1.0 / 60.0);
    // Every setting differs from its default here, so if the menu were arranged at all, the quit
    // button would show it. Its centre is then compared exactly, with no tolerance.
    const OverlayLayout menu = arranged(currentWorld(), {1280, 720}, {true, 1.2f, 0.4f});
    EXPECT_TRUE(menu.controls.empty()) << "no stick: the menu's corner buttons stay where they are";
    const GameObject& quit = *currentWorld().findPath("Canvas/QuitButton");
    EXPECT_EQ(displayedRect(quit, menu).centre,
              displayedRect(quit, OverlayLayout::forWindow({1280, 720})).centre);
}

// The share of a window box's pixels that are the punch button's red.
double redShare(const png_test::Image& image, const OverlayRect& rect, const OverlayLayout& layout) {
    int red = 0;
    int all = 0;
    // The rectangle is in overlay pixels and the image in window pixels, so the box is scaled
    // first.
    const Vec2 min = rect.min() * layout.scale;
    const Vec2 max = rect.max() * layout.scale;
    // Leaves out a 12 pixel rim and samples every third pixel: a side from 0 to 100 is read at 12,
    // 15 and so on up to 87, which is 26 samples. A box under 24 pixels across gives none.
    for (int y = static_cast<int>(min.y) + 12; y < static_cast<int>(max.y) - 12; y += 3) {
        for (int x = static_cast<int>(min.x) + 12; x < static_cast<int>(max.x) - 12; x += 3) {
            // The overlay counts y from the bottom and the image counts rows from the top, so y 0
            // reads the last row.
            const auto p = image.at(x, image.height - 1 - y);
            red += p.r > 170 && p.g < 110 && p.b < 100 ? 1 : 0;
            ++all;
        }
    }
    return all > 0 ? static_cast<double>(red) / all : 0.0;
}

// Through the game's binary: the stored settings reach the window's drawing.
TEST_F(ControlArrangementTest, TheStoredSettingsReachTheDrawnControls) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
    }
    // The level is opened in the test as well, because the expected places are worked out here
    // from its widgets and then looked up in the picture the game draws.
    openLevel("level3.json");
    // The process number keeps test runs going on at the same time out of each other's folders.
    const fs::path folder =
        fs::temp_directory_path() / ("fistfall-arrangement-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        const char* save; // empty: no save at all
        // What the save should lead to, written out by hand: a stored buttonsize of 2 stands for a
        // factor of 1.2. A change to how settings are turned into an arrangement has to be
        // followed here.
        ControlArrangement arrangement;
        bool vivid; // the punch button's red shows in full
    };
    const Case cases[] = {
        {"as designed", "", {}, true},
        {"left-handed", "lefthanded : True : System.Boolean", {true, 1.0f, 1.0f}, true},
        {"left-handed and faint",
         "lefthanded : True : System.Boolean ; buttonopacity : 0.3 : System.Single ; buttonsize : 2 : "
         "System.Int32",
         {true, 1.2f, 0.3f},
         false},
    };
    const Vec2 size{1280, 720};
    const OverlayLayout plain = arranged(currentWorld(), size, {});
    for (const Case& c : cases) {
        const fs::path data = folder / c.name;
        fs::create_directories(data);
        if (*c.save) {
            std::ofstream(data / "Tallybook.txt", std::ios::binary) << c.save;
        }
        const std::string file = (folder / (std::string(c.name) + ".png")).string();
        // The case names contain spaces and become part of the paths, hence the quotes around
        // both.
        const desktop_test::GameRun run = desktop_test::runGame(
            "--screenshot '" + file + "' --scene 3 --frames 2 --size 1280x720 --data-dir '" + data.string() +
            "'");
        ASSERT_EQ(run.status, 0) << run.output;
        const png_test::Image image = png_test::readFile(file);
        const OverlayLayout layout = arranged(currentWorld(), size, c.arrangement);
        // The box is taken from the layout computed in the test, so a high share of red shows that
        // the game drew the button at that same place. A button drawn elsewhere would leave mostly
        // background in the box.
        const double drawn = redShare(image, displayedRect(control("PunchButton"), layout), layout);
        if (c.vivid) {
            EXPECT_GT(drawn, 0.7) << c.name << ": the punch button is drawn where the settings put it";
        } else {
            EXPECT_LT(drawn, 0.2) << c.name << ": faded";
        }
        // Only a swapped layout leaves the old corner free; in the plain case both boxes are the
        // same.
        if (c.arrangement.mirrored) {
            EXPECT_LT(redShare(image, displayedRect(control("PunchButton"), plain), plain), 0.1)
                << c.name << ": nothing red left where it stood";
        }
    }
    fs::remove_all(folder);
}

TEST(MixVolumesTest, TheMusicAndTheEffectsFollowTheirOwnVolume) {
    // Every sample has the same level, so the mix can be worked out by hand. The clip lasts 2000
    // frames against the 64 mixed, so no voice runs out on the way.
    const auto constant = [](float level) {
        return std::make_shared<const ClipSamples>(ClipSamples(2000 * kMixChannels, level));
    };
    struct Case {
        MixVolumes volumes;
        float expected;
    };
    // Music 0.4 at its glide's end, an effect 0.2 at half volume.
    const Case cases[] = {{{1.0f, 1.0f}, 0.4f + 0.1f},
                          {{0.5f, 1.0f}, 0.2f + 0.1f},
                          {{1.0f, 0.0f}, 0.4f},
                          {{0.0f, 0.5f}, 0.05f}};
    // Each source is scaled by its own gain and then by its group's volume. In the last case the
    // music gives 0.4 times 0, and the effect 0.2 times 0.5 times 0.5, which is 0.05. The voices
    // are built anew each time so that every case starts at the first sample.
    for (const Case& c : cases) {
        std::vector<Voice> voices;
        Voice effect{constant(0.2f), 0, 0.5f, false, "hit"};
        voices.push_back(effect);
        Voice music{constant(0.4f), 0, 1.0f, true, "music-fight"};
        music.music = true;
        // The glide's target equals the gain the voice starts with, so the level is steady over
        // the whole buffer and any sample, here the eleventh, can stand for the rest.
        music.glideTo = 1.0f;
        voices.push_back(music);
        std::vector<float> out(64 * kMixChannels);
        mixVoices(voices, out.data(), 64, c.volumes);
        EXPECT_NEAR(out[10], c.expected, 1e-5f) << c.volumes.music << " " << c.volumes.effects;
    }
}

// From the store to the mix: the keys the panel writes are the volumes the mixer takes.
TEST_F(ControlArrangementTest, TheStoredVolumesAreTheMixersVolumes) {
    freshStart("volumes");
    // Written after the fresh start and before the settings are loaded, so the load below reads
    // these values.
    std::ofstream(dataFolder() / "Tallybook.txt", std::ios::binary)
        << "allvolume : True : System.Boolean ; musicvolume : 0.25 : System.Single ; effectsvolume : 0.5 : "
           "System.Single";
    const MixVolumes volumes = fistfall::mixVolumes(Settings::load());
    EXPECT_FLOAT_EQ(volumes.music, 0.25f);
    EXPECT_FLOAT_EQ(volumes.effects, 0.5f);
    // The save names no control settings, so these are the defaults: not mirrored, full size and
    // fully opaque.
    const ControlArrangement arrangement = fistfall::controlArrangement(Settings::load());
    EXPECT_FALSE(arrangement.mirrored);
    EXPECT_FLOAT_EQ(arrangement.size, 1.0f);
    EXPECT_FLOAT_EQ(arrangement.opacity, 1.0f);
}

TEST(HitBuzzTest, AFallOfHealthBuzzesAndNothingElseDoes) {
    struct Step {
        float health;
        bool sceneChanged;
        bool buzzes;
    };
    // The order matters, as each reading is judged against what came before. The fall from 90 to
    // 89.8 is 0.2 and stays silent, while the one from 89.8 to 88 is 1.8 and buzzes, so the limit
    // must lie between those two.
    const Step steps[] = {
        {100.0f, true, false},   // a level opens
        {100.05f, false, false}, // slow mending
        {90.0f, false, true},    // a blow
        {89.8f, false, false},   // less than a hit
        {88.0f, false, true},    // a blocked blow
        {100.0f, false, false},  // a health pickup
        {40.0f, true, false},    // another scene: its health is no fall
        {20.0f, false, true},    // a heavy blow
    };
    HitBuzz buzz;
    for (const Step& s : steps) {
        EXPECT_EQ(buzz.watch(s.health, s.sceneChanged).has_value(), s.buzzes) << s.health;
    }
    // A heavier blow buzzes longer and harder than a blocked one.
    HitBuzz a;
    // The first reading comes with a scene change and only sets the level to compare with. The
    // falls that follow are 2 and then 25.
    a.watch(100.0f, true);
    const auto light = a.watch(98.0f, false);
    const auto heavy = a.watch(73.0f, false);
    // Both must hold a buzz before their contents are read below.
    ASSERT_TRUE(light && heavy);
    EXPECT_GT(heavy->milliseconds, light->milliseconds);
    EXPECT_GT(heavy->strength, light->strength);
    // However heavy the blow, the strength may not pass full.
    EXPECT_LE(heavy->strength, 1.0f);
}

} // namespace
#endif
