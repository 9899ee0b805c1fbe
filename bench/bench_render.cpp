// Drawing one frame offscreen: the training ground (or the demo scene before it
// exists) at 1280 x 720 and 1920 x 1080, waiting for the GPU (or Mesa's
// software rasteriser under Xvfb) to finish. The frame includes the backdrop,
// fog, surface shading and a blob shadow per figure (counted). Registered only
// where there is a display; run under `xvfb-run -a` on a machine without one.
#if FISTFALL_HAS_DESKTOP
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Runner.h"
#include "app/desktop/AnimationStateTable.h"
#include "app/desktop/CueTable.h"
#include "platform/Components.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/Renderer.h"

namespace {

using namespace platform::desktop;

// One hidden window for the whole run: the benchmark function runs many times.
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
        state.SetLabel(training ? "training ground" : "demo scene");
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["objects"] = renderer.stats().objects;
        state.counters["widgets"] = renderer.stats().widgets;
        state.counters["shadows"] = renderer.stats().shadows;
        const auto* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        state.counters["fps_equivalent"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        if (renderer_name) {
            state.SetLabel(std::string(training ? "training ground" : "demo scene") + ", " + renderer_name);
        }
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
    int figures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.runFrame(1.0 / 60.0);
        walkEveryCharacter(world);
        target.bind();
        state.ResumeTiming();
        renderer.draw(world, size, options);
        glFinish();
    }
    for (platform::GameObject* o : world.allObjects()) {
        figures += o->activeInHierarchy() && o->look() && !o->look()->model.empty() ? 1 : 0;
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["objects"] = renderer.stats().objects;
    state.counters["figures"] = figures;
    const auto* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state.SetLabel("level " + level + (renderer_name ? std::string(", ") + renderer_name : std::string()));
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
    return true;
}();

} // namespace
#endif
