// The settings panel over the menu and over a level's pause menu, laid out at a
// laptop's 1280x720, a phone's 2400x1080 and 1080x2400 and a small 480x320:
// every label, slider, switch and button on the screen and clear of the others,
// each control at least 40 dp tall on a phone, the panel covering the screen, and
// the panel's controls in the lower part of an upright phone, where a thumb reaches;
// and the pause menu with its way in.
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

const Vec2 kSizes[] = {{1280, 720}, {2400, 1080}, {1080, 2400}, {480, 320}};

constexpr float kGap = 8.0f; // pieces closer than this read as one
bool overlaps(const OverlayRect& a, const OverlayRect& b) {
    return a.min().x < b.max().x + kGap && b.min().x < a.max().x + kGap && a.min().y < b.max().y + kGap &&
           b.min().y < a.max().y + kGap;
}

class SettingsLayout : public testing_support::SceneTest {
  protected:
    // `panelPath` covers the screen; with `minimum` pieces or more, laid out apart.
    void expectLaidOut(const std::string& panelPath, std::size_t minimum = 12) {
        const GameObject* panel = currentWorld().findPath(panelPath);
        ASSERT_NE(panel, nullptr) << panelPath;
        std::vector<const GameObject*> pieces;
        for (const GameObject* child : panel->children()) {
            if (child->widget()) {
                pieces.push_back(child);
            }
        }
        ASSERT_GE(pieces.size(), minimum) << panelPath;
        for (const Vec2 size : kSizes) {
            const OverlayLayout layout = OverlayLayout::forWindow(size);
            const std::string at =
                panelPath + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + ": ";
            const OverlayRect cover = displayedRect(*panel, layout);
            EXPECT_LE(cover.min().x, 0.0f) << at;
            EXPECT_LE(cover.min().y, 0.0f) << at;
            EXPECT_GE(cover.max().x, layout.logical.x) << at;
            EXPECT_GE(cover.max().y, layout.logical.y) << at;
            if (minimum >= 12) {
                EXPECT_GE(panel->widget()->color.w, 0.95f)
                    << at << "what lies under it does not show through";
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const OverlayRect a = displayedRect(*pieces[i], layout);
                const std::string name = pieces[i]->name();
                EXPECT_GE(a.min().x, 0.0f) << at << name;
                EXPECT_GE(a.min().y, 0.0f) << at << name;
                EXPECT_LE(a.max().x, layout.logical.x) << at << name;
                EXPECT_LE(a.max().y, layout.logical.y) << at << name;
                const Widget::Kind kind = pieces[i]->widget()->kind;
                if (kind != Widget::Kind::Text && minimum >= 12) {
                    // 40 dp on a phone, whose short side of 360 dp spans 720 overlay pixels:
                    // seven rows and a title must fit a phone's height held sideways.
                    EXPECT_GE(a.half.y * 2.0f, 80.0f) << at << name;
                    if (size.y > size.x) {
                        EXPECT_LT(a.max().y, layout.logical.y * 0.5f)
                            << at << name << ": within a thumb's reach";
                    }
                }
                for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                    EXPECT_FALSE(overlaps(a, displayedRect(*pieces[j], layout)))
                        << at << name << " and " << pieces[j]->name();
                }
            }
        }
    }
};

TEST_F(SettingsLayout, FromTheMenu) {
    freshStart("settings-layout");
    newWorld();
    loadTestScene(0);
    expectLaidOut("Canvas/Settings");
}

TEST_F(SettingsLayout, FromEveryLevelsPauseMenu) {
    for (int level = 1; level <= 10; ++level) {
        freshStart("settings-layout");
        newWorld();
        loadTestScene(level);
        expectLaidOut("PauseMenu/Settings");
        expectLaidOut("PauseMenu/PausePanel", 6); // its way into the panel beside Save replay
    }
}

} // namespace
#endif
