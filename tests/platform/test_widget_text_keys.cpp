// Widget keys for text placement and full-screen backdrops, as scene data reads them.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/SceneLoader.h"
#include "platform/World.h"
#if FISTFALL_HAS_DESKTOP
#include "platform/desktop/OverlayLayout.h"
#endif

namespace {

// The `ui` text is pasted in as it is and must therefore be a complete JSON object. The widget
// always ends up at Canvas/Widget, the path by which the tests look it up.
std::string sceneWithWidget(const std::string& ui) {
    return R"({"objects": [{"name": "Canvas", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
        "children": [{"name": "Widget", "ui": )" +
           ui + "}]}]}";
}

TEST(WidgetTextKeys, AlignAndStretchReadAndCopy) {
    platform::World world;
    world.loadSceneFileNow(testing_support::writeTempFile(
        "widget-keys.json", sceneWithWidget(R"({"type": "text", "align": "topLeft", "stretch": true})")));
    const platform::GameObject* widget = world.findPath("Canvas/Widget");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->widget()->textAlign, platform::Widget::TextAlign::TopLeft);
    EXPECT_TRUE(widget->widget()->stretch);
    // Instantiating must carry both values over, since a clone is not read from scene data again.
    const platform::GameObject* copy = world.instantiate(*widget);
    EXPECT_EQ(copy->widget()->textAlign, platform::Widget::TextAlign::TopLeft);
    EXPECT_TRUE(copy->widget()->stretch);

    // The same world loads a second scene without the two keys, to check their defaults. The
    // widget is looked up afresh instead of through the pointers taken from the first scene.
    world.loadSceneFileNow(
        testing_support::writeTempFile("widget-plain.json", sceneWithWidget(R"({"type": "text"})")));
    EXPECT_EQ(world.findPath("Canvas/Widget")->widget()->textAlign, platform::Widget::TextAlign::Centre);
    EXPECT_FALSE(world.findPath("Canvas/Widget")->widget()->stretch);
}

TEST(WidgetTextKeys, AnUnknownAlignmentIsAnError) {
    platform::World world;
    try {
        world.loadSceneFileNow(testing_support::writeTempFile(
            "widget-bad.json", sceneWithWidget(R"({"type": "text", "align": "middle"})")));
        // Reached only if loading did not throw. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "loaded";
    } catch (const platform::SceneError& e) {
        // The message has to name both the offending key and the object's path, so that whoever
        // writes a scene can find the mistake.
        EXPECT_NE(std::string(e.what()).find("'align'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Canvas/Widget"), std::string::npos) << e.what();
    }
}

#if FISTFALL_HAS_DESKTOP
// The two images differ only in the stretch key, so any difference in their displayed size comes
// from it.
TEST(WidgetTextKeys, AStretchedBackdropCoversEveryWindowWhileItsNeighbourKeepsItsSize) {
    platform::World world;
    world.loadSceneFileNow(testing_support::writeTempFile(
        "widget-stretch.json",
        R"({"objects": [{"name": "Canvas", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
            "children": [{"name": "Backdrop", "ui": {"type": "image", "size": [1280, 720], "stretch": true}},
                         {"name": "Plain", "ui": {"type": "image", "size": [1280, 720]}}]}]})"));
    // The first window has the canvas's 16:9 shape, the second is much taller and the third wider,
    // so an unstretched image could not fill the last two.
    for (const platform::Vec2 window :
         {platform::Vec2(1280, 720), platform::Vec2(1080, 2400), platform::Vec2(2400, 1080)}) {
        const auto layout = platform::desktop::OverlayLayout::forWindow(window);
        const auto backdrop = platform::desktop::displayedRect(*world.findPath("Canvas/Backdrop"), layout);
        EXPECT_NEAR(backdrop.min().x, 0.0f, 0.01f);
        EXPECT_NEAR(backdrop.min().y, 0.0f, 0.01f);
        // The edges are compared with the layout's logical size, not the window's pixels, because
        // the rectangle is in those units.
        EXPECT_NEAR(backdrop.max().x, layout.logical.x, 0.01f);
        EXPECT_NEAR(backdrop.max().y, layout.logical.y, 0.01f);
        const auto plain = platform::desktop::displayedRect(*world.findPath("Canvas/Plain"), layout);
        // The rectangle stores half extents, so 640 by 360 stands for the full 1280 by 720.
        EXPECT_NEAR(plain.half.x * 2.0f, 1280.0f, 0.01f);
        EXPECT_NEAR(plain.half.y * 2.0f, 720.0f, 0.01f);
    }
}
#endif

} // namespace
