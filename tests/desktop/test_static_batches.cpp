// What stands still is merged and drawn in a call per shading, and merged again
// when a piece is switched off, on or destroyed: the piece leaves the picture or
// comes back, the rest stays. A piece that moves leaves the batches and is drawn
// where it went. Copies of one shape cost one call however many; what lies out
// of view costs none, and a figure out of view is not even posed. Drawn offscreen through the renderer
// itself; needs a display (CI runs it under xvfb-run), skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/SceneFixture.h"
#include "DesktopTestSupport.h"
#include "platform/World.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/Renderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace platform::desktop;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Where a pillar's own hue shows: how many pixels, and their mean column.
struct Seen {
    int pixels = 0;
    double column = 0.0;
};

// A hidden window's context, the renderer, an offscreen target and a scene of the tests' data.
class OffscreenDrawing : public testing_support::SceneTest {
  protected:
    void open(const std::string& scene) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the drawing test under xvfb-run -a";
        }
#if defined(__SANITIZE_ADDRESS__)
        // The driver's allocations while it draws go uncounted (the same code is leak-checked headless).
        __lsan_disable();
#endif
        std::string error;
        window = desktop_test::openHiddenWindow(64, 64, error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<Renderer>();
        target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
        freshStart("offscreen-drawing");
        newWorld();
        loadTestScene(scene);
    }
    void TearDown() override {
        target.reset();
        renderer.reset();
        window.reset();
#if defined(__SANITIZE_ADDRESS__)
        if (!IsSkipped()) {
            __lsan_enable();
        }
#endif
        SceneTest::TearDown();
    }

    // A frame of the game, then one drawn.
    const DrawStats& frame() {
        currentWorld().runFrame(1.0 / 60.0);
        target->bind();
        renderer->draw(currentWorld(), Vec2(kWidth, kHeight));
        rgb = target->readRgb();
        return renderer->stats();
    }

    // Pixels whose channel `c` clearly outweighs the other two: a pillar's lit face.
    Seen hue(int c) const {
        Seen seen;
        double columns = 0.0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                const int own = p[c];
                const int others = std::max(p[(c + 1) % 3], p[(c + 2) % 3]);
                if (own > 60 && own > 2 * others) {
                    ++seen.pixels;
                    columns += x;
                }
            }
        }
        seen.column = seen.pixels > 0 ? columns / seen.pixels : -1.0;
        return seen;
    }

    GameObject& object(const std::string& path) {
        GameObject* o = currentWorld().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    std::unique_ptr<GlWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<OffscreenTarget> target;
    std::vector<std::uint8_t> rgb;
};

class StillWorld : public OffscreenDrawing {
  protected:
    void SetUp() override { open("desktop/still_world.json"); }
};

class FiguresInARow : public OffscreenDrawing {
  protected:
    void SetUp() override { open("desktop/figures_in_a_row.json"); }
};

constexpr int kRed = 0;
constexpr int kGreen = 1;
constexpr int kBlue = 2;

TEST_F(StillWorld, IsMergedOnceAndDrawnInACallPerShading) {
    const DrawStats first = frame();
    EXPECT_GE(first.merges, 1);
    // The floor (ground) and the three pillars (plain): two shadings in view, two calls.
    EXPECT_EQ(first.worldCalls, 2);
    for (const int c : {kRed, kGreen, kBlue}) {
        EXPECT_GT(hue(c).pixels, 100) << "pillar " << c;
    }
    for (int i = 0; i < 3; ++i) {
        const DrawStats& again = frame();
        EXPECT_EQ(again.merges, 0) << "nothing changed, nothing merged, frame " << i;
        EXPECT_EQ(again.worldCalls, 2);
    }
}

TEST_F(StillWorld, IsMergedAgainWhenAPieceIsSwitchedOffOnOrDestroyed) {
    frame();
    const int blue = hue(kBlue).pixels;
    ASSERT_GT(hue(kRed).pixels, 100);

    object("Red").setActive(false);
    EXPECT_GE(frame().merges, 1);
    EXPECT_EQ(hue(kRed).pixels, 0) << "a piece switched off is no longer drawn";
    EXPECT_EQ(hue(kBlue).pixels, blue) << "the rest of its batch is";
    EXPECT_EQ(frame().merges, 0);

    object("Red").setActive(true);
    EXPECT_GE(frame().merges, 1);
    EXPECT_GT(hue(kRed).pixels, 100) << "switched on again, it is drawn again";

    currentWorld().destroy(&object("Green")); // gone at the end of the game's frame, before the drawing
    EXPECT_GE(frame().merges, 1);
    EXPECT_EQ(hue(kGreen).pixels, 0) << "a destroyed piece is no longer drawn";
    EXPECT_EQ(hue(kBlue).pixels, blue);
}

TEST_F(StillWorld, APieceThatMovesIsDrawnWhereItWent) {
    frame();
    const double blueColumn = hue(kBlue).column;
    ASSERT_LT(hue(kRed).column, blueColumn);

    object("Red").transform().setPosition(Vec3(6.0f, 1.5f, 5.0f)); // from left of blue to its right
    EXPECT_GE(frame().merges, 1) << "it leaves the batch";
    EXPECT_GT(hue(kRed).column, blueColumn);
    EXPECT_GT(hue(kRed).pixels, 100);

    object("Red").transform().setPosition(Vec3(-6.0f, 1.5f, 5.0f));
    EXPECT_EQ(frame().merges, 0) << "once out, its moves cost no merge";
    EXPECT_LT(hue(kRed).column, hue(kGreen).column);
}

TEST_F(StillWorld, CopiesOfAShapeShareACallAndWhatIsOutOfViewCostsNone) {
    const int all = frame().drawCalls;
    GameObject& crates = object("Crates");
    for (std::size_t i = 1; i < crates.children().size(); ++i) {
        crates.children()[i]->setActive(false);
    }
    EXPECT_EQ(frame().drawCalls, all) << "one crate or twelve: one call";
    crates.setActive(false);
    EXPECT_EQ(frame().drawCalls, all - 1);

    // Behind the camera, and far along the lane in a shading of its own.
    object("Behind").setActive(false);
    object("FarAhead").setActive(false);
    EXPECT_EQ(frame().drawCalls, all - 1);
}

TEST_F(FiguresInARow, OfOneModelShareACallPerMeshAndOneOutOfViewIsNotPosed) {
    const DrawStats three = frame();
    EXPECT_EQ(three.figures, 3) << "the one behind the camera is not posed";
    ASSERT_GT(three.figureCalls, 0);
    object("Left").setActive(false);
    object("Right").setActive(false);
    const DrawStats one = frame();
    EXPECT_EQ(one.figures, 1);
    EXPECT_EQ(one.figureCalls, three.figureCalls) << "one figure or three: a call per mesh";
    object("Middle").setActive(false);
    const DrawStats none = frame();
    EXPECT_EQ(none.figures, 0);
    EXPECT_EQ(none.figureCalls, 0);
}

} // namespace
#endif
