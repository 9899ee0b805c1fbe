/*
 * Runs level 3 in three stretches: a timed opening, borders that open as kills mount, and a
 * delayed ending. Intro and End are sequences that wait between steps while onFrameTick goes on
 * watching the static kill count. The tick hands over to End once the count reaches kLastValue and
 * the player interacts, and isCoro keeps that handover from repeating.
 */
#include "story/Level3Script.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "story/DirectorSteps.h"

namespace fistfall {

int Level3Script::level3KillCount = 0;

namespace {
using S = Level3Script;
// Stops at 31 because border6, at 36, is opened in onFrameTick, next to the check for the closing
// talk.
constexpr KillStep<S> kPlan[] = {
    {.kills = 8, .open = &S::border1},  {.kills = 14, .open = &S::border2},
    {.kills = 20, .open = &S::border3}, {.kills = 24, .open = &S::border4},
    {.kills = 31, .open = &S::border5},
};
} // namespace

void Level3Script::onCreate() {
    GameControl::isUnarmed = true;
    // Count and countHandled go back to zero together, since KillSteps is built from the pair on
    // each tick.
    level3KillCount = 0;
    countHandled = 0;
    startSequence(Intro());
}

platform::Sequence Level3Script::Intro() {
    co_await platform::seconds(0.5f);
    PlayerController::stopMoving = true;
    triggerDialogue(dialogue1);
    co_await platform::seconds(2.0f);
    // Movement returns about 2.5 s after creation: 0.5 s before the hold and 2 s of it.
    PlayerController::stopMoving = false;
}

void Level3Script::onFrameTick() {
    const KillSteps kills(level3KillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    if (kills.atLeast(kLastValue)) {
        border6->setActive(false);
        if (GameControl::isInteracting) {
            triggerDialogue(dialogue3);
            if (!isCoro) {
                startSequence(End());
            }
        }
    }
}

// isCoro goes up before the first wait, so ticks during the 2 s pause find it set and start no
// second ending.
platform::Sequence Level3Script::End() {
    isCoro = true;
    co_await platform::seconds(2.0f);
    exclamation->setActive(false);
    recordWin(3);
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level3Script> type{
    "Level3Script",
    {
        required(field("dialogue1", &Level3Script::dialogue1)),
        required(field("dialogue3", &Level3Script::dialogue3)),
        required(field("border1", &Level3Script::border1)),
        required(field("border2", &Level3Script::border2)),
        required(field("border3", &Level3Script::border3)),
        required(field("border4", &Level3Script::border4)),
        required(field("border5", &Level3Script::border5)),
        required(field("border6", &Level3Script::border6)),
        required(field("winMenu", &Level3Script::winMenu)),
        required(field("exclamation", &Level3Script::exclamation)),
        state("isCoro", &Level3Script::isCoro),
    }};
// A static belongs to no instance, so it is listed by name and address here, apart from the
// members above.
const platform::StaticValue statics[] = {
    {"Level3Script.level3KillCount", &Level3Script::level3KillCount},
};
const KillCounter counter{Level3Script::level3KillCount, {KillKind::Ordinary, KillKind::OrdinaryLevel5}};
} // namespace

} // namespace fistfall
