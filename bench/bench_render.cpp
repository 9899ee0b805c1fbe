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
    return true;
}();

} // namespace
#endif
