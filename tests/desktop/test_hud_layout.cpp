// The HUD over every level's opening, at a phone held upright (1080x2400) and sideways
// (2400x1080), a laptop's 1280x720 and a small 480x320. By where the layout puts them:
// no counter, label or bar lies under the dialogue box or the pause button. Drawn
// (needs a display, CI runs it under xvfb-run): no text smaller than 12 pixels at
// 480x320, the HUD's labels stand out at least 4.5:1 from what lies around them, and
// a held button is drawn pressed in.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/SceneFixture.h"
#include "DesktopTestSupport.h"
#include "platform/World.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/OverlayLayout.h"
#include "platform/desktop/PanelWayIn.h"
#include "platform/desktop/Renderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace platform::desktop;
using platform::GameObject;
using platform::Vec2;

constexpr int kOpeningFrames = 120; // the opening conversation has slid in
const Vec2 kSizes[] = {{1080, 2400}, {2400, 1080}, {1280, 720}, {480, 320}};

std::string sizeName(Vec2 size) {
    return std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
}

struct Box {
    Vec2 min, max; // window pixels, origin bottom left
    bool overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

Box windowBox(const GameObject& widget, const OverlayLayout& layout) {
    const OverlayRect r = displayedRect(widget, layout);
    return {r.min() * layout.scale, r.max() * layout.scale};
}

const GameObject* rootOf(const GameObject& o) {
    const GameObject* top = &o;
    while (top->parent()) {
        top = top->parent();
    }
    return top;
}

// The HUD: whatever the HUD canvas shows, and the level's own labels and gauges (health).
std::vector<const GameObject*> hudElements(const platform::World& world) {
    std::vector<const GameObject*> out;
    for (const GameObject* o : world.allObjects()) {
        const platform::Widget* w = o->widget();
        if (!w || !o->activeInHierarchy() || !canvasShown(*o) || w->kind == platform::Widget::Kind::Canvas) {
            continue;
        }
        const std::string& root = rootOf(*o)->name();
        const bool gauge = w->kind == platform::Widget::Kind::Slider && !w->interactable;
        const bool label = w->kind == platform::Widget::Kind::Text && !w->text.empty();
        if (root == "Hud" || (root == "Canvas" && (gauge || label))) {
            out.push_back(o);
        }
    }
    return out;
}

class HudLayout : public testing_support::SceneTest {
  protected:
    void openLevel(int level) {
        freshStart("hud-layout");
        newWorld();
        loadAssetScene("level" + std::to_string(level) + ".json");
        for (int i = 0; i < kOpeningFrames; ++i) {
            currentWorld().runFrame(1.0 / 60.0);
        }
    }
};

TEST_F(HudLayout, NothingOfTheHudUnderTheDialogueBoxOrThePauseButton) {
    for (int level = 1; level <= 10; ++level) {
        openLevel(level);
        const platform::World& world = currentWorld();
        const std::vector<const GameObject*> hud = hudElements(world);
        EXPECT_GE(hud.size(), 3u) << "level " << level << ": the kill counter and the health bar at least";
        std::vector<const GameObject*> covers;
        for (const char* path : {"DialogueBox/Box", "PauseMenu/PauseButton"}) {
            if (const GameObject* o = world.findPath(path)) {
                covers.push_back(o);
            }
        }
        ASSERT_EQ(covers.size(), 2u) << "level " << level << " has a dialogue box and a pause button";
        for (const Vec2 size : kSizes) {
            const OverlayLayout layout = OverlayLayout::forWindow(size);
            for (const GameObject* cover : covers) {
                const Box over = windowBox(*cover, layout);
                for (const GameObject* element : hud) {
                    EXPECT_FALSE(windowBox(*element, layout).overlaps(over))
                        << "level " << level << " at " << sizeName(size) << ": " << element->path()
                        << " under " << cover->path();
                }
            }
        }
    }
}

// The dialogue box comes in its way (from the top edge, or upright where it stands) and
// goes again, drawn under the HUD's canvas: nothing of the HUD may lie on that way, or a
// label is written across the speaker's name (levels 4 and 8 put the boss's gauge there;
// upright the box spans nearly the whole width, so the top-left column stands on any way
// down from the edge).
TEST_F(HudLayout, NothingOfTheHudOnTheDialogueBoxsWayIn) {
    for (int level = 1; level <= 10; ++level) {
        openLevel(level);
        const platform::World& world = currentWorld();
        const GameObject* box = world.findPath("DialogueBox/Box");
        ASSERT_NE(box, nullptr) << "level " << level;
        const std::vector<const GameObject*> hud = hudElements(world);
        for (const Vec2 size : kSizes) {
            const OverlayLayout layout = OverlayLayout::forWindow(size);
            const PanelWayIn wayIn = panelWayIn(displayedRect(*box, layout), box->widget()->anchor, layout);
            const Box place = windowBox(*box, layout);
            const Box start{place.min + wayIn.away * layout.scale, place.max + wayIn.away * layout.scale};
            const Box way{glm::min(place.min, start.min), glm::max(place.max, start.max)};
            for (const GameObject* element : hud) {
                EXPECT_FALSE(windowBox(*element, layout).overlaps(way))
                    << "level " << level << " at " << sizeName(size) << ": " << element->path()
                    << " on the dialogue box's way in";
            }
        }
    }
}

// --- drawn

struct Pixel {
    int r, g, b;
    double luminance() const {
        auto linear = [](int c) {
            const double v = c / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    }
};

class HudDrawn : public HudLayout {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the drawing test under xvfb-run -a";
        }
#if defined(__SANITIZE_ADDRESS__)
        // The driver keeps a little of the contexts and targets it makes for the process's
        // life; the quick unwinder cannot walk its frames to the suppressions, so what the
        // drawing allocates is not counted (the same code is leak-checked headless).
        __lsan_disable();
#endif
        std::string error;
        window = desktop_test::openHiddenWindow(64, 64, error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<Renderer>();
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
#if defined(__SANITIZE_ADDRESS__)
        if (!IsSkipped()) {
            __lsan_enable();
        }
#endif
        HudLayout::TearDown();
    }
    // One frame of the current world at `size`, with the window's floor on text; RGB rows top first.
    std::vector<std::uint8_t> draw(Vec2 size) {
        OffscreenTarget target(static_cast<int>(size.x), static_cast<int>(size.y));
        target.bind();
        DrawOptions options;
        options.minTextPixels = 12.0f;
        renderer->draw(currentWorld(), size, options);
        width = static_cast<int>(size.x);
        return target.readRgb();
    }
    Pixel at(const std::vector<std::uint8_t>& rgb, int x, int yFromTop) const {
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<Renderer> renderer;
    int width = 0;
};

TEST_F(HudDrawn, NoTextUnderTwelvePixelsOnASmallScreen) {
    for (int level = 1; level <= 10; ++level) {
        openLevel(level);
        draw({480, 320});
        EXPECT_GE(renderer->stats().smallestText, 12) << "level " << level;
    }
    freshStart("hud-layout");
    newWorld();
    loadAssetScene("menu.json");
    draw({480, 320});
    EXPECT_GE(renderer->stats().smallestText, 12) << "the menu";
}

// Each label's darkest and brightest pixels: the light glyphs against the outline around them.
TEST_F(HudDrawn, HudLabelsStandOutFromTheSky) {
    openLevel(1);
    const Vec2 size{1280, 720};
    const std::vector<std::uint8_t> rgb = draw(size);
    const OverlayLayout layout = OverlayLayout::forWindow(size);
    for (const char* path : {"Hud/KillLabel", "Hud/KillText", "Canvas/HealthLabel"}) {
        const GameObject* label = currentWorld().findPath(path);
        ASSERT_NE(label, nullptr) << path;
        const Box box = windowBox(*label, layout);
        double darkest = 1.0;
        double brightest = 0.0;
        for (int y = static_cast<int>(box.min.y) + 1; y < static_cast<int>(box.max.y) - 1; ++y) {
            for (int x = static_cast<int>(box.min.x) + 1; x < static_cast<int>(box.max.x) - 1; ++x) {
                const double l = at(rgb, x, static_cast<int>(size.y) - 1 - y).luminance();
                darkest = std::min(darkest, l);
                brightest = std::max(brightest, l);
            }
        }
        EXPECT_GE((brightest + 0.05) / (darkest + 0.05), 4.5) << path;
    }
}

TEST_F(HudDrawn, AHeldButtonIsDrawnPressedIn) {
    freshStart("hud-layout");
    newWorld();
    loadAssetScene("menu.json");
    currentWorld().runFrame(1.0 / 60.0);
    const Vec2 size{1280, 720};
    const GameObject* button = currentWorld().findPath("Canvas/Level1");
    ASSERT_NE(button, nullptr);
    const OverlayLayout layout = OverlayLayout::forWindow(size);
    const Box box = windowBox(*button, layout);
    // Inside, near the top corner, clear of the label.
    const int x = static_cast<int>(box.min.x + (box.max.x - box.min.x) * 0.1f);
    const int yFromTop = static_cast<int>(size.y - box.max.y + (box.max.y - box.min.y) * 0.15f);
    const Pixel up = at(draw(size), x, yFromTop);
    const platform::Vec3 centre = button->transform().position();
    currentWorld().pointerDown(5, {centre.x, centre.y});
    currentWorld().runFrame(1.0 / 60.0);
    ASSERT_TRUE(currentWorld().isPressed(*button));
    const Pixel held = at(draw(size), x, yFromTop);
    EXPECT_LT(held.luminance(), up.luminance() * 0.8) << "held darker";
    // Let go beside it (no click, so the menu stays).
    currentWorld().pointerDrag(5, {80.0f, 80.0f});
    currentWorld().pointerUp(5, {80.0f, 80.0f});
    currentWorld().runFrame(1.0 / 60.0);
    ASSERT_FALSE(currentWorld().isPressed(*button));
    const Pixel released = at(draw(size), x, yFromTop);
    EXPECT_NEAR(released.luminance(), up.luminance(), 0.02) << "back up once let go";
}

} // namespace
#endif
