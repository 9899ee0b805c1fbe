// The win and death menus of every level and the story pages, laid out at a
// laptop's 1280x720 and a phone's 2400x1080 and 1080x2400: every text and
// button lies on the screen and clear of the others shown with it (a page that
// comes later is checked against what it will stand beside), and the
// menu's panel, drawn after the dialogue box, covers it. Layout only: no display.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/SceneFixture.h"
#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

using namespace platform::desktop;
using platform::GameObject;
using platform::Vec2;
using platform::Widget;

const Vec2 kSizes[] = {{1280, 720}, {2400, 1080}, {1080, 2400}};

struct Piece {
    const GameObject* object;
    bool shownAtOnce; // shown when the menu opens; the others come later
};

bool shownUnder(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parent()) {
        if (p == &root) {
            return true; // the menu itself is shown when it opens
        }
        if (!p->activeSelf()) {
            return false;
        }
    }
    return true;
}

void collect(const GameObject& o, const GameObject& root, std::vector<Piece>& out) {
    if (const Widget* w = o.widget();
        w && (w->kind == Widget::Kind::Text || w->kind == Widget::Kind::Button)) {
        out.push_back({&o, shownUnder(o, root)});
    }
    for (const GameObject* child : o.children()) {
        collect(*child, root, out);
    }
}

// Laid out as the screen shows it, in overlay pixels: pieces that touch read as one.
constexpr float kGap = 8.0f;
bool overlaps(const OverlayRect& a, const OverlayRect& b) {
    return a.min().x < b.max().x + kGap && b.min().x < a.max().x + kGap && a.min().y < b.max().y + kGap &&
           b.min().y < a.max().y + kGap;
}

// Index of an object in drawing order (scene order, depth first).
int drawOrder(const platform::World& world, const GameObject* target) {
    int index = 0;
    for (const GameObject* o : world.allObjects()) {
        if (o == target) {
            return index;
        }
        ++index;
    }
    return -1;
}

class MenuLayout : public testing_support::SceneTest {
  protected:
    void expectLaidOut(const std::string& scene, const std::string& menuPath) {
        const GameObject* menu = currentWorld().findPath(menuPath);
        ASSERT_NE(menu, nullptr) << scene << " " << menuPath;
        std::vector<Piece> pieces;
        collect(*menu, *menu, pieces);
        ASSERT_GE(pieces.size(), 2u) << scene << " " << menuPath;
        for (const Vec2 size : kSizes) {
            const OverlayLayout layout = OverlayLayout::forWindow(size);
            const std::string at = scene + " " + menuPath + " at " + std::to_string(int(size.x)) + "x" +
                                   std::to_string(int(size.y)) + ": ";
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const OverlayRect a = displayedRect(*pieces[i].object, layout);
                EXPECT_GE(a.min().x, 0.0f) << at << pieces[i].object->name();
                EXPECT_GE(a.min().y, 0.0f) << at << pieces[i].object->name();
                EXPECT_LE(a.max().x, layout.logical.x) << at << pieces[i].object->name();
                EXPECT_LE(a.max().y, layout.logical.y) << at << pieces[i].object->name();
                for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                    const OverlayRect b = displayedRect(*pieces[j].object, layout);
                    const bool later = !pieces[i].shownAtOnce || !pieces[j].shownAtOnce;
                    if ((!pieces[i].shownAtOnce && !pieces[j].shownAtOnce) ||
                        (later && a.centre == b.centre)) {
                        continue; // pages that take turns, one in the other's place
                    }
                    EXPECT_FALSE(overlaps(a, b))
                        << at << pieces[i].object->name() << " and " << pieces[j].object->name();
                }
            }
        }
    }

    // The menu's own panel covers the whole screen, almost opaque, over the dialogue box.
    void expectCoversTheDialogueBox(const std::string& scene, const std::string& menuPath) {
        const platform::World& world = currentWorld();
        const GameObject* box = world.findPath("DialogueBox");
        if (!box) {
            return;
        }
        const GameObject* panel = world.findPath(menuPath + "/Panel");
        ASSERT_NE(panel, nullptr) << scene << " " << menuPath;
        EXPECT_GE(panel->widget()->color.w, 0.9f) << scene << " " << menuPath << ": the box shows through";
        EXPECT_GT(drawOrder(world, panel), drawOrder(world, box)) << scene << " " << menuPath;
        for (const Vec2 size : kSizes) {
            const OverlayLayout layout = OverlayLayout::forWindow(size);
            const OverlayRect cover = displayedRect(*panel, layout);
            EXPECT_LE(cover.min().x, 0.0f);
            EXPECT_LE(cover.min().y, 0.0f);
            EXPECT_GE(cover.max().x, layout.logical.x);
            EXPECT_GE(cover.max().y, layout.logical.y);
        }
    }
};

TEST_F(MenuLayout, WinAndDeathMenusReadAtEverySizeAndCoverTheDialogue) {
    for (int level = 1; level <= 10; ++level) {
        const std::string scene = "level" + std::to_string(level) + ".json";
        freshStart("menu-layout");
        newWorld();
        loadAssetScene(scene);
        for (const char* menu : {"WinMenu", "DeathMenu"}) {
            expectLaidOut(scene, menu);
            expectCoversTheDialogueBox(scene, menu);
        }
    }
}

TEST_F(MenuLayout, StoryPagesReadAtEverySize) {
    freshStart("menu-layout");
    newWorld();
    loadAssetScene("workshop.json");
    expectLaidOut("workshop.json", "Intro");
}

} // namespace
#endif
