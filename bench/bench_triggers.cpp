// Frame cost of a field of placed trigger objects that a moving trigger sweeps
// through: every object ticks each frame (reading the sweeper's position) and
// counts the trigger enters it is sent. The budget is per object per frame, so
// the figure that matters is ns_per_object_frame, and it must stay flat as the
// field grows: objects that did not move should cost the physics nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include <glm/geometric.hpp>

#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSpacing = 2.0f; // grid pitch; probes never touch each other
constexpr float kProbeRadius = 0.5f;
constexpr float kSweeperRadius = 2.5f; // wide enough to cover about three rows at once
constexpr float kSweepSpeed = 20.0f;   // metres per second along a row
constexpr int kBandRows = 5;           // rows between two passes of the sweeper

// One placed object: how far the sweeper is, and how often it came in.
class BenchProbe : public platform::Behaviour {
  public:
    const platform::Transform* target = nullptr;
    float distance = 0.0f;
    std::int64_t enters = 0;

    void onFrameTick() override { distance = glm::distance(transform().position(), target->position()); }
    void onTriggerEnter(const platform::Collision&) override { ++enters; }
};

// Moves itself along the rows of the grid, one band after another, wrapping at the end.
class BenchSweeper : public platform::Behaviour {
  public:
    float rowLength = 0.0f;
    int bands = 1;

    void onFrameTick() override {
        const double travelled = time().time() * kSweepSpeed;
        const double lap = std::fmod(travelled, static_cast<double>(rowLength) * bands);
        const int band = static_cast<int>(lap / rowLength);
        const float x = static_cast<float>(lap - static_cast<double>(band) * rowLength) - kSpacing;
        const float z = (static_cast<float>(band) * kBandRows + 0.5f) * kSpacing;
        transform().setPosition({x, 0.0f, z});
    }
};

const platform::BehaviourType<BenchProbe> probeType{
    "BenchProbe",
    {platform::state("distance", &BenchProbe::distance), platform::state("enters", &BenchProbe::enters)}};
const platform::BehaviourType<BenchSweeper> sweeperType{"BenchSweeper", {}};

platform::ShapeDesc sphere(float radius) {
    platform::ShapeDesc s;
    s.type = platform::ShapeType::Sphere;
    s.radius = radius;
    return s;
}

struct Field {
    std::unique_ptr<platform::World> world = std::make_unique<platform::World>();
    std::vector<BenchProbe*> probes;
    int count = 0;
    bool ticking = true;

    // Without ticking, the probes are bare colliders: what is left of a frame is the physics.
    explicit Field(int n, bool tick = true, int settleFrames = 120) : count(n), ticking(tick) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        platform::GameObject& sweeper = world->createObject("Sweeper");
        sweeper.addCollider(sphere(kSweeperRadius), true);
        auto& move = static_cast<BenchSweeper&>(sweeper.addBehaviour("BenchSweeper"));
        move.rowLength = static_cast<float>(side + 2) * kSpacing;
        move.bands = std::max(1, (side + kBandRows - 1) / kBandRows);
        world->addToScene(sweeper);

        probes.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            platform::GameObject& o = world->createObject("Probe" + std::to_string(i));
            o.transform().setPosition(
                {static_cast<float>(i % side) * kSpacing, 0.0f, static_cast<float>(i / side) * kSpacing});
            o.addCollider(sphere(kProbeRadius), true);
            if (ticking) {
                auto& probe = static_cast<BenchProbe&>(o.addBehaviour("BenchProbe"));
                probe.target = &sweeper.transform();
                probes.push_back(&probe);
            }
            world->addToScene(o);
        }
        // As a scene load does: the whole field joins the physics world in one batch.
        world->physics().addPending();
        // Creation steps, the first physics steps (colliders enter Bullet) and the
        // broadphase settling into its resting tree are not what is measured.
        for (int f = 0; f < settleFrames; ++f) {
            world->runFrame(kFrame);
        }
    }

    std::int64_t enters() const {
        std::int64_t total = 0;
        for (const BenchProbe* p : probes) {
            total += p->enters;
        }
        return total;
    }
};

// CPU time of this thread: on a shared machine wall time also counts the time
// the scheduler gave to others.
std::int64_t threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Kept out of line so a profiler can collect the measured frames alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredFrame*').
[[gnu::noinline]] void measuredFrame(platform::World& world) {
    world.runFrame(kFrame);
}

// Google Benchmark calls a case more than once while it settles on an iteration
// count; building 100,000 objects each time would dwarf the run, so the field is
// kept. The last one is left to the end of the process on purpose: it must not be
// torn down after the type registry it was built from, and its teardown measures nothing.
Field* cached = nullptr;

Field& fieldOf(int n, bool ticking = true) {
    if (cached == nullptr || cached->count != n || cached->ticking != ticking) {
        delete cached;
        cached = nullptr;
        cached = new Field(n, ticking);
    }
    return *cached;
}

void BM_TriggerField(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field& field = fieldOf(n);
    const std::int64_t entersBefore = field.enters();
    std::int64_t frames = 0;
    const std::int64_t start = threadCpuNanoseconds();
    for (auto _ : state) {
        measuredFrame(*field.world);
        ++frames;
    }
    const double ns = static_cast<double>(threadCpuNanoseconds() - start);
    const std::int64_t enters = field.enters() - entersBefore;
    if (enters == 0 && frames > 60) {
        state.SkipWithError("no trigger enter reached the probes");
        return;
    }
    double distanceSum = 0.0;
    for (const BenchProbe* p : field.probes) {
        distanceSum += p->distance;
    }
    state.counters["ns_per_object_frame"] = ns / (static_cast<double>(frames) * n);
    state.counters["trigger_enters"] = static_cast<double>(enters);
    state.counters["enters_per_frame"] = static_cast<double>(enters) / static_cast<double>(frames);
    state.counters["mean_distance"] = distanceSum / n;
}

BENCHMARK(BM_TriggerField)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The same field of bare colliders: the frame is the sweeper's move and the physics step.
void BM_PhysicsOnlyField(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field& field = fieldOf(n, false);
    std::int64_t frames = 0;
    const std::int64_t start = threadCpuNanoseconds();
    for (auto _ : state) {
        measuredFrame(*field.world);
        ++frames;
    }
    state.counters["us_per_frame"] =
        static_cast<double>(threadCpuNanoseconds() - start) / 1000.0 / static_cast<double>(frames);
}

BENCHMARK(BM_PhysicsOnlyField)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The frames right after a big field is loaded. Reports the worst of the first two
// seconds of frames, and the load itself.
void BM_FramesAfterLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double worst = 0.0;
    double first = 0.0;
    double load = 0.0;
    for (auto _ : state) {
        delete cached;
        cached = nullptr;
        const std::int64_t loadStart = threadCpuNanoseconds();
        cached = new Field(n, true, 0);
        load = static_cast<double>(threadCpuNanoseconds() - loadStart) / 1e6;
        for (int f = 0; f < 120; ++f) {
            const std::int64_t start = threadCpuNanoseconds();
            measuredFrame(*cached->world);
            const double ms = static_cast<double>(threadCpuNanoseconds() - start) / 1e6;
            worst = std::max(worst, ms);
            if (f == 0) {
                first = ms;
            }
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["first_frame_ms"] = first;
    state.counters["load_ms"] = load; // making the objects and handing them to physics
}

BENCHMARK(BM_FramesAfterLoad)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
