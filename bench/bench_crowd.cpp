// Awake melee enemies on the first level's lane, all seeing the player: spread
// along the lane, or crowded on the player. Reports the mean and the worst frame
// (CPU time of this thread) and the mean cost per enemy; the player is kept
// alive so the fight goes on for the whole run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <time.h>
#include <unistd.h>

#include "app/Runner.h"
#include "enemies/EnemyBasic.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"

namespace {

// Every iteration builds its own world: statics are restored, the level is loaded and run for one
// frame, its enemies are switched off, and the crowd is instantiated around the player's position.
// The frame loop then adds its readings to sums that the counters are worked out from at the end.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUp = 30;
constexpr int kMeasured = 240;

// Only the difference of two readings means anything. Time spent descheduled is left out, and so
// is work done on other threads.
std::int64_t threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void BM_AwakeMeleeCrowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool crowded = state.range(1) != 0;
    double totalNs = 0.0;
    double worstNs = 0.0;
    std::int64_t frames = 0;
    double events = 0.0;
    for (auto _ : state) {
        // PlayerStatus is static and is overwritten in the frame loop, so its values outlive the
        // world of one case.
        platform::StaticRegistry::instance().restoreStartValues();
        fistfall::RunOptions options;
        options.scene = std::string(FISTFALL_ASSETS_DIR) + "/scenes/level1.json";
        const auto folder =
            std::filesystem::temp_directory_path() / ("fistfall-bench-crowd-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        options.dataDir = folder.string();
        platform::World world;
        fistfall::prepareWorld(world, options);
        fistfall::loadStartScene(world, options.scene);
        world.runFrame(kFrame);
        // The level's own enemies stay out of it.
        for (platform::GameObject* root : std::vector<platform::GameObject*>(world.roots())) {
            if (root->tag() == "Enemy") {
                root->setActive(false);
            }
        }
        platform::GameObject* player = world.findPath("Player");
        const platform::Vec3 at = player->transform().position();
        const platform::TemplateRef enemy = world.templateNamed("EnemyMeleeStrike");
        // Seeded anew for each iteration, so a given count and layout draws the same positions.
        std::uint64_t seed = 12345;
        auto next = [&seed] {
            // The unsigned product wraps modulo 2^64. The top 24 bits fit a float exactly, so the
            // result is at least 0 and below 1.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<float>((seed >> 40) & 0xffffff) / static_cast<float>(0x1000000);
        };
        for (int i = 0; i < count; ++i) {
            platform::Vec3 p;
            if (crowded) {
                const float angle = next() * 6.2831853f;
                // The square root pushes enemies outwards, where the ring has more room: a draw of
                // 0.25 gives 1 + 2.5 * 0.5 = 2.25, within a range of 1 to 3.5.
                const float radius = 1.0f + 2.5f * std::sqrt(next());
                p = at + platform::Vec3(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
            } else {
                p = at + platform::Vec3(3.0f + 1.5f * static_cast<float>(i), 0.0f, next() * 3.0f - 1.5f);
            }
            platform::GameObject* e = world.instantiate(enemy, p, platform::Quat(1.0f, 0.0f, 0.0f, 0.0f));
            auto* basic = e->getBehaviour<fistfall::EnemyBasic>();
            basic->player = world.handleOf(*player);
            // Far beyond the last of 1000 spread enemies, which starts at 3 + 1.5 * 999 = 1501.5
            // along x.
            basic->MaxDist = 1.0e6f;
        }
        for (int f = 0; f < kWarmUp + kMeasured; ++f) {
            // Set again before each frame, outside the timed interval, since damage adds up.
            fistfall::PlayerStatus::health = 1.0e9f;
            fistfall::PlayerStatus::isDead = false;
            const std::int64_t start = threadCpuNanoseconds();
            world.runFrame(kFrame);
            const double ns = static_cast<double>(threadCpuNanoseconds() - start);
            if (f >= kWarmUp) {
                totalNs += ns;
                worstNs = std::max(worstNs, ns);
                events += static_cast<double>(world.physics().events().size());
                ++frames;
            }
        }
    }
    const double mean = totalNs / static_cast<double>(frames);
    state.counters["frame_us"] = mean / 1000.0;
    state.counters["worst_frame_us"] = worstNs / 1000.0;
    // The whole frame is divided, so costs that don't depend on the crowd weigh most at small
    // counts.
    state.counters["us_per_enemy"] = mean / 1000.0 / count;
    // Events of the last physics step of each frame: how much the crowd touches.
    state.counters["events_per_step"] = events / static_cast<double>(frames);
}

// The library's own time includes loading and warm-up; the counters hold the frame figures.
BENCHMARK(BM_AwakeMeleeCrowd)
    ->ArgsProduct({{10, 100, 300, 1000}, {0, 1}})
    ->ArgNames({"enemies", "crowded"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
