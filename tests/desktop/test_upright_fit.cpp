// Every widget of every scene and template, shown or not yet, fits a phone
// held upright (720 overlay pixels across) and a laptop's 16:9: nothing is
// cut by the screen's edge but backdrops that stretch over it.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/SceneFixture.h"
#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::desktop;
using platform::GameObject;
using platform::Vec2;

class UprightFit : public testing_support::SceneTest {};

// True for widgets that may pass the screen's edge. It dereferences the widget, so callers must
// first check that the object has one.
bool stretches(const GameObject& o) {
    return o.widget()->kind == platform::Widget::Kind::Canvas || o.widget()->stretch;
}

TEST_F(UprightFit, EveryWidgetLiesInsideTheScreenAtBothShapes) {
    std::vector<std::string> scenes;
    for (const auto& entry : fs::directory_iterator(std::string(FISTFALL_ASSETS_DIR) + "/scenes")) {
        const std::string name = entry.path().filename().string();
        // build.json lies in the same folder but is not loaded as a scene.
        if (entry.path().extension() == ".json" && name != "build.json") {
            scenes.push_back(name);
        }
    }
    // Keeps the test from passing on an empty or wrong folder, where the loops would check
    // nothing.
    ASSERT_GE(scenes.size(), 8u);
    int checked = 0;
    for (const std::string& scene : scenes) {
        freshStart("upright-fit");
        newWorld();
        loadAssetScene(scene);
        // Fetched only after newWorld(), so that it refers to this scene's world and not the
        // previous one's.
        platform::World& world = currentWorld();
        world.runFrame(1.0 / 60.0);
        for (const Vec2 window : {Vec2(1080.0f, 2400.0f), Vec2(1280.0f, 720.0f)}) {
            const OverlayLayout layout = OverlayLayout::forWindow(window);
            for (const GameObject* o : world.allObjects()) {
                // The null check must come first, as both later tests read the widget. Widgets
                // without width are skipped.
                if (!o->widget() || stretches(*o) || o->widget()->size.x <= 0.0f) {
                    continue;
                }
                const OverlayRect r = displayedRect(*o, layout);
                const std::string what = scene + " " + o->name() + " at " + std::to_string(int(window.x)) +
                                         "x" + std::to_string(int(window.y));
                // Edges may overshoot by half an overlay pixel: on a layout 720 across, a right
                // edge at 720.4 passes and one at 720.6 fails.
                EXPECT_GE(r.min().x, -0.5f) << what;
                EXPECT_LE(r.max().x, layout.logical.x + 0.5f) << what;
                EXPECT_GE(r.min().y, -0.5f) << what;
                EXPECT_LE(r.max().y, layout.logical.y + 0.5f) << what;
                // Counts a widget once for each window shape.
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 200);
}

} // namespace
#endif
