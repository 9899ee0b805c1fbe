// The screenshot mode end to end: runs the built game on a scene, reads the
// PNG back and looks for the stick and the buttons where the scene puts them.
// Needs a display (CI runs it under xvfb-run); skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

#include "DesktopTestSupport.h"
#include "PngReader.h"
#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

namespace fs = std::filesystem;
using platform::Vec2;

using desktop_test::GameRun;
using desktop_test::runGame;

// A plain integer mean with no weighting, so a strong colour can still score low: (255, 255, 0)
// gives 170. The tests compare these means with each other or with a ceiling, and leave hue to the
// separate channel checks.
int brightness(png_test::Image::Pixel p) {
    return (p.r + p.g + p.b) / 3;
}

// Each shot comes from a separate run of the game, started by shoot(), which hands back the
// decoded PNG for the test to sample. A skip in SetUp keeps the test body from running, but gtest
// still calls TearDown.
class Screenshot : public ::testing::Test {
  protected:
    // Stays empty when SetUp skips, and TearDown relies on that to know there is nothing to
    // delete.
    fs::path folder;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
        }
        // The process id keeps test processes running side by side out of each other's files.
        // Tests in one process reuse the name, which works because TearDown removes the folder
        // between them.
        folder = fs::temp_directory_path() / ("fistfall-shot-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }
    // Runs the game once and returns the picture it wrote. Shots within one test share the data
    // folder, and the next test begins without it. A non-empty inputScript is JSON that the game
    // gets through --input.
    png_test::Image shoot(const std::string& scene, int frames, int width, int height,
                          const std::string& inputScript = "") {
        // Named by size alone, so a second shot at the same size in one test goes to the same
        // path. The earlier image has been read by then.
        const std::string file =
            (folder / ("shot-" + std::to_string(width) + "x" + std::to_string(height) + ".png"));
        std::string input;
        if (!inputScript.empty()) {
            const fs::path script = folder / "input.json";
            std::FILE* out = std::fopen(script.c_str(), "w");
            std::fputs(inputScript.c_str(), out);
            // The file has to be closed before the game starts: the text may still sit in stdio's
            // buffer until then, and another process reads it.
            std::fclose(out);
            input = " --input " + script.string();
        }
        const GameRun run =
            runGame("--screenshot " + file + " --scene " + scene + " --frames " + std::to_string(frames) +
                    " --size " + std::to_string(width) + "x" + std::to_string(height) + " --data-dir " +
                    (folder / "data").string() + input);
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and this
        // method returns an image.
        EXPECT_EQ(run.status, 0) << run.output;
        return png_test::readFile(file);
    }
};

TEST_F(Screenshot, DemoShowsTheStickAndTheButtonWhereTheSceneSaysAtEverySize) {
    struct Case {
        int width, height;
    };
    // The sizes cover both limits on the overlay's scale: 960x540 gives 0.75 either way, 1600x600
    // is held by its height (600 / 720 = 0.83) and 900x900 by its width (900 / 1280 = 0.70).
    for (const Case c : {Case{1280, 720}, Case{960, 540}, Case{1600, 600}, Case{900, 900}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const png_test::Image image = shoot(desktop_test::demoScenePath(), 10, c.width, c.height);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);

        std::set<int> colours;
        // Looks at one pixel in 97. The step is a multiple of 3 so that i stays on a red byte, and
        // the i + 2 bound keeps the blue byte inside the buffer.
        for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3 * 97) {
            colours.insert(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
        }
        EXPECT_GT(colours.size(), 10u) << "not a single colour";

        // The demo's knob is at overlay (160, 160) anchored bottom left; its button 140
        // left of the right edge, 160 up, anchored bottom right. Overlay y is up, image y down.
        const float s = std::min(c.width / 1280.0f, c.height / 720.0f);
        // Takes window pixels that are already scaled, with y measured up from the bottom edge,
        // and turns y over for the image. At 1280x720 the knob's height of 160 becomes row 560.
        auto px = [&](float x, float yUp) {
            return image.at(static_cast<int>(x), static_cast<int>(static_cast<float>(c.height) - yUp));
        };
        const auto knob = px(160 * s, 160 * s);
        const auto base = px(220 * s, 160 * s);  // inside the base ring, outside the knob
        const auto floor = px(265 * s, 160 * s); // beside the base
        EXPECT_GT(std::min({knob.r, knob.g, knob.b}), 200) << "knob is near white";
        // These two checks are relative: together they put the knob at least 52 levels above the
        // floor, whatever the scene's own brightness there.
        EXPECT_GT(brightness(knob), brightness(base) + 30);
        EXPECT_GT(brightness(base), brightness(floor) + 20) << "the base ring shows around the knob";

        const float buttonX = static_cast<float>(c.width) - 140 * s;
        const auto button = px(buttonX, 200 * s); // above its label
        EXPECT_GT(button.r, 170);
        EXPECT_GT(button.g, 150);
        EXPECT_LT(button.b, 110);
        // Samples 80 overlay units left of the button's centre. The checks above leave red at
        // least 62 over blue on the button, so a gap under 60 here means its yellow has ended.
        const auto beside = px(buttonX - 80 * s, 160 * s);
        EXPECT_LT(beside.r - beside.b, 60) << "left of the button is no longer yellow";
    }
}

// Checks a shot of a scene (a build index or a file) for the stick (when asked for) and
// every plain interactable button where the scene puts them.
void expectWidgetsWhereTheSceneSays(png_test::Image image, const std::string& scene, int frames,
                                    bool wantStick) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // checks still run.
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    std::set<int> colours;
    // A grid of 20 rows by 32 columns, 640 samples in all.
    for (int y = 0; y < image.height; y += 37) {
        for (int x = 0; x < image.width; x += 41) {
            const auto p = image.at(x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    }
    EXPECT_GT(colours.size(), 3u) << "not a single colour";

    // Where the scene puts them after the same frames in this process.
    platform::World world;
    // The registry is shared by the whole process, while the game that took the shot started
    // afresh. Without this, values left by an earlier test could make the replay below differ from
    // the picture.
    platform::StaticRegistry::instance().restoreStartValues();
    // Digits alone mean a build index, so "2" is loaded by number and a path by file name. The
    // string must not be empty: it would count as digits, and std::stoi throws on it.
    if (scene.find_first_not_of("0123456789") == std::string::npos) {
        world.loadSceneNow(std::stoi(scene));
    } else {
        world.loadSceneFileNow(scene);
    }
    // Must be as many frames as the shot ran, or widgets that move or appear over time would be
    // looked for in the wrong place.
    for (int i = 0; i < frames; ++i) {
        desktop_test::runFrame(world);
    }
    const auto layout = platform::desktop::OverlayLayout::forWindow({1280, 720});
    int buttons = 0;
    bool stick = false;
    for (platform::GameObject* o : world.allObjects()) {
        const platform::Widget* w = o->widget();
        if (!w || !platform::desktop::takesPointer(*o)) {
            continue;
        }
        const auto r = platform::desktop::displayedRect(*o, layout);
        const Vec2 at = layout.overlayToWindow(r.centre);
        // The stick is tested first, so it is not also counted as a button. The other branch wants
        // a nearly opaque button, as a fainter one would mix with what lies behind it, and one
        // that widgetAt finds at its own centre, which leaves out buttons covered by another
        // widget.
        if (o->behaviour("Joystick")) {
            const auto p = image.at(static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_GT(std::min({p.r, p.g, p.b}), 190) << "knob at " << at.x << "," << at.y;
            stick = true;
        } else if (w->kind == platform::Widget::Kind::Button && w->interactable && w->color.w >= 0.8f &&
                   world.widgetAt(r.centre) == o) {
            // Inside the panel's left edge, clear of the centred label.
            const Vec2 edge = layout.overlayToWindow(r.centre - Vec2(r.half.x * 0.8f, 0.0f));
            // The sample lies 80% of the way from the centre to the left edge. The tolerance is
            // wide: a colour component of 0.5 is 127.5 in the image, and 68 to 187 passes.
            const auto p = image.at(static_cast<int>(edge.x), static_cast<int>(edge.y));
            EXPECT_NEAR(p.r, w->color.x * 255, 60) << o->path();
            EXPECT_NEAR(p.g, w->color.y * 255, 60) << o->path();
            EXPECT_NEAR(p.b, w->color.z * 255, 60) << o->path();
            ++buttons;
        }
    }
    // Works both ways: a stick that shows up where none is wanted fails too.
    EXPECT_EQ(stick, wantStick);
    // Guards against a pass in which the filters above dropped every button and no colour was
    // compared.
    EXPECT_GT(buttons, 0);
}

const std::string kScenes = std::string(FISTFALL_ASSETS_DIR) + "/scenes/";

TEST_F(Screenshot, TrainingGroundShowsItsStickAndButtons) {
    constexpr int kFrames = 5;
    const std::string scene = kScenes + "training.json";
    // The same scene and frame count go to the game and to the replay, since the comparison holds
    // only if both stop at the same moment.
    expectWidgetsWhereTheSceneSays(shoot(scene, kFrames, 1280, 720), scene, kFrames, true);
}

TEST_F(Screenshot, RosterShowsItsStickAndButtons) {
    constexpr int kFrames = 5;
    const std::string scene = kScenes + "roster.json";
    expectWidgetsWhereTheSceneSays(shoot(scene, kFrames, 1280, 720), scene, kFrames, true);
}

TEST_F(Screenshot, MenuShowsItsLevelButtons) {
    // Early enough that the local advert has not covered the menu yet.
    constexpr int kFrames = 5;
    expectWidgetsWhereTheSceneSays(shoot("0", kFrames, 1280, 720), "0", kFrames, false);
}

// --- the workshop's dialogue box and story page ---------------------------------

const std::string kWorkshop = std::string(FISTFALL_ASSETS_DIR) + "/scenes/workshop.json";

// Width is x1 - x0 and height y1 - y0. A rectangle whose x0 is not below x1 holds nothing, which
// is how glyphBounds reports that it found no text.
struct WindowRect {
    int x0, y0, x1, y1; // window pixels, y down, inclusive-exclusive
};

// A widget's displayed rectangle in window pixels, from the scene as loaded.
WindowRect windowRectOf(const std::string& path, int width, int height) {
    // Looks the path up in the workshop scene even when the picture is of another one, so the
    // levels' test depends on their dialogue box standing where the workshop's does. No frame is
    // run, so any movement during play is not included.
    platform::World world;
    world.loadSceneFileNow(kWorkshop);
    const platform::GameObject* object = world.findPath(path);
    EXPECT_NE(object, nullptr) << path;
    const auto layout =
        platform::desktop::OverlayLayout::forWindow({static_cast<float>(width), static_cast<float>(height)});
    const auto r = platform::desktop::displayedRect(*object, layout);
    // Overlay y points up, so min() is the bottom left corner and adding the full height gives the
    // top left. With centre (100, 50) and half size (40, 10), min is (60, 40) and the top left
    // (60, 60); the bottom right is (140, 40).
    const Vec2 topLeft = layout.overlayToWindow(r.min() + Vec2(0.0f, r.half.y * 2.0f));
    const Vec2 bottomRight = layout.overlayToWindow(r.max() - Vec2(0.0f, r.half.y * 2.0f));
    // The casts cut off fractions, which is why the tests allow one pixel of slack around these
    // rectangles.
    return {static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(bottomRight.x),
            static_cast<int>(bottomRight.y)};
}

bool isGlyph(png_test::Image::Pixel p) {
    // Judged by the darkest channel, so the speaker's yellow name, with its low blue, is not taken
    // for sentence text.
    return std::min({p.r, p.g, p.b}) > 200;
}

// The bounds of near-white pixels inside a rectangle; x0 > x1 when there are none.
WindowRect glyphBounds(const png_test::Image& image, WindowRect in) {
    // Starts inside out so that the first glyph sets all four sides. For {0, 0, 100, 50} it starts
    // as {100, 50, 0, 0}, and a single glyph pixel at (30, 20) makes it {30, 20, 31, 21}. With no
    // glyph it stays inverted.
    WindowRect found{in.x1, in.y1, in.x0, in.y0};
    for (int y = std::max(0, in.y0); y < std::min(image.height, in.y1); ++y) {
        for (int x = std::max(0, in.x0); x < std::min(image.width, in.x1); ++x) {
            if (isGlyph(image.at(x, y))) {
                found = {std::min(found.x0, x), std::min(found.y0, y), std::max(found.x1, x + 1),
                         std::max(found.y1, y + 1)};
            }
        }
    }
    return found;
}

// How much of a rectangle is as dark as the dialogue box's panel.
double darkShare(const png_test::Image& image, WindowRect in) {
    int dark = 0;
    int all = 0;
    // Clamped to the image and sampled at every second pixel both ways. Text on the panel counts
    // as not dark, so the tests ask for a share of 0.7 and not for all of it.
    for (int y = std::max(0, in.y0); y < std::min(image.height, in.y1); y += 2) {
        for (int x = std::max(0, in.x0); x < std::min(image.width, in.x1); x += 2) {
            dark += brightness(image.at(x, y)) < 45 ? 1 : 0;
            ++all;
        }
    }
    // A rectangle wholly outside the image has no samples and gives 0 instead of dividing by zero.
    return all ? static_cast<double>(dark) / all : 0.0;
}

// Rows of the rectangle that hold glyphs, grouped into bands: one band per line of text.
int textLines(const png_test::Image& image, WindowRect in) {
    int lines = 0;
    bool inLine = false;
    // Not clamped, unlike the two helpers above, so the rectangle must lie inside the image. Lines
    // count apart only when at least one row without glyphs separates them.
    for (int y = in.y0; y < in.y1; ++y) {
        bool any = false;
        for (int x = in.x0; x < in.x1 && !any; ++x) {
            any = isGlyph(image.at(x, y));
        }
        // Counts a band on its first row, so text running to the bottom edge still counts. Rows of
        // no, yes, yes, no, yes give 2.
        lines += any && !inLine ? 1 : 0;
        inLine = any;
    }
    return lines;
}

// Hiding the intro matters for the measurements: its backdrop is dark enough to pass for the box's
// panel, and its text is near white like the sentence.
TEST_F(Screenshot, TheDialogueBoxShowsItsSpeakerAndWrapsTheTypedLineInsideTheBoxInBothOrientations) {
    // Skip the story pages, then start the long first line of the greeting.
    const std::string script = R"([
        {"frame": 1, "call": {"object": "Intro", "behaviour": "GameObject", "operation": "SetActive", "argument": false}},
        {"frame": 2, "call": {"object": "Conversations/Greeting", "behaviour": "DialogueTrigger", "operation": "TriggerDialogue"}}
    ])";
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 720}, Case{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const png_test::Image image = shoot(kWorkshop, 100, c.width, c.height, script);
        ASSERT_EQ(image.width, c.width);
        const WindowRect box = windowRectOf("DialogueBox/Box", c.width, c.height);
        const WindowRect sentence = windowRectOf("DialogueBox/Box/Sentence", c.width, c.height);
        const WindowRect name = windowRectOf("DialogueBox/Box/Name", c.width, c.height);
        EXPECT_LT(box.y0, c.height / 3) << "the box stands at the top edge";

        EXPECT_GT(darkShare(image, box), 0.7) << "the box's dark panel has slid in";

        // Searches the whole box, not just the sentence's rectangle, so that text spilling out of
        // that rectangle widens the bounds and fails the checks below.
        const WindowRect glyphs = glyphBounds(image, box);
        // Fatal, because the inverted bounds of an empty result would make the comparisons after
        // it meaningless.
        ASSERT_LT(glyphs.x0, glyphs.x1) << "the sentence shows";
        EXPECT_GE(glyphs.x0, sentence.x0 - 1);
        EXPECT_LE(glyphs.x1, sentence.x1 + 1) << "the typed line wraps inside its rectangle";
        EXPECT_GE(glyphs.y0, sentence.y0 - 1);
        EXPECT_LE(glyphs.y1, sentence.y1 + 1);
        EXPECT_LT(glyphs.x0 - sentence.x0, (sentence.x1 - sentence.x0) / 20) << "lines start at the left";
        EXPECT_GE(textLines(image, sentence), 2) << "a long line wraps";

        // The speaker's name in its warm yellow, above the sentence.
        int yellow = 0;
        // The blue limit of 140 keeps sentence pixels out of this count, since a glyph pixel has
        // all channels above 200.
        for (int y = name.y0; y < name.y1; ++y) {
            for (int x = name.x0; x < name.x1; ++x) {
                const auto p = image.at(x, y);
                yellow += p.r > 200 && p.g > 160 && p.b < 140 ? 1 : 0;
            }
        }
        EXPECT_GT(yellow, 20) << "the speaker's name shows";
    }
}

// The counterpart of the test above: the intro is hidden but no conversation is triggered, so a
// panel or text in the box's place would have come up by itself.
TEST_F(Screenshot, TheDialogueBoxIsAwayUntilAConversationStarts) {
    const png_test::Image image = shoot(kWorkshop, 30, 1280, 720, R"([
        {"frame": 1, "call": {"object": "Intro", "behaviour": "GameObject", "operation": "SetActive", "argument": false}}
    ])");
    const WindowRect box = windowRectOf("DialogueBox/Box", 1280, 720);
    EXPECT_LT(darkShare(image, box), 0.1) << "no panel where the box opens";
    const WindowRect glyphs = glyphBounds(image, box);
    EXPECT_GE(glyphs.x0, glyphs.x1) << "and no text";
}

TEST_F(Screenshot, AStoryPageCoversTheScreenWithItsTextCentredAndWrapped) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 720}, Case{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const png_test::Image image = shoot(kWorkshop, 205, c.width, c.height); // the page is fully typed
        // The four corners, 2 pixels in from each edge, and a point 40 pixels above the middle of
        // the bottom edge.
        for (const auto& [x, y] :
             {std::pair{2, 2}, std::pair{c.width - 3, 2}, std::pair{2, c.height - 3},
              std::pair{c.width - 3, c.height - 3}, std::pair{c.width / 2, c.height - 40}}) {
            EXPECT_LT(brightness(image.at(x, y)), 30) << "the backdrop covers " << x << "," << y;
        }
        const WindowRect page = windowRectOf("Intro/PageOne", c.width, c.height);
        // Searches the full screen, so near-white pixels anywhere outside the page would stretch
        // the bounds and fail the checks too.
        const WindowRect glyphs = glyphBounds(image, {0, 0, c.width, c.height});
        ASSERT_LT(glyphs.x0, glyphs.x1);
        EXPECT_GE(glyphs.x0, page.x0 - 1) << "wrapped inside the page";
        EXPECT_LE(glyphs.x1, page.x1 + 1);
        EXPECT_GT(glyphs.x0, 2) << "and the page inside the screen";
        EXPECT_LT(glyphs.x1, c.width - 3);
        // The middle of the text may be off by 25 pixels across at 1280 wide and 21 at 1080; down,
        // by 24 at 720 high and 80 at 2400.
        EXPECT_NEAR((glyphs.x0 + glyphs.x1) / 2, c.width / 2, c.width / 50) << "centred across";
        EXPECT_NEAR((glyphs.y0 + glyphs.y1) / 2, c.height / 2, c.height / 30) << "and down";
        EXPECT_GE(textLines(image, page), 3);
    }
}

// A plain TEST without the fixture, so it is not skipped when DISPLAY is unset.
TEST(ScreenshotArguments, BadSceneFailsWithOneClearLine) {
    const GameRun run = runGame("--screenshot /tmp/never-written.png --scene /no/such/scene.json --frames 1");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("fistfall: "), std::string::npos) << run.output;
}

TEST(WindowWithoutDisplay, FailsWithOneLineNamingTheHeadlessRunner) {
    // env -u drops both display variables for this one run, so the test gives the same answer on a
    // machine that has a display.
    const GameRun run =
        runGame("--scene 0 --data-dir /tmp/fistfall-nodisplay", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_NE(run.status, 0);
    // Exactly one newline in the whole output: the message has to end its line, and nothing else
    // may be printed around it.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

} // namespace
#endif

// --- the levels' openings -------------------------------------------------------

TEST_F(Screenshot, EachLevelOpensOnItsControlsAndItsFirstConversation) {
    // The build index is kept as text because the game's --scene argument and the replay helper
    // both take it that way.
    struct Case {
        const char* buildIndex;
        int frames; // the opening conversation has slid in
    };
    for (const Case c : {Case{"1", 150}, Case{"2", 100}, Case{"3", 90}}) {
        SCOPED_TRACE(std::string("level ") + c.buildIndex);
        const png_test::Image image = shoot(c.buildIndex, c.frames, 1280, 720);
        expectWidgetsWhereTheSceneSays(image, c.buildIndex, c.frames, true);
        const WindowRect box = windowRectOf("DialogueBox/Box", 1280, 720);
        EXPECT_GT(darkShare(image, box), 0.7) << "the dialogue box is in";
        const WindowRect glyphs = glyphBounds(image, box);
        EXPECT_LT(glyphs.x0, glyphs.x1) << "its sentence shows";
        // The player in blue at the middle of the view, below the box.
        int blue = 0;
        // Takes every second pixel both ways, 13,200 samples in all, so the 200 asked for below
        // are about 1.5% of the area. A pixel such as (40, 90, 200) counts as blue.
        for (int y = 260; y < 480; y += 2) {
            for (int x = 520; x < 760; x += 2) {
                const auto p = image.at(x, y);
                blue += p.b > p.r + 60 && p.b > p.g + 30 ? 1 : 0;
            }
        }
        EXPECT_GT(blue, 200) << "the player stands in view";
    }
}
