/*
 * Keeps one spawn cycle going at a time: the frame tick starts a sequence that clones, waits,
 * draws the next index and wait, and then lets the tick start another.
 */
#include "world/ObjectSpawnerRandom.h"

#include "platform/World.h"

namespace fistfall {

namespace {
// The draw does not look at the length of spawnObjects: with four entries, an index of 5 spawns
// nothing for that cycle.
constexpr int kTemplateChoices = 7;
} // namespace

void ObjectSpawnerRandom::onCreate() {
    // The first cycle uses its draws before making new ones, so they must exist by then.
    Randomize();
}

void ObjectSpawnerRandom::onFrameTick() {
    if (!isSpawningObject) {
        startSequence(SpawningObject());
    }
}

platform::Sequence ObjectSpawnerRandom::SpawningObject() {
    // Raised before the wait so that the ticks in between start no second cycle.
    isSpawningObject = true;
    // A drawn index past a shorter list, or an empty entry, makes no clone this time.
    if (randomizeObjects >= 0 && randomizeObjects < static_cast<int>(spawnObjects.size())) {
        const platform::TemplateRef& chosen = spawnObjects[static_cast<std::size_t>(randomizeObjects)];
        if (chosen) {
            world().instantiate(chosen, transform().position(), transform().rotation());
        }
    }
    co_await platform::seconds(randomizeTime);
    Randomize();
    // Lowered last, so the next cycle finds fresh draws.
    isSpawningObject = false;
}

void ObjectSpawnerRandom::Randomize() {
    randomizeObjects = world().random().range(0, kTemplateChoices);
    randomizeTime = world().random().range(TimeA, TimeB);
}

namespace {
using platform::field;
using platform::state;
const platform::BehaviourType<ObjectSpawnerRandom> type{
    "ObjectSpawnerRandom",
    {
        field("spawnObjects", &ObjectSpawnerRandom::spawnObjects),
        state("randomizeObjects", &ObjectSpawnerRandom::randomizeObjects),
        state("randomizeTime", &ObjectSpawnerRandom::randomizeTime),
        field("TimeA", &ObjectSpawnerRandom::TimeA),
        field("TimeB", &ObjectSpawnerRandom::TimeB),
        state("isSpawningObject", &ObjectSpawnerRandom::isSpawningObject),
    }};
} // namespace

} // namespace fistfall
