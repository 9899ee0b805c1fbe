/*
 * Runs level 5, which sends in waves where other levels open borders. The static kill count drives
 * kPlan on each tick; from 28 kills the tick first shows the talk zone, then waits for an
 * interaction before starting End. phase limits the zone to one showing and isCoro limits the
 * ending to one run.
 */
#include "story/Level5Script.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"

namespace fistfall {

int Level5Script::level5KillCount = 0;

namespace {
using S = Level5Script;
// Only the first row talks as well as sending a wave, and only it names a once flag. The final
// value, 28, is left to onFrameTick.
constexpr KillStep<S> kPlan[] = {
    {.kills = 3, .talk = &S::dialogue1, .send = &S::wave1, .once = &S::isTriggering1},
    {.kills = 8, .send = &S::wave2},
    {.kills = 15, .send = &S::wave3},
    {.kills = 22, .send = &S::wave4},
};
} // namespace

void Level5Script::onCreate() {
    phase = 0;
    level5KillCount = 0;
    countHandled = 0;
}

void Level5Script::onFrameTick() {
    const KillSteps kills(level5KillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    // phase moves from 0 to 1 here, so later ticks leave the zone alone. If the player is already
    // interacting on the tick that reaches 28, both blocks run in order: zone, then talk.
    if (kills.atLeast(kLastValue) && !isTriggering2 && phase == 0) {
        interact->setActive(true);
        phase = 1;
    }
    if (kills.atLeast(kLastValue) && GameControl::isInteracting) {
        isTriggering2 = true;
        triggerDialogue(dialogue2);
        if (!isCoro) {
            startSequence(End());
        }
    }
}

platform::Sequence Level5Script::End() {
    // Set ahead of the wait because onFrameTick tests it while this sequence is paused.
    isCoro = true;
    co_await platform::seconds(2.0f);
    exclamation->setActive(false);
    recordWin(5);
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level5Script> type{
    "Level5Script",
    {
        required(field("dialogue1", &Level5Script::dialogue1)),
        required(field("dialogue2", &Level5Script::dialogue2)),
        required(field("wave1", &Level5Script::wave1)),
        required(field("wave2", &Level5Script::wave2)),
        required(field("wave3", &Level5Script::wave3)),
        required(field("wave4", &Level5Script::wave4)),
        state("phase", &Level5Script::phase),
        required(field("winMenu", &Level5Script::winMenu)),
        state("isTriggering1", &Level5Script::isTriggering1),
        state("isTriggering2", &Level5Script::isTriggering2),
        state("isCoro", &Level5Script::isCoro),
        required(field("interact", &Level5Script::interact)),
        required(field("exclamation", &Level5Script::exclamation)),
    }};
const platform::StaticValue statics[] = {
    {"Level5Script.level5KillCount", &Level5Script::level5KillCount},
};
// Takes a single kill kind, where levels 2 and 3 also list Ordinary.
const KillCounter counter{Level5Script::level5KillCount, {KillKind::OrdinaryLevel5}};
} // namespace

} // namespace fistfall
