// The overlay in windows of any size: where widgets are drawn, and that a
// press where a widget is drawn reaches it in the engine.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "core/Vocabulary.h"
#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"
#include "platform/desktop/Renderer.h"

namespace {

using namespace platform::desktop;
using desktop_test::Probe;
using platform::Vec2;

// These tests follow a point through three spaces: window pixels, overlay pixels scaled to the
// window, and the reference screen on which the engine finds widgets. A layout is made for a
// window size, displayedRect tells where a widget is drawn in it, and PointerRouter turns a press
// there into the reference point that World::widgetAt must resolve to the same widget. Tests that
// load a scene file first restore the static start values, because that registry is shared by the
// whole process.
struct WindowCase {
    const char* name;
    Vec2 size;
};
// The shapes cover the reference's own proportions, at three sizes, and windows that are wider,
// squarer and upright, so anchors are tried with spare room on either axis and with none.
const WindowCase kWindows[] = {
    {"reference", {1280, 720}},   {"full HD", {1920, 1080}}, {"small", {640, 360}},
    {"ultra-wide", {2560, 1080}}, {"square", {1000, 1000}},  {"portrait phone", {720, 1600}},
};

// A window that is not upright takes the smaller of width / 1280 and height / 720 as its scale,
// and the logical size is the window divided by that. For 2560x1080 the ratios are 2 and 1.5, so
// the scale is 1.5 and the overlay is 1706.667 by 720. A square window follows the same rule: 1000
// / 1280 is 0.78125, and the spare room goes to the height.
TEST(OverlayLayout, ScalesToFitAndGivesTheSpareRoomToTheLongerSide) {
    struct Case {
        Vec2 window;
        float scale;
        Vec2 logical;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},
        {{1920, 1080}, 1.5f, {1280, 720}},
        {{2560, 1080}, 1.5f, {1706.667f, 720}},
        {{1000, 1000}, 0.78125f, {1280, 1280}},
        // Upright, the width spans 720 overlay pixels, not the reference's 1280.
        {{640, 720}, 640.0f / 720.0f, {720, 810}},
        {{1080, 2400}, 1.5f, {720, 1600}},
    };
    for (const Case& c : cases) {
        const OverlayLayout l = OverlayLayout::forWindow(c.window);
        EXPECT_FLOAT_EQ(l.scale, c.scale) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(l.logical.x, c.logical.x, 1e-2f);
        EXPECT_NEAR(l.logical.y, c.logical.y, 1e-2f);
        // An upright window is 720 overlay pixels wide, fewer than the reference's 1280, so its
        // width may shrink. The height never drops below 720 in these cases.
        if (c.window.x >= c.window.y) {
            EXPECT_GE(l.growth().x, 0.0f);
        }
        EXPECT_GE(l.growth().y, 0.0f);
    }
}

TEST(OverlayLayout, WindowAndOverlayPointsMapBothWays) {
    for (const WindowCase& w : kWindows) {
        const OverlayLayout l = OverlayLayout::forWindow(w.size);
        // Window origin is top left, y down; overlay origin bottom left, y up.
        EXPECT_NEAR(l.windowToOverlay({0, 0}).y, l.logical.y, 1e-3f) << w.name;
        EXPECT_NEAR(l.windowToOverlay(w.size).x, l.logical.x, 1e-3f) << w.name;
        EXPECT_NEAR(l.windowToOverlay(w.size).y, 0.0f, 1e-3f) << w.name;
        // The point (13, 700) lies below the 360-row window, so the mapping must also hold outside
        // the window and not clamp to its edges.
        for (const Vec2 p : {Vec2(0, 0), Vec2(13, 700), Vec2(w.size.x * 0.3f, w.size.y * 0.8f)}) {
            const Vec2 back = l.overlayToWindow(l.windowToOverlay(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f) << w.name;
            EXPECT_NEAR(back.y, p.y, 1e-3f) << w.name;
        }
    }
}

class OverlayOnDemo : public ::testing::Test {
  protected:
    platform::World world;
    // Both pointers are borrowed from the world and stay good only as long as it keeps the
    // objects.
    platform::GameObject* knob = nullptr;
    platform::GameObject* button = nullptr;
    void SetUp() override {
        // Statics changed by an earlier test in this process would otherwise carry over into the
        // loaded scene.
        platform::StaticRegistry::instance().restoreStartValues();
        world.loadSceneFileNow(desktop_test::demoScenePath());
        desktop_test::runFrame(world);
        knob = world.findPath("Canvas/Joystick");
        button = world.findPath("Canvas/InteractButton");
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(button, nullptr);
    }
};

// Margins are counted in overlay pixels, which is why one set of numbers fits all the windows. The
// knob's 120 become 180 window pixels at scale 1.5 and 60 at scale 0.5.
TEST_F(OverlayOnDemo, AnchoredWidgetsKeepTheirMarginsToTheirCorner) {
    for (const WindowCase& w : kWindows) {
        const OverlayLayout l = OverlayLayout::forWindow(w.size);
        // Knob anchored bottom left: 120 overlay pixels from the left, 120 from the bottom.
        const OverlayRect k = displayedRect(*knob, l);
        EXPECT_NEAR(k.min().x, 120.0f, 1e-3f) << w.name;
        EXPECT_NEAR(k.min().y, 120.0f, 1e-3f) << w.name;
        // Button anchored bottom right: 80 from the right edge, 100 from the bottom.
        const OverlayRect b = displayedRect(*button, l);
        EXPECT_NEAR(l.logical.x - b.max().x, 80.0f, 1e-2f) << w.name;
        EXPECT_NEAR(b.min().y, 100.0f, 1e-3f) << w.name;
        EXPECT_NEAR(b.half.x, 60.0f, 1e-3f) << "widgets keep their size";
        // The root canvas stretches over the whole window.
        const OverlayRect canvas = displayedRect(*world.findPath("Canvas"), l);
        EXPECT_NEAR(canvas.min().x, 0.0f, 1e-2f);
        EXPECT_NEAR(canvas.max().x, l.logical.x, 1e-2f);
        EXPECT_NEAR(canvas.max().y, l.logical.y, 1e-2f);
    }
}

// The press takes the whole path a real one does: drawn rectangle, window pixel, reference point,
// widget. Drawing and hit testing can only agree here if both apply the anchors in the same way.
TEST_F(OverlayOnDemo, APressWhereAWidgetIsDrawnReachesItAtAnyWindowSize) {
    PointerRouter router(world);
    for (const WindowCase& w : kWindows) {
        const OverlayLayout l = OverlayLayout::forWindow(w.size);
        for (platform::GameObject* target : {knob, button}) {
            const OverlayRect r = displayedRect(*target, l);
            // The corners are pulled in by 2 overlay pixels, so rounding on the way through the
            // window and back cannot push a point over the edge. The button's half width of 60
            // becomes 58.
            const Vec2 inset = r.half - Vec2(2.0f);
            for (const Vec2 corner : {Vec2(0, 0), Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
                const Vec2 windowPoint = l.overlayToWindow(r.centre + corner * inset);
                EXPECT_EQ(world.widgetAt(router.referencePointFor(windowPoint, l)), target)
                    << w.name << " " << target->name() << " at " << corner.x << "," << corner.y;
            }
            // Just outside the drawn rectangle misses.
            const Vec2 outside = l.overlayToWindow(r.centre + Vec2(r.half.x + 6.0f, 0.0f));
            // The check is only that the target is missed, since something else may lie at that
            // point.
            EXPECT_NE(world.widgetAt(router.referencePointFor(outside, l)), target) << w.name;
        }
    }
}

// The button's reference centre is (1140, 160). This window adds 426.667 overlay pixels of width,
// so a centred overlay would put the button at x 1353.3, while its anchor puts it at 1566.7,
// spanning 1506.7 to 1626.7. The press at 1353.3 is therefore well to the left of it.
TEST_F(OverlayOnDemo, OnAWideWindowTheReferencePlaceIsNoLongerTheButton) {
    const OverlayLayout l = OverlayLayout::forWindow({2560, 1080});
    PointerRouter router(world);
    // Where the button would be drawn without its anchor (centred overlay): nothing is
    // drawn there, so the press must reach nothing, not the button's reference place.
    const Vec2 unanchored = l.overlayToWindow(Vec2(1140, 160) + l.growth() * 0.5f);
    // The lookup by drawn place and the route through the engine are asked separately, and both
    // must find nothing.
    EXPECT_EQ(displayedWidgetAt(world, l.windowToOverlay(unanchored), l), nullptr);
    EXPECT_EQ(world.widgetAt(router.referencePointFor(unanchored, l)), nullptr);
}

TEST(OverlayRouter, DragOnAWideWindowMovesTheStickByReferencePixels) {
    platform::StaticRegistry::instance().restoreStartValues();
    platform::World world;
    world.loadSceneFileNow(desktop_test::probeScenePath());
    desktop_test::runFrame(world);
    // The list is static and shared between tests. Clearing it after the first frame leaves only
    // the calls that the presses below cause.
    Probe::calls.clear();
    const OverlayLayout l = OverlayLayout::forWindow({2560, 1080});
    PointerRouter router(world);
    const Vec2 knobAt = l.overlayToWindow(displayedRect(*world.findPath("Canvas/Knob"), l).centre);
    const Vec2 punchAt = l.overlayToWindow(displayedRect(*world.findPath("Canvas/PunchButton"), l).centre);

    // Two fingers at once: one holds the stick 30 overlay pixels right, the other punches.
    router.down(2, knobAt, l);
    // At scale 1.5 this is 45.75 window pixels, or 30.5 overlay pixels, which the stick cuts to
    // 30. The extra half keeps rounding from turning it into 29. The axis of 0.6 is 30 / 50.
    router.drag(2, knobAt + Vec2(30.5f * l.scale, 0.0f), l); // the stick keeps whole pixels
    router.down(3, punchAt, l);
    desktop_test::runFrame(world);
    EXPECT_FLOAT_EQ(world.input().axis(fistfall::inputs::Horizontal), 0.6f);
    EXPECT_EQ(Probe::calls, (std::vector<std::string>{"AttackUnarmed"}));

    // Lifting the punching finger must leave the other finger's hold on the stick alone.
    router.up(3, punchAt, l);
    // A drag is measured from where the finger went down, not from its last place, so the earlier
    // move to the right is gone and Horizontal returns to 0. Moving down the window gives a
    // negative Vertical: -20 / 50 is -0.4.
    router.drag(2, knobAt + Vec2(0.0f, 20.5f * l.scale), l); // window y runs down
    desktop_test::runFrame(world);
    EXPECT_FLOAT_EQ(world.input().axis(fistfall::inputs::Horizontal), 0.0f);
    EXPECT_FLOAT_EQ(world.input().axis(fistfall::inputs::Vertical), -0.4f);
    EXPECT_TRUE(router.isHeld(2));

    // The stick's axis is read again after a frame, to show that letting go also centres it and
    // does not just forget the finger.
    router.releaseAll();
    desktop_test::runFrame(world);
    EXPECT_FALSE(router.isHeld(2));
    EXPECT_FLOAT_EQ(world.input().axis(fistfall::inputs::Vertical), 0.0f);
}

TEST(OverlayRouter, HiddenCanvasesAndCoveredWidgetsDoNotTakePresses) {
    platform::StaticRegistry::instance().restoreStartValues();
    platform::World world;
    world.loadSceneFileNow(desktop_test::probeScenePath());
    const OverlayLayout l = OverlayLayout::forWindow({1920, 1080});
    platform::GameObject* menuButton = world.findPath("Canvas/Menu/MenuInteract");
    const Vec2 menuCentre = displayedRect(*menuButton, l).centre;
    EXPECT_FALSE(canvasShown(*menuButton));
    EXPECT_EQ(displayedWidgetAt(world, menuCentre, l), nullptr);
    // Only the flag changes and no frame runs in between, so the lookup must read the canvas's
    // state at the moment of the press.
    world.findPath("Canvas/Menu")->widget()->canvasEnabled = true;
    EXPECT_EQ(displayedWidgetAt(world, menuCentre, l), menuButton);

    platform::GameObject* covered = world.findPath("Canvas/CoveredSwap");
    EXPECT_EQ(displayedWidgetAt(world, displayedRect(*covered, l).centre, l), world.findPath("Canvas/Cover"))
        << "later in the hierarchy is on top";
}

// On the reference screen Left spans 460 to 660 and Right 600 to 800, sharing 600 to 660. On the
// wide window Left stays at 560 while Right moves by 426.667 to 1126.667, so they no longer touch.
TEST(OverlayRouter, WidgetsThatOverlapOnlyInTheReferenceStillGetTheirOwnPresses) {
    // Two buttons overlapping in the reference; on a wide window their anchors pull them apart.
    platform::World world;
    auto& canvas = world.createObject("Canvas");
    canvas.addWidget(platform::Widget::Kind::Canvas).size = {1280, 720};
    canvas.transform().setPosition({640, 360, 0});
    // Children are added in the order of the calls, and that order decides which one is on top
    // where they overlap.
    auto button = [&](const char* name, float x, Vec2 anchor) -> platform::GameObject& {
        auto& o = world.createObject(name, &canvas);
        auto& w = o.addWidget(platform::Widget::Kind::Button);
        w.size = {200, 200};
        w.anchor = anchor;
        o.transform().setPosition({x, 360, 0});
        return o;
    };
    platform::GameObject& left = button("Left", 560, {0, 0.5f});
    platform::GameObject& right = button("Right", 700, {1, 0.5f});
    world.addToScene(canvas);
    const OverlayLayout wide = OverlayLayout::forWindow({2560, 1080});
    PointerRouter router(world);
    for (platform::GameObject* target : {&left, &right}) {
        const OverlayRect r = displayedRect(*target, wide);
        // 90 is just inside the half width of 100. Left's point at +90 is 650 on the reference
        // screen, which Right covers too, so undoing the anchor's shift alone would give the press
        // to Right. The router has to return a point that reaches the widget drawn there.
        for (const float dx : {-90.0f, 0.0f, 90.0f}) {
            const Vec2 at = wide.overlayToWindow(r.centre + Vec2(dx, 0.0f));
            EXPECT_EQ(world.widgetAt(router.referencePointFor(at, wide)), target)
                << target->name() << " " << dx;
        }
    }
    // Where they overlap on the reference screen itself, the later one is on top.
    const OverlayLayout reference = OverlayLayout::forWindow({1280, 720});
    // x 630 lies in the shared strip, and Right was created after Left.
    EXPECT_EQ(world.widgetAt(router.referencePointFor(reference.overlayToWindow({630, 360}), reference)),
              &right);
}

TEST(OverlayInterstitial, OwnAdvertPanelOnlyWhenTheSceneHasNone) {
    platform::World world;
    auto advert = world.adverts().create("unit");
    advert->load();
    // Loading takes frames to finish. The limit of 120 makes an advert that never loads fail the
    // assertion below and not hang the test.
    for (int i = 0; i < 120 && !advert->isLoaded(); ++i) {
        desktop_test::runFrame(world);
    }
    ASSERT_TRUE(advert->isLoaded());
    EXPECT_FALSE(needsOwnInterstitial(world, "InterstitialPanel")) << "nothing shown yet";
    advert->show();
    EXPECT_TRUE(needsOwnInterstitial(world, "InterstitialPanel"));
    auto& panelOwner = world.createObject("Adverts");
    panelOwner.addBehaviour("InterstitialPanel");
    world.addToScene(panelOwner);
    EXPECT_FALSE(needsOwnInterstitial(world, "InterstitialPanel")) << "the scene draws its own panel";
    // An inactive panel counts as no panel, as it would draw nothing.
    panelOwner.setActive(false);
    EXPECT_TRUE(needsOwnInterstitial(world, "InterstitialPanel"));
    for (int i = 0; i < 30; ++i) {
        desktop_test::runFrame(world); // past the guard against presses meant for the menu
    }
    world.adverts().closeShown();
    // The scene's panel is still inactive, so this false can only come from the advert having
    // closed.
    EXPECT_FALSE(needsOwnInterstitial(world, "InterstitialPanel"));
}

} // namespace
#endif
