// What the thumbs cover: the bot plays each level (from a save with the levels
// before it cleared), and every 20th frame in which the fight's controls show,
// every living enemy and every pickup in front of the eye is projected to the
// screen at a laptop's 1280x720 and a phone's 2400x1080 and 1080x2400, through
// the drawn view as the window draws it (its framing, and the lean that follows
// the fight frame by frame). The share of those that lie under a shown button or
// the stick is the level's figure; it may not grow past what each level's
// framing reaches. No display needed: only the drawn view's projection and the
// overlay's layout are used.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/BotPlay.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "app/desktop/FightPoints.h"
#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "core/PreferenceStore.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/desktop/CameraFraming.h"
#include "platform/desktop/ClearViewLean.h"
#include "platform/desktop/OverlayLayout.h"

namespace {

using namespace platform::desktop;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

struct Level {
    const char* file;
    int frames;      // how long the bot plays it (about the whole level)
    double maxShare; // what its framing reaches
};

// The shares reached (seed 1: none but in level 8, 0.11 %), with about a third of
// a point of room for the bot's own changes. What is left: the mount in the air
// under the conversation's next button as its hint opens.
const Level kLevels[] = {
    {"level1.json", 6000, 0.003},  {"level2.json", 6000, 0.003}, {"level3.json", 6000, 0.003},
    {"level4.json", 6000, 0.003},  {"level5.json", 5000, 0.003}, {"level6.json", 7000, 0.003},
    {"level7.json", 4500, 0.003},  {"level8.json", 6000, 0.004}, {"level9.json", 6000, 0.003},
    {"level10.json", 4000, 0.003},
};

constexpr int kEvery = 20;
const Vec2 kSizes[] = {{1280, 720}, {2400, 1080}, {1080, 2400}};

struct Box {
    Vec2 min, max; // window pixels, origin bottom left
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

bool isLiving(const GameObject& o) {
    if (auto* e = o.getBehaviour<fistfall::EnemyBasic>()) {
        return !e->isDead;
    }
    if (auto* a = o.getBehaviour<fistfall::EnemyBasicAnimal>()) {
        return !a->isDead;
    }
    if (auto* c = o.getBehaviour<fistfall::EnemyBasicCharger>()) {
        return !c->isDead;
    }
    if (auto* s = o.getBehaviour<fistfall::EnemyShooter>()) {
        return !s->isDead;
    }
    if (auto* t = o.getBehaviour<fistfall::EnemyThrower>()) {
        return !t->isDead;
    }
    if (auto* b = o.getBehaviour<fistfall::BossLevel1>()) {
        return !b->isDead;
    }
    if (auto* m = o.getBehaviour<fistfall::BossLevel2>()) {
        return !m->isDead;
    }
    return false;
}

// Where on a figure or a pickup the eye goes: a figure's chest, a pickup itself.
std::vector<Vec3> sightedPoints(const platform::World& world) {
    std::vector<Vec3> points;
    for (const GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy()) {
            continue;
        }
        if (o->tag() == fistfall::tags::Enemy && isLiving(*o)) {
            points.push_back(o->transform().position() + Vec3(0.0f, 0.9f, 0.0f));
        } else if (o->tag() == fistfall::tags::Health || o->tag() == fistfall::tags::Ammo) {
            points.push_back(o->transform().position());
        }
    }
    return points;
}

const GameObject* shownEye(const platform::World& world) {
    for (const GameObject* o : world.allObjects()) {
        if (o->camera() && o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

// The shown buttons and the stick's base: what a thumb or a finger covers.
std::vector<Box> covers(const platform::World& world, const OverlayLayout& layout) {
    std::vector<Box> out;
    for (const GameObject* o : world.allObjects()) {
        const platform::Widget* w = o->widget();
        if (!w || !o->activeInHierarchy() || !canvasShown(*o) || w->size.x >= 1000.0f) {
            continue;
        }
        const bool button = w->kind == platform::Widget::Kind::Button && takesPointer(*o);
        if (button || o->name() == "JoystickBase") {
            const OverlayRect r = displayedRect(*o, layout);
            out.push_back({r.min() * layout.scale, r.max() * layout.scale});
        }
    }
    return out;
}

bool fightControlsShow(const platform::World& world) {
    const GameObject* stick = world.findPath("Canvas/JoystickBase");
    return stick && stick->activeInHierarchy() && canvasShown(*stick);
}

class ClearView : public ::testing::TestWithParam<Level> {};

TEST_P(ClearView, NothingToFightOrFetchLiesUnderAThumb) {
    const Level& level = GetParam();
    const std::string number = std::string(level.file).substr(5, std::string(level.file).find('.') - 5);
    testing_support::BotPlay bot(level.file, "clear-view-" + number, 1, [&] {
        for (int before = 1; before < std::stoi(number); ++before) {
            fistfall::PreferenceStore::SetBool("level" + std::to_string(before) + "clear", true);
        }
        fistfall::PreferenceStore::Flush();
        fistfall::PreferenceStore::reset();
    });
    platform::World& world = bot.world();

    int watched = 0;
    int covered = 0;
    int coveredAt[3] = {0, 0, 0};
    std::string firstCovered;
    ClearViewLean leans[3];
    double leanClock = -1.0;
    for (int frame = 1; frame <= level.frames; ++frame) {
        bot.frame();
        const GameObject* eye = shownEye(world);
        // Each size's image leans as the window's would, drawing every frame.
        const float seconds = static_cast<float>(world.time().time() - leanClock);
        leanClock = world.time().time();
        const std::vector<Vec3> fight = platform::desktop::watchedPoints(world, fistfall::fightPoint);
        for (int sizeIndex = 0; eye && sizeIndex < 3; ++sizeIndex) {
            const Vec2 size = kSizes[sizeIndex];
            leans[sizeIndex].update(viewProjectionFor(*eye->camera(), eye->transform().position(),
                                                      eye->transform().rotation(), size.x / size.y),
                                    fight, thumbAreas(world, OverlayLayout::forWindow(size)), seconds);
        }
        if (frame % kEvery != 0 || !fightControlsShow(world)) {
            continue;
        }
        ASSERT_NE(eye, nullptr);
        const std::vector<Vec3> points = sightedPoints(world);
        for (int sizeIndex = 0; sizeIndex < 3; ++sizeIndex) {
            const Vec2 size = kSizes[sizeIndex];
            const OverlayLayout layout = OverlayLayout::forWindow(size);
            const std::vector<Box> thumbs = covers(world, layout);
            const glm::mat4 viewProjection = leans[sizeIndex].applied(viewProjectionFor(
                *eye->camera(), eye->transform().position(), eye->transform().rotation(), size.x / size.y));
            for (const Vec3& point : points) {
                const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
                if (clip.w <= 0.0f) {
                    continue;
                }
                const Vec2 at = (Vec2(clip.x, clip.y) / clip.w * 0.5f + 0.5f) * size;
                if (at.x < 0.0f || at.y < 0.0f || at.x > size.x || at.y > size.y) {
                    continue; // off screen: not yet in the fight
                }
                ++watched;
                for (const Box& thumb : thumbs) {
                    if (thumb.contains(at)) {
                        ++covered;
                        ++coveredAt[sizeIndex];
                        if (firstCovered.empty()) {
                            char where[160];
                            std::snprintf(where, sizeof where, "frame %d at %.0fx%.0f: (%.1f, %.1f, %.1f)",
                                          frame, size.x, size.y, point.x, point.y, point.z);
                            firstCovered = where;
                        }
                        break;
                    }
                }
            }
        }
    }
    ASSERT_GT(watched, 0) << "the bot met nothing to fight or fetch";
    const double share = static_cast<double>(covered) / watched;
    RecordProperty("covered", covered);
    RecordProperty("watched", watched);
    std::printf("%s: %d of %d sightings under a thumb (%.2f %%; %d, %d, %d by size)%s%s\n", level.file,
                covered, watched, 100.0 * share, coveredAt[0], coveredAt[1], coveredAt[2],
                firstCovered.empty() ? "" : ", first ", firstCovered.c_str());
    EXPECT_LE(share, level.maxShare) << covered << " of " << watched << ", first " << firstCovered;
}

INSTANTIATE_TEST_SUITE_P(Levels, ClearView, ::testing::ValuesIn(kLevels), [](const auto& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.'));
});

} // namespace
#endif
