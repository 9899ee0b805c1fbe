// Deeply nested objects: loading a chain of links, one inside the other, must
// take time in proportion to its length (ns_per_link stays flat as it grows),
// and reading world positions costs the same at any depth.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/World.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string chainFile(int depth) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("fistfall-bench-chain-" + std::to_string(::getpid()) + "-" + std::to_string(depth) + ".json");
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"name": "L)" + std::to_string(i) + R"(", "position": [1, 0, 0], "rotation": [0, 30, 0])";
        if (i + 1 < depth) {
            open += R"(, "children": [)";
            close = "]}" + close;
        } else {
            open += "}";
        }
    }
    std::ofstream(path) << R"({"objects": [)" + open + close + "]}";
    return path.string();
}

std::vector<platform::GameObject*> linksOf(platform::World& world) {
    std::vector<platform::GameObject*> links;
    for (platform::GameObject* o = world.find("L0"); o != nullptr;
         o = o->children().empty() ? nullptr : o->children().front()) {
        links.push_back(o);
    }
    return links;
}

// A fresh world, the chain loaded from its file, and one frame run.
void BM_DeepChainLoad(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const std::string path = chainFile(depth);
    for (auto _ : state) {
        platform::World world;
        world.loadSceneFileNow(path);
        world.runFrame(kFrame);
        benchmark::DoNotOptimize(linksOf(world).back()->transform().position());
    }
    std::filesystem::remove(path);
    state.counters["ns_per_link"] =
        benchmark::Counter(static_cast<double>(depth) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The root moves each frame, then every link's world position is read once.
void BM_DeepChainReadsAfterAMove(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const std::string path = chainFile(depth);
    platform::World world;
    world.loadSceneFileNow(path);
    world.runFrame(kFrame);
    const std::vector<platform::GameObject*> links = linksOf(world);
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        links.front()->transform().setPosition({x, 0.0f, 0.0f});
        for (const platform::GameObject* link : links) {
            benchmark::DoNotOptimize(link->transform().position());
        }
    }
    std::filesystem::remove(path);
    state.counters["ns_per_read"] =
        benchmark::Counter(static_cast<double>(depth) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DeepChainLoad)->Arg(1'000)->Arg(2'000)->Arg(4'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepChainReadsAfterAMove)->Arg(1'000)->Arg(2'000)->Arg(4'000)->Unit(benchmark::kMicrosecond);

} // namespace
