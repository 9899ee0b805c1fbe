// Drawing frames offscreen, waiting for the GPU (or Mesa's software rasteriser under
// Xvfb) to finish each one:
// - BM_DrawFrame: the training ground (or the demo scene before it exists) as loaded;
// - BM_DrawAnimatedLevel: level 3 with every figure walking;
// - BM_DrawLevel: every level at a busy moment of the bot's play, at 1280 x 720,
//   1920 x 1080 and the drawing buffers of the phone build (a 412 x 915 CSS pixel
//   phone at 2.625 device pixels per CSS pixel, upright and sideways), drawn as the
//   window draws it (its draw options, HUD and all);
// - BM_DrawLevelWithout: the same at 1280 x 720 with one effect switched off, so its
//   share of the frame is the difference from BM_DrawLevel.
// Time is a frame's wall time; CPU the time of every thread of the process (most of it the
// rasteriser's threads under Mesa), which a shared machine disturbs less; main_ms the
// drawing thread's own. Registered only where there is a display; run under `xvfb-run -a` on a machine
// without one.
#if FISTFALL_HAS_DESKTOP
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

#include "app/Bot.h"
#include "app/Runner.h"
#include "app/desktop/AnimationStateTable.h"
#include "app/desktop/CueTable.h"
#include "app/desktop/DesktopApp.h"
#include "app/desktop/FigureTells.h"
#include "core/PreferenceStore.h"
#include "platform/Components.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/Renderer.h"

namespace {

using namespace platform::desktop;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kKillsBefore = 250; // the save's kill count when the levels before were cleared
// Frames drawn of each busy stretch: the bot plays on between them (outside the timing),
// and a fixed count keeps every run drawing the same frames.
constexpr int kDrawnFrames = 30;

// How many frames into each level (1 to 10) the bot has played when the drawn stretch
// starts: a moment of its fight with about the most on screen (draw calls and shadows,
// sampled each second of the bot's play from the start to the level's win).
constexpr std::array<int, 11> kBusyFrame{0, 2280, 1860, 1260, 900, 4860, 2880, 3240, 1860, 4980, 3300};

// The phone build's drawing buffer for a 412 x 915 CSS pixel screen at 2.625 device
// pixels each: the page caps it at 2 device pixels per CSS pixel and 2.1 Mpixels
// (web/page-pre.js), so 824 x 1830 upright, 1830 x 824 sideways.
constexpr int kPhoneShort = 824;
constexpr int kPhoneLong = 1830;

// One hidden window for the whole run: the benchmark functions run many times.
GlWindow* sharedWindow(std::string& error) {
    static std::unique_ptr<GlWindow> window = [&error] {
        GlWindowOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        options.resizable = false;
        options.multisample = false;
        return GlWindow::open(options, error);
    }();
    return window.get();
}

std::string rendererName() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

double threadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

std::string freshFolder(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("fistfall-bench-render-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

// A level played by the bot (seed 1) from a save with every level before it won.
struct PlayedLevel {
    explicit PlayedLevel(int level) : world(worldOptions()) {
        platform::StaticRegistry::instance().restoreStartValues();
        fistfall::RunOptions options;
        options.seed = 1;
        options.autoplay = true;
        options.dataDir = freshFolder("level" + std::to_string(level));
        fistfall::prepareWorld(world, options);
        if (level > 1) {
            for (int before = 1; before < level; ++before) {
                fistfall::PreferenceStore::SetBool("level" + std::to_string(before) + "clear", true);
            }
            fistfall::PreferenceStore::SetInt("killcount", kKillsBefore);
            fistfall::PreferenceStore::Flush();
            fistfall::PreferenceStore::reset();
        }
        fistfall::loadStartScene(world, std::to_string(level));
        bot.emplace(fistfall::makeBot(options, log).value());
    }
    static platform::WorldOptions worldOptions() {
        platform::WorldOptions options;
        options.seed = 1;
        return options;
    }
    void step() {
        bot->beforeFrame(world);
        world.runFrame(kFrame);
        world.audio().takePending();
    }

    platform::World world;
    std::ostringstream log;
    std::optional<fistfall::Bot> bot;
};

int figuresShown(platform::World& world) {
    int figures = 0;
    for (platform::GameObject* o : world.allObjects()) {
        figures += o->activeInHierarchy() && o->look() && !o->look()->model.empty() ? 1 : 0;
    }
    return figures;
}

// Draws `kDrawnFrames` frames of `level`'s busy stretch at `width` x `height`.
void drawBusyStretch(benchmark::State& state, int level, int width, int height, RenderEffects effects) {
    std::string error = "it could not be opened earlier in this run";
    if (!sharedWindow(error)) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    PlayedLevel played(level);
    for (int f = 0; f < kBusyFrame[static_cast<std::size_t>(level)]; ++f) {
        played.step();
    }
    Renderer renderer(Renderer::defaultFontPath(), effects);
    OffscreenTarget target(width, height);
    const platform::Vec2 size{static_cast<float>(width), static_cast<float>(height)};
    const fistfall::FigureTells tells;
    const DrawOptions draw = fistfall::windowDrawOptions(kFrame, tells);
    // Text textures, models and the driver's first use of each state stay out of the figure.
    for (int warm = 0; warm < 3; ++warm) {
        target.bind();
        renderer.draw(played.world, size, draw);
    }
    glFinish();
    double drawCalls = 0.0;
    double shadows = 0.0;
    double objects = 0.0;
    double mainThread = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        played.step();
        target.bind();
        state.ResumeTiming();
        const double start = threadCpuMilliseconds();
        renderer.draw(played.world, size, draw);
        glFinish();
        mainThread += threadCpuMilliseconds() - start;
        drawCalls += renderer.stats().drawCalls;
        shadows += renderer.stats().shadows;
        objects += renderer.stats().objects;
    }
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["draw_calls"] = average(drawCalls);
    state.counters["shadows"] = average(shadows);
    state.counters["objects"] = average(objects);
    state.counters["main_ms"] =
        average(mainThread); // the calling thread's CPU time (the rest is the rasteriser's)
    state.counters["figures"] = figuresShown(played.world);
    state.SetLabel("level " + std::to_string(level) + ", " + rendererName());
}

void BM_DrawLevel(benchmark::State& state) {
    drawBusyStretch(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)), RenderEffects{});
}

enum Effect { kShadows, kBackdrop, kFog, kMaterials, kNone };

void BM_DrawLevelWithout(benchmark::State& state) {
    RenderEffects effects;
    switch (static_cast<Effect>(state.range(1))) {
    case kShadows:
        effects.shadows = false;
        break;
    case kBackdrop:
        effects.backdrop = false;
        break;
    case kFog:
        effects.fog = false;
        break;
    case kMaterials:
        effects.materials = false;
        break;
    case kNone:
        break; // the same run's frame with everything, to take the others from
    }
    drawBusyStretch(state, static_cast<int>(state.range(0)), 1280, 720, effects);
}

void BM_DrawFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::string error = "it could not be opened earlier in this run";
    if (!sharedWindow(error)) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    {
        platform::StaticRegistry::instance().restoreStartValues();
        platform::World world;
        fistfall::RunOptions run;
        run.dataDir = "/tmp/fistfall-bench-render";
        fistfall::prepareWorld(world, run);
        const bool training = world.sceneCount() >= 2;
        fistfall::loadStartScene(world,
                                 training ? "1" : std::string(FISTFALL_ASSETS_DIR) + "/scenes/demo.json");
        for (int i = 0; i < 30; ++i) {
            world.runFrame(1.0 / 60.0);
        }
        Renderer renderer;
        OffscreenTarget target(width, height);
        const platform::Vec2 size{static_cast<float>(width), static_cast<float>(height)};
        target.bind();
        renderer.draw(world, size); // text textures and first-use costs stay out of the figure
        glFinish();
        for (auto _ : state) {
            renderer.draw(world, size);
            glFinish();
        }
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["objects"] = renderer.stats().objects;
        state.counters["widgets"] = renderer.stats().widgets;
        state.counters["shadows"] = renderer.stats().shadows;
        state.counters["fps_equivalent"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel(std::string(training ? "training ground" : "demo scene") + ", " + rendererName());
    }
}

// The busiest level with every character on screen animated: the game runs a
// frame between draws (outside the timing), and every animator with a model
// walks, so each figure is skinned with a blend of clips rather than a still pose.
void walkEveryCharacter(platform::World& world) {
    for (platform::GameObject* o : world.allObjects()) {
        if (o->look() && !o->look()->model.empty() && o->animator()) {
            o->animator()->setFloat("MoveSpeed", 1.0f);
        }
    }
}

void BM_DrawAnimatedLevel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::string error = "it could not be opened earlier in this run";
    if (!sharedWindow(error)) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    platform::StaticRegistry::instance().restoreStartValues();
    platform::World world;
    fistfall::RunOptions run;
    run.dataDir = "/tmp/fistfall-bench-render";
    fistfall::prepareWorld(world, run);
    const std::string level = "3"; // the most characters of any level
    fistfall::loadStartScene(world, level);
    for (int i = 0; i < 30; ++i) {
        world.runFrame(1.0 / 60.0);
    }
    Renderer renderer;
    OffscreenTarget target(width, height);
    const platform::Vec2 size{static_cast<float>(width), static_cast<float>(height)};
    platform::desktop::DrawOptions options;
    options.animationStates = &fistfall::animationStates(FISTFALL_ASSETS_DIR);
    options.cues = &fistfall::cueTable();
    target.bind();
    renderer.draw(world, size, options);
    glFinish();
    for (auto _ : state) {
        state.PauseTiming();
        world.runFrame(1.0 / 60.0);
        walkEveryCharacter(world);
        target.bind();
        state.ResumeTiming();
        renderer.draw(world, size, options);
        glFinish();
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["objects"] = renderer.stats().objects;
    state.counters["figures"] = figuresShown(world);
    state.SetLabel("level " + level + ", " + rendererName());
}

const bool registered = [] {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_render: skipped, no display (run under xvfb-run -a)\n");
        return false;
    }
    benchmark::RegisterBenchmark("BM_DrawFrame", BM_DrawFrame)
        ->Args({1280, 720})
        ->Args({1920, 1080})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_DrawAnimatedLevel", BM_DrawAnimatedLevel)
        ->Args({1280, 720})
        ->Args({1920, 1080})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    auto* levels = benchmark::RegisterBenchmark("BM_DrawLevel", BM_DrawLevel);
    auto* without = benchmark::RegisterBenchmark("BM_DrawLevelWithout", BM_DrawLevelWithout);
    for (int level = 1; level <= 10; ++level) {
        for (const auto& [width, height] :
             {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{kPhoneShort, kPhoneLong},
              std::pair{kPhoneLong, kPhoneShort}}) {
            levels->Args({level, width, height});
        }
        for (const Effect effect : {kNone, kShadows, kBackdrop, kFog, kMaterials}) {
            without->Args({level, effect});
        }
    }
    levels->ArgNames({"level", "width", "height"});
    without->ArgNames({"level", "off"}); // off: 0 shadows, 1 backdrop, 2 fog, 3 materials, 4 none
    for (auto* b : {levels, without}) {
        b->Iterations(kDrawnFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    }
    return true;
}();

} // namespace
#endif
