// Level 5 in the middle of its first fight, at a laptop's 1280x720 and a
// phone's 2400x1080 held sideways and 1080x2400 held upright. Checked by where
// things stand, not by pixels: every shown button lies on the screen, clear of
// the others, at least 48 dp across, the fight's controls within a thumb's
// reach of a bottom corner; the lane around the player stays uncovered; upright,
// the nearest enemy is in view. The screenshots the game writes at those sizes
// show the punch button where the layout says. The drawing half needs a display
// (CI runs it under xvfb-run); without one only the layout half runs.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <unistd.h>

#include "../support/SceneFixture.h"
#include "PngReader.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "enemies/HitReaction.h"
#include "platform/World.h"
#include "platform/desktop/CameraFraming.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::desktop;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

constexpr int kFrames = 240; // the bot is trading blows with the level's second guard
constexpr const char* kLevel = "level5.json";

struct Size {
    const char* name;
    Vec2 pixels;
};
const Size kSizes[] = {{"1280x720", {1280, 720}}, {"2400x1080", {2400, 1080}}, {"1080x2400", {1080, 2400}}};

// A phone's narrow side is about 360 dp (720 px phones are density 2, 1080 px ones 3).
float pixelsPerDp(Vec2 window) {
    return std::min(window.x, window.y) / 360.0f;
}

struct Box {
    Vec2 min, max; // window pixels, origin bottom left
    bool overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

Box windowBox(const GameObject& widget, const OverlayLayout& layout) {
    const OverlayRect r = displayedRect(widget, layout);
    return {r.min() * layout.scale, r.max() * layout.scale};
}

bool isFightControl(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        if (!p->parent()) {
            return p->name() == "Canvas";
        }
    }
    return false;
}

std::vector<const GameObject*> shownButtons(const platform::World& world) {
    std::vector<const GameObject*> out;
    for (const GameObject* o : world.allObjects()) {
        if (o->widget() && o->widget()->kind == platform::Widget::Kind::Button && takesPointer(*o) &&
            o->widget()->size.x < 1000.0f) {
            out.push_back(o);
        }
    }
    return out;
}

// Every shown button on screen, apart, 48 dp across, the fight's within reach.
void expectButtonsFit(const platform::World& world, const std::string& scene, std::size_t minimumButtons) {
    const std::vector<const GameObject*> buttons = shownButtons(world);
    ASSERT_GE(buttons.size(), minimumButtons) << scene << ": stick aside, the fight's buttons and pause";
    for (const Size& size : kSizes) {
        const OverlayLayout layout = OverlayLayout::forWindow(size.pixels);
        const float minimum = 48.0f * pixelsPerDp(size.pixels);
        const float reach = 0.8f * std::min(size.pixels.x, size.pixels.y);
        std::vector<Box> boxes;
        for (const GameObject* b : buttons) {
            const Box box = windowBox(*b, layout);
            const std::string what = scene + " " + size.name + " " + b->name();
            EXPECT_GE(box.min.x, 0.0f) << what;
            EXPECT_GE(box.min.y, 0.0f) << what;
            EXPECT_LE(box.max.x, size.pixels.x) << what;
            EXPECT_LE(box.max.y, size.pixels.y) << what;
            EXPECT_GE(box.max.x - box.min.x, minimum) << what << ": 48 dp wide";
            EXPECT_GE(box.max.y - box.min.y, minimum) << what << ": 48 dp tall";
            if (isFightControl(*b)) {
                const Vec2 centre = (box.min + box.max) * 0.5f;
                const float toCorner =
                    std::min(glm::length(centre), glm::length(centre - Vec2(size.pixels.x, 0.0f)));
                EXPECT_LE(toCorner, reach) << what << ": within a thumb's reach of a bottom corner";
            }
            boxes.push_back(box);
        }
        // The stick's base takes the left thumb's corner.
        const GameObject* stick = world.findPath("Canvas/JoystickBase");
        ASSERT_NE(stick, nullptr);
        const Box stickBox = windowBox(*stick, layout);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FALSE(boxes[i].overlaps(stickBox))
                << scene << " " << size.name << " " << buttons[i]->name() << " and the stick";
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(boxes[i].overlaps(boxes[j]))
                    << scene << " " << size.name << " " << buttons[i]->name() << " and "
                    << buttons[j]->name();
            }
        }
    }
}

class ScreenSizes : public testing_support::SceneTest {
  public:
    void SetUp() override {
        freshStart("screen-sizes");
        newWorld();
        loadAssetScene(kLevel);
        fistfall::Bot bot(1, nullptr);
        for (int i = 0; i < kFrames; ++i) {
            bot.beforeFrame(world());
            world().runFrame(1.0 / 60.0);
        }
    }
    platform::World& world() const { return currentWorld(); }

    // Where a world point falls in the window (origin bottom left); false behind the eye.
    bool project(Vec3 point, Vec2 window, Vec2& at) const {
        const GameObject* eye = nullptr;
        for (const GameObject* o : world().allObjects()) {
            if (o->camera() && o->activeInHierarchy()) {
                eye = o;
                break;
            }
        }
        if (!eye) {
            return false;
        }
        const glm::mat4 viewProjection = viewProjectionFor(*eye->camera(), eye->transform().position(),
                                                           eye->transform().rotation(), window.x / window.y);
        const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
        if (clip.w <= 0.0f) {
            return false;
        }
        at = (Vec2(clip.x, clip.y) / clip.w * 0.5f + 0.5f) * window;
        return true;
    }
    const GameObject* nearestEnemy() const {
        const Vec3 player = world().findPath("Player")->transform().position();
        const GameObject* nearest = nullptr;
        for (const GameObject* o : world().allObjects()) {
            const auto* reaction = o->getBehaviour<fistfall::HitReaction>();
            if (!o->activeInHierarchy() || o->tag() != "Enemy" || !reaction || reaction->isDown) {
                continue;
            }
            if (!nearest || glm::distance(o->transform().position(), player) <
                                glm::distance(nearest->transform().position(), player)) {
                nearest = o;
            }
        }
        return nearest;
    }
};

TEST_F(ScreenSizes, ButtonsAreOnScreenApartBigEnoughAndWithinReach) {
    expectButtonsFit(world(), std::string(kLevel) + " mid-fight", 6);
}

// Each level as it opens, with whatever its first moments show (a conversation's button too).
TEST_F(ScreenSizes, EveryLevelsButtonsFitAtTheThreeSizes) {
    for (const char* scene :
         {"level1.json", "level2.json", "level3.json", "level4.json", "level6.json", "level7.json",
          "level8.json", "level9.json", "level10.json", "training.json", "roster.json", "workshop.json"}) {
        freshStart("screen-sizes");
        newWorld();
        loadAssetScene(scene);
        for (int i = 0; i < 120; ++i) {
            world().runFrame(1.0 / 60.0);
        }
        expectButtonsFit(world(), scene, 2);
    }
}

TEST_F(ScreenSizes, TheLaneAroundThePlayerAndUprightTheNearestEnemyAreInView) {
    const Vec3 player = world().findPath("Player")->transform().position();
    const GameObject* enemy = nearestEnemy();
    ASSERT_NE(enemy, nullptr);
    ASSERT_LT(glm::distance(enemy->transform().position(), player), 8.0f) << "the fight is on";
    std::vector<Box> covers;
    for (const Size& size : kSizes) {
        const OverlayLayout layout = OverlayLayout::forWindow(size.pixels);
        covers.clear();
        for (const GameObject* o : world().allObjects()) {
            if (o->widget() && o->activeInHierarchy() && canvasShown(*o) && o->widget()->size.x < 1000.0f &&
                o->widget()->kind != platform::Widget::Kind::Canvas &&
                o->widget()->kind != platform::Widget::Kind::Text) {
                covers.push_back(windowBox(*o, layout));
            }
        }
        auto seen = [&](Vec3 point, const std::string& what) {
            Vec2 at;
            ASSERT_TRUE(project(point, size.pixels, at)) << size.name << " " << what;
            const Box screen{Vec2(0.0f), size.pixels};
            EXPECT_TRUE(screen.contains(at)) << size.name << " " << what << " on screen";
            for (const Box& c : covers) {
                EXPECT_FALSE(c.contains(at)) << size.name << " " << what << " uncovered";
            }
        };
        // The lane: the player, and the floor two metres either side.
        for (const float dx : {-2.0f, 0.0f, 2.0f}) {
            seen(player + Vec3(dx, 0.0f, 0.0f), "the lane at " + std::to_string(dx) + " m");
            seen(player + Vec3(dx, 1.8f, 0.0f), "the lane's head height at " + std::to_string(dx) + " m");
        }
        seen(enemy->transform().position() + Vec3(0.0f, 0.9f, 0.0f), "the nearest enemy");
        // Enemies closing in from either side come into view 5 m out, upright too.
        for (const float dx : {-5.0f, 5.0f}) {
            Vec2 at;
            ASSERT_TRUE(project(player + Vec3(dx, 0.9f, 0.0f), size.pixels, at)) << size.name;
            EXPECT_TRUE(at.x >= 0.0f && at.x <= size.pixels.x && at.y >= 0.0f && at.y <= size.pixels.y)
                << size.name << ": the lane " << dx << " m from the player is on screen, at " << at.x;
        }
    }
}

TEST_F(ScreenSizes, TheScreenshotsShowThePunchButtonWhereTheLayoutPutsIt) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
    }
    const fs::path folder = fs::temp_directory_path() / ("fistfall-sizes-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const Size& size : kSizes) {
        const std::string file = (folder / (std::string(size.name) + ".png")).string();
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(FISTFALL_BINARY) +
                                    " --screenshot " + file + " --scene " + std::string(FISTFALL_ASSETS_DIR) +
                                    "/scenes/" + kLevel + " --frames " + std::to_string(kFrames) +
                                    " --autoplay --size " + size.name + " --data-dir " +
                                    (folder / "data").string() + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        std::array<char, 512> buffer{};
        while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) {
            output += buffer.data();
        }
        ASSERT_EQ(pipe ? ::pclose(pipe) : -1, 0) << output;
        const png_test::Image image = png_test::readFile(file);
        ASSERT_EQ(image.width, static_cast<int>(size.pixels.x));
        ASSERT_EQ(image.height, static_cast<int>(size.pixels.y));
        const OverlayLayout layout = OverlayLayout::forWindow(size.pixels);
        const Box punch = windowBox(*world().findPath("Canvas/PunchButton"), layout);
        int red = 0;
        int all = 0;
        // Inset from the rounded corners; rows top first in the image.
        for (int y = static_cast<int>(punch.min.y) + 20; y < static_cast<int>(punch.max.y) - 20; y += 3) {
            for (int x = static_cast<int>(punch.min.x) + 20; x < static_cast<int>(punch.max.x) - 20; x += 3) {
                const auto p = image.at(x, image.height - 1 - y);
                red += p.r > 170 && p.g < 110 && p.b < 100 ? 1 : 0;
                ++all;
            }
        }
        EXPECT_GT(static_cast<double>(red) / all, 0.7)
            << size.name << ": the punch button is drawn where it is laid out";

        // The health bar reads as a gauge: filled red from its left end, and no pale
        // handle anywhere on or around it as a slider that takes a finger would have.
        const Box bar = windowBox(*world().findPath("Canvas/HealthBar"), layout);
        int filled = 0;
        int samples = 0;
        int pale = 0;
        const float h = bar.max.y - bar.min.y;
        for (int y = static_cast<int>(bar.min.y - h); y < static_cast<int>(bar.max.y + h); ++y) {
            for (int x = static_cast<int>(bar.min.x - h); x < static_cast<int>(bar.max.x + h); ++x) {
                const auto p = image.at(x, image.height - 1 - y);
                pale += std::min({p.r, p.g, p.b}) > 215 ? 1 : 0;
                const bool inLeftPart = x > bar.min.x + 6 && x < bar.min.x + 0.4f * (bar.max.x - bar.min.x) &&
                                        y > bar.min.y + 0.3f * h && y < bar.max.y - 0.3f * h;
                if (inLeftPart) {
                    filled += p.r > 170 && p.g < 110 && p.b < 110 ? 1 : 0;
                    ++samples;
                }
            }
        }
        ASSERT_GT(samples, 0);
        EXPECT_GT(static_cast<double>(filled) / samples, 0.7) << size.name << ": the gauge is filled";
        EXPECT_EQ(pale, 0) << size.name << ": no handle on the health gauge";
    }
    fs::remove_all(folder);
}

} // namespace
#endif
