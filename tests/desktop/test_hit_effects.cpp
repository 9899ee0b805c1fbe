// What the window draws for a blow: the burst's flash and sparks over its short
// life, and the small health bar pinned over a hurt character's head.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <glm/geometric.hpp>

#include "platform/World.h"
#include "platform/desktop/CameraFraming.h"
#include "platform/desktop/Particles.h"
#include "platform/desktop/WorldBars.h"

namespace {

using namespace platform::desktop;
using platform::Vec2;
using platform::Vec3;

// Checks burst particles at chosen ages, the clock that gives each burst its age, and the health
// bars placed over heads. The burst tests call burstAt with fixed ages and seeds and compare the
// results, with this helper measuring how far the sparks have flown from the origin, flashes left
// out and 0 if there are none. The clock and bar tests build small worlds by hand, and the bar
// test repeats the projection of a head to judge where its bar lies.
float farthestSpark(const std::vector<Spark>& sparks) {
    float farthest = 0.0f;
    for (const Spark& s : sparks) {
        if (!s.isFlash) {
            farthest = std::max(farthest, glm::length(s.position));
        }
    }
    return farthest;
}

TEST(HitBurst, FlashesThenSpraysSparksThatFadeAndIsGoneAfterItsLife) {
    const glm::vec4 gold{1.0f, 0.8f, 0.25f, 1.0f};
    const auto start = burstAt(0.0f, 0.5f, gold, 7);
    ASSERT_FALSE(start.empty());
    EXPECT_TRUE(std::any_of(start.begin(), start.end(), [](const Spark& s) { return s.isFlash; }))
        << "a flash";
    EXPECT_EQ(std::count_if(start.begin(), start.end(), [](const Spark& s) { return !s.isFlash; }),
              kSparksPerBurst);

    const auto mid = burstAt(0.2f, 0.5f, gold, 7);
    EXPECT_FALSE(std::any_of(mid.begin(), mid.end(), [](const Spark& s) { return s.isFlash; }))
        << "the flash is brief";
    EXPECT_GT(farthestSpark(mid), 0.3f) << "the sparks fly out";
    EXPECT_GT(farthestSpark(mid), farthestSpark(burstAt(0.1f, 0.5f, gold, 7)));
    // The flash is gone by now, so the front of the later list is a spark.
    EXPECT_LT(mid.front().colour.w, start.back().colour.w) << "and fade";

    // The life excludes its end: at exactly kBurstSeconds nothing is left, nor is there anything
    // before age 0.
    EXPECT_TRUE(burstAt(kBurstSeconds, 0.5f, gold, 7).empty());
    EXPECT_TRUE(burstAt(-0.01f, 0.5f, gold, 7).empty());

    const auto again = burstAt(0.2f, 0.5f, gold, 7);
    const auto other = burstAt(0.2f, 0.5f, gold, 8);
    EXPECT_EQ(again.front().position, mid.front().position) << "one seed, one spray";
    EXPECT_NE(other.front().position, mid.front().position) << "another seed, another spray";
}

TEST(HitBurst, EachBurstPlaysFromWhenItIsFirstDrawnAndIsForgottenWhenGone) {
    platform::World world;
    platform::GameObject& a = world.createObject("BurstA");
    platform::GameObject& b = world.createObject("BurstB");
    world.addToScene(a);
    world.addToScene(b);
    BurstClock clock;
    // The first question about an object starts its burst, so the age is 0 whatever the time. The
    // second object starts its own count at 10.25.
    EXPECT_EQ(clock.ageOf(a, 10.0), 0.0f);
    EXPECT_FLOAT_EQ(clock.ageOf(a, 10.25), 0.25f);
    EXPECT_EQ(clock.ageOf(b, 10.25), 0.0f);
    EXPECT_NE(clock.seedOf(a), clock.seedOf(b));
    world.destroy(&a);
    world.runFrame(1.0 / 60.0);
    clock.prune();
    // Of the two bursts the one whose object still exists stays.
    EXPECT_EQ(clock.tracked(), 1u);
}

TEST(WorldBarsOverHeads, ABarSitsAboveEachHurtHeadAndNoneForTheRest) {
    platform::World world;
    // The capsule is 1.8 m high and centred at 0.9, so the feet stand at the given position and
    // the head tops out at 1.8, the height projected below.
    auto character = [&](const char* name, Vec3 at) -> platform::GameObject& {
        platform::GameObject& o = world.createObject(name);
        platform::Look look;
        look.shape = platform::Look::Shape::Capsule;
        look.size = Vec3(0.7f, 1.8f, 0.7f);
        look.center = Vec3(0.0f, 0.9f, 0.0f);
        o.addLook(look);
        o.transform().setPosition(at);
        world.addToScene(o);
        return o;
    };
    character("Hurt", {1.0f, 0.0f, 0.0f});
    character("Fresh", {-1.0f, 0.0f, 0.0f});
    // Has a share to show, so only its place rules it out: the eye is at z = -8 and looks along
    // +Z, with this one at -20.
    character("Behind", {0.0f, 0.0f, -20.0f});
    // An empty result means the character gets no bar.
    const HealthBarProbe probe = [](const platform::GameObject& o) -> std::optional<float> {
        if (o.name() == "Hurt") {
            return 0.5f;
        }
        if (o.name() == "Behind") {
            return 0.25f;
        }
        return std::nullopt;
    };
    platform::Camera camera;
    const Vec2 screen{1280.0f, 720.0f};
    const glm::mat4 viewProjection =
        viewProjectionFor(camera, Vec3(0.0f, 2.0f, -8.0f), platform::Quat(1, 0, 0, 0), screen.x / screen.y);
    const auto bars = worldBars(world, viewProjection, screen, 1.0f, probe);
    ASSERT_EQ(bars.size(), 1u) << "no bar for the unhurt, none behind the eye";
    const WorldBar& bar = bars.front();
    EXPECT_FLOAT_EQ(bar.share, 0.5f);
    EXPECT_GT(bar.min.x + bar.size.x * 0.5f, screen.x * 0.5f) << "over the one on the right";
    // Above the head: the head's own projection is lower on the screen.
    const glm::vec4 head = viewProjection * glm::vec4(1.0f, 1.8f, 0.0f, 1.0f);
    // Screen y grows upwards here, as the projection is not flipped, so a larger value is higher.
    EXPECT_GT(bar.min.y, (head.y / head.w * 0.5f + 0.5f) * screen.y);
    EXPECT_EQ(bar.size, kWorldBarSize);
    EXPECT_EQ(worldBars(world, viewProjection, screen, 1.5f, probe).front().size, kWorldBarSize * 1.5f)
        << "the same size in overlay pixels on a bigger screen";
}

} // namespace
