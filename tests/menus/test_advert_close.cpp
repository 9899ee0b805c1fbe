// The advert placeholder over the level-select menu closes every way a phone
// player tries: its X, Escape or the back key, and a tap beside the advert;
// a tap on the advert itself keeps it up, and so does a press that lands as it
// appears (meant for the menu under it).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/SceneFixture.h"
#include "app/Controls.h"
#include "platform/InputDriver.h"
#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

// The advert is closed through taps, keys and window presses, and the tests check that its service
// and its panel agree on the result. SetUp loads scene 0 in a new world and steps it until the
// advert shows, so every case starts with it open. Each input helper runs at least one frame after
// its input, so the effects are in place when the checks read them.
constexpr double kFrame = 1.0 / 60.0;

class AdvertClose : public testing_support::SceneTest {
  public:
    void SetUp() override {
        showAdvert();
        waitOutGuard();
    }
    void showAdvert() {
        freshStart("advert-close");
        newWorld();
        loadTestScene(0);
        for (int i = 0; i < 300 && !world().adverts().isShowing(); ++i) {
            world().runFrame(kFrame);
        }
        ASSERT_TRUE(world().adverts().isShowing());
        ASSERT_TRUE(panel().activeInHierarchy());
        shownAt = world().time().unscaledTime();
    }
    // The first presses after it appears were aimed at the menu and do not close it.
    void waitOutGuard() {
        while (world().time().unscaledTime() - shownAt < platform::LocalAdService::kCloseGuard) {
            world().runFrame(kFrame);
        }
    }
    platform::World& world() const { return currentWorld(); }
    platform::GameObject& panel() const { return *world().findPath("AdvertCanvas/Panel"); }
    void tapAt(platform::Vec2 at) {
        world().pointerDown(7, at);
        world().pointerUp(7, at);
        world().runFrame(kFrame);
    }
    void key(const std::string& name) {
        platform::WorldPointerSink sink(world());
        platform::InputDriver driver(world(), sink, fistfall::controls());
        const auto action = fistfall::controls().actionForKey(name);
        ASSERT_TRUE(action.has_value()) << name;
        driver.press(*action);
        world().runFrame(kFrame);
        driver.release(*action);
        world().runFrame(kFrame);
    }
    // A press in a window of `size` pixels at a window point, through the window's router.
    void pressInWindow(platform::Vec2 size, platform::Vec2 windowPoint) {
        const auto layout = platform::desktop::OverlayLayout::forWindow(size);
        platform::desktop::PointerRouter router(world());
        router.down(3, windowPoint, layout);
        router.up(3, windowPoint, layout);
        world().runFrame(kFrame);
    }
    double shownAt = 0.0;
};

TEST_F(AdvertClose, EveryWayOutClosesItAndATapOnTheAdvertDoesNot) {
    struct Case {
        const char* what;
        std::function<void(AdvertClose&)> act;
        bool closes;
    };
    auto centreOf = [](AdvertClose& t, const std::string& path) {
        const platform::Vec3 c = t.world().findPath(path)->transform().position();
        return platform::Vec2(c.x, c.y);
    };
    // The rows that tap a widget capture centreOf by reference, which holds because they run
    // before this function returns.
    const std::vector<Case> cases{
        {"its X", [&](AdvertClose& t) { t.tapAt(centreOf(t, "AdvertCanvas/Panel/CloseButton")); }, true},
        {"Escape", [](AdvertClose& t) { t.key("escape"); }, true},
        {"the back key", [](AdvertClose& t) { t.key("ac back"); }, true},
        {"a tap beside the advert",
         [](AdvertClose& t) {
             t.tapAt({80.0f, 80.0f});
         },
         true},
        {"a tap above it on a tall phone",
         [](AdvertClose& t) {
             // Halfway across a 1080 pixel window and 150 pixels from its edge, outside the
             // advert.
             t.pressInWindow({1080.0f, 2400.0f}, {540.0f, 150.0f});
         },
         true},
        {"a tap on the advert itself",
         [&](AdvertClose& t) { t.tapAt(centreOf(t, "AdvertCanvas/Panel/Card")); }, false},
        {"a tap on its title", [&](AdvertClose& t) { t.tapAt(centreOf(t, "AdvertCanvas/Panel/Title")); },
         false},
    };
    for (const Case& c : cases) {
        SetUp();
        c.act(*this);
        EXPECT_EQ(world().adverts().isShowing(), !c.closes) << c.what;
        EXPECT_EQ(panel().activeSelf(), !c.closes) << c.what;
    }
}

// A press in the first moments of the advert (its X, beside it, Escape) leaves it up; the
// same press just after the guard closes it.
TEST_F(AdvertClose, PressesAsItAppearsAreMeantForTheMenu) {
    const platform::Vec3 x = world().findPath("AdvertCanvas/Panel/CloseButton")->transform().position();
    const std::vector<std::pair<const char*, std::function<void(AdvertClose&)>>> presses{
        {"its X",
         [&](AdvertClose& t) {
             t.tapAt({x.x, x.y});
         }},
        {"beside it",
         [](AdvertClose& t) {
             t.tapAt({80.0f, 80.0f});
         }},
        {"Escape", [](AdvertClose& t) { t.key("escape"); }},
    };
    for (const auto& [what, press] : presses) {
        showAdvert();
        press(*this);
        EXPECT_TRUE(world().adverts().isShowing()) << what << " right as it appeared";
        EXPECT_TRUE(panel().activeSelf()) << what << " right as it appeared";
        waitOutGuard();
        press(*this);
        EXPECT_FALSE(world().adverts().isShowing()) << what << " after the guard";
    }
}

// Closed, the menu under it takes presses again and Escape does nothing more to it.
TEST_F(AdvertClose, OnceClosedTheMenuIsBackAndEscapeLeavesItAlone) {
    key("escape");
    ASSERT_FALSE(world().adverts().isShowing());
    const platform::Vec3 level1 = world().findPath("Canvas/Level1")->transform().position();
    // The lookup at the button's centre must find the button itself, so nothing of the advert
    // still lies over it.
    EXPECT_EQ(world().widgetAt({level1.x, level1.y}), world().findPath("Canvas/Level1"));
    // A second press must not leave the scene, stop time or bring the panel back.
    key("escape");
    EXPECT_EQ(world().sceneIndex(), 0);
    EXPECT_EQ(world().time().timeScale(), 1.0f);
    EXPECT_FALSE(panel().activeSelf());
}

} // namespace
