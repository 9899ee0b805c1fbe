// A fixed stretch of the two busiest levels played by the bot, and the whole
// campaign, headless at the runner's fixed frame time. The game's frame and the
// bot's look at the scene are timed apart (CPU time of this thread), so either
// can be held to its budget: the target is 1,000x real time for the frame and
// the bot together on one pinned core (`taskset -c N`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "app/Bot.h"
#include "app/Campaign.h"
#include "app/Runner.h"
#include "core/PreferenceStore.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kStretch = 3000;         // frames of each level: about the first half of the fight
constexpr int kCampaignFrames = 52000; // the bot wins the last level after 51,000 to 53,100
constexpr int kKillsBefore = 250;      // the save's kill count when the levels before were cleared

std::int64_t threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Reading the thread's CPU clock is a system call (about 0.4 µs here, a good part of the
// bot's share): the median empty interval is taken off every timed one.
std::int64_t clockCost() {
    std::vector<std::int64_t> empty(2001);
    for (std::int64_t& interval : empty) {
        const std::int64_t start = threadCpuNanoseconds();
        interval = threadCpuNanoseconds() - start;
    }
    std::nth_element(empty.begin(), empty.begin() + empty.size() / 2, empty.end());
    return empty[empty.size() / 2];
}

std::string freshFolder(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("fistfall-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

struct Timing {
    std::int64_t gameNs = 0;
    std::int64_t botNs = 0;
    std::int64_t frames = 0;
    std::int64_t clockNs = 0; // what one reading of the clock costs, taken off each interval
};

// Loads `scene` from a save with the levels before `clearedBefore` won, and plays
// `frames` frames with the bot (seed 1), timing the bot and the frame apart.
void play(const std::string& scene, int clearedBefore, int frames, Timing& timing) {
    platform::StaticRegistry::instance().restoreStartValues();
    fistfall::RunOptions options;
    options.scene = scene;
    options.seed = 1;
    options.dataDir = freshFolder("levels");
    options.autoplay = true;
    platform::WorldOptions worldOptions;
    worldOptions.seed = options.seed;
    platform::World world(worldOptions);
    fistfall::prepareWorld(world, options);
    if (clearedBefore > 0) {
        for (int before = 1; before <= clearedBefore; ++before) {
            fistfall::PreferenceStore::SetBool("level" + std::to_string(before) + "clear", true);
        }
        fistfall::PreferenceStore::SetInt("killcount", kKillsBefore);
        fistfall::PreferenceStore::Flush();
        fistfall::PreferenceStore::reset();
    }
    fistfall::loadStartScene(world, scene);
    std::ostringstream log;
    // From the menu the campaign's driver takes the menus and the story pages and hands
    // each level to its bot; a level alone is the bot's.
    std::optional<fistfall::Campaign> campaign;
    std::optional<fistfall::Bot> bot;
    if (scene == "0") {
        campaign.emplace(fistfall::makeCampaign(options, log).value());
    } else {
        bot.emplace(fistfall::makeBot(options, log).value());
    }
    const std::int64_t clock = clockCost();
    timing.clockNs = clock;
    for (int f = 0; f < frames; ++f) {
        const std::int64_t start = threadCpuNanoseconds();
        if (campaign) {
            campaign->beforeFrame(world);
        } else {
            bot->beforeFrame(world);
        }
        const std::int64_t botDone = threadCpuNanoseconds();
        world.runFrame(kFrame);
        const std::int64_t frameDone = threadCpuNanoseconds();
        timing.botNs += botDone - start - clock;
        timing.gameNs += frameDone - botDone - clock;
        ++timing.frames;
    }
}

void report(benchmark::State& state, const Timing& t) {
    const double frames = static_cast<double>(t.frames);
    const double gameUs = static_cast<double>(t.gameNs) / 1000.0 / frames;
    const double botUs = static_cast<double>(t.botNs) / 1000.0 / frames;
    state.counters["game_us_per_frame"] = gameUs;
    state.counters["bot_us_per_frame"] = botUs;
    state.counters["times_real_time"] = kFrame * 1e6 / (gameUs + botUs);
    state.counters["bot_share_of_game"] = botUs / gameUs;
    state.counters["clock_ns"] = static_cast<double>(t.clockNs);
}

void BM_LevelWithBot(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::string scene =
        std::string(FISTFALL_ASSETS_DIR) + "/scenes/level" + std::to_string(level) + ".json";
    // Level 3 is played from a fresh save; level 6 with the levels before it won (the dog at its side).
    const int clearedBefore = level == 3 ? 0 : level - 1;
    Timing timing;
    for (auto _ : state) {
        const Timing before = timing;
        play(scene, clearedBefore, kStretch, timing);
        state.SetIterationTime(
            static_cast<double>((timing.gameNs - before.gameNs) + (timing.botNs - before.botNs)) * 1e-9);
    }
    report(state, timing);
}

BENCHMARK(BM_LevelWithBot)->Arg(3)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From the main menu through every level to the menu again.
void BM_CampaignWithBot(benchmark::State& state) {
    Timing timing;
    for (auto _ : state) {
        const Timing before = timing;
        play("0", 0, kCampaignFrames, timing);
        state.SetIterationTime(
            static_cast<double>((timing.gameNs - before.gameNs) + (timing.botNs - before.botNs)) * 1e-9);
    }
    report(state, timing);
}

BENCHMARK(BM_CampaignWithBot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
