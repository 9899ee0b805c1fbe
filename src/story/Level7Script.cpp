/*
 * Runs level 7, where one kill value both opens a border and sends in a wave. It reads the kill
 * count shared through GameControl, passes it through kPlan on each tick, and deals with the last
 * value, 23, in onFrameTick. That value opens the last border and shows the talk zone at once, but
 * the ending waits for the player to interact. End then pauses, records the win and shows the
 * menu.
 */
#include "story/Level7Script.h"

#include "core/GameControl.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"

namespace fistfall {

namespace {
using S = Level7Script;
// Each row pairs a border with its wave, so the two must be changed together: 5 kills names
// border2 and enemyWave2, 9 names border3 and enemyWave3. Values are running totals, not kills per
// wave, so the second step comes two kills after the first.
constexpr KillStep<S> kPlan[] = {
    {.kills = 3, .open = &S::border, .send = &S::enemyWave1},
    {.kills = 5, .open = &S::border2, .send = &S::enemyWave2},
    {.kills = 9, .open = &S::border3, .send = &S::enemyWave3},
    {.kills = 14, .open = &S::border4, .send = &S::enemyWave4},
    {.kills = 18, .open = &S::border5, .send = &S::enemyWave5},
};
} // namespace

void Level7Script::onCreate() {
    // The count is shared between levels, so it must be cleared before the first tick reads it.
    GameControl::levelKillCount = 0;
    phase = 0;
    countHandled = 0;
    startSequence(Intro());
}

platform::Sequence Level7Script::Intro() {
    co_await platform::seconds(0.5f);
    triggerDialogue(dialogue1);
}

void Level7Script::onFrameTick() {
    const KillSteps kills(GameControl::levelKillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    // Kept outside the phase test below: the border is set inactive on each tick from 23 kills on,
    // while the zone is switched on just once.
    if (kills.atLeast(kLastValue)) {
        border6->setActive(false);
    }
    if (kills.atLeast(kLastValue) && !isTriggering && phase == 0) {
        interact->setActive(true);
        phase = 1;
    }
    if (kills.atLeast(kLastValue) && GameControl::isInteracting) {
        isTriggering = true;
        triggerDialogue(dialogue2);
        // Interaction can last many ticks; isCoro, raised at the top of End, stops each from
        // starting another ending.
        if (!isCoro) {
            startSequence(End());
        }
    }
}

platform::Sequence Level7Script::End() {
    isCoro = true;
    co_await platform::seconds(2.0f);
    exclamation->setActive(false);
    recordWin(7);
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level7Script> type{
    "Level7Script",
    {
        required(field("dialogue1", &Level7Script::dialogue1)),
        required(field("dialogue2", &Level7Script::dialogue2)),
        required(field("border", &Level7Script::border)),
        required(field("border2", &Level7Script::border2)),
        required(field("border3", &Level7Script::border3)),
        required(field("border4", &Level7Script::border4)),
        state("phase", &Level7Script::phase),
        required(field("border5", &Level7Script::border5)),
        required(field("border6", &Level7Script::border6)),
        required(field("enemyWave1", &Level7Script::enemyWave1)),
        required(field("enemyWave2", &Level7Script::enemyWave2)),
        required(field("enemyWave3", &Level7Script::enemyWave3)),
        required(field("enemyWave4", &Level7Script::enemyWave4)),
        required(field("enemyWave5", &Level7Script::enemyWave5)),
        required(field("winMenu", &Level7Script::winMenu)),
        required(field("interact", &Level7Script::interact)),
        required(field("exclamation", &Level7Script::exclamation)),
        state("isCoro", &Level7Script::isCoro),
        state("isTriggering", &Level7Script::isTriggering),
    }};
} // namespace

} // namespace fistfall
