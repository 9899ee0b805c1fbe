// The CPU side of drawing animated figures: for each figure, follow its
// animator through its state table, blend the clips and build the joint
// matrices the vertex shader skins with. Forty figures, as many as the
// busiest level holds, each walking and punching at its own moment.
#if FISTFALL_HAS_DESKTOP
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/desktop/AnimationStateTable.h"
#include "platform/Components.h"
#include "platform/desktop/AnimationStates.h"
#include "platform/desktop/ModelLoader.h"
#include "platform/desktop/SkeletonPose.h"

namespace {

using namespace platform::desktop;

void BM_AnimateFigures(benchmark::State& state) {
    const auto figures = static_cast<std::size_t>(state.range(0));
    const SkinnedModel model = loadModel(std::string(FISTFALL_ASSETS_DIR) + "/models/Player.glb");
    const AnimationStateTable& table = fistfall::animationStates(FISTFALL_ASSETS_DIR).at("Player");
    std::vector<platform::Animator> animators(figures);
    std::vector<AnimationPlayback> playbacks(figures);
    for (std::size_t i = 0; i < figures; ++i) {
        animators[i].setFloat("MoveSpeed", i % 2 == 0 ? 1.0f : 0.0f);
    }
    std::size_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < figures; ++i) {
            if ((frame + i * 7) % 40 == 0) {
                animators[i].setTrigger("Attack" + std::to_string(1 + (frame / 40 + i) % 4));
            }
            playbacks[i].update(animators[i], table, model, 1.0f / 60.0f);
            benchmark::DoNotOptimize(skinMatrices(model, playbacks[i].pose(model)));
        }
    }
    state.counters["figures"] = static_cast<double>(figures);
}

BENCHMARK(BM_AnimateFigures)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
#endif
