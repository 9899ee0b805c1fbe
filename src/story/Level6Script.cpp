/*
 * Runs level 6 on the kill count kept in GameControl, so there is no static count or counter of
 * its own here. Intro only delays the first talk and does not hold the player. Ticks open borders
 * through kPlan, show the talk zone at 53 kills, and start End when the player interacts after
 * that.
 */
#include "story/Level6Script.h"

#include "core/GameControl.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"

namespace fistfall {

namespace {
using S = Level6Script;
// The border rows end at 41; the next 12 kills change nothing here until kLastValue, 53, brings up
// the talk zone.
constexpr KillStep<S> kPlan[] = {
    {.kills = 3, .open = &S::border1},  {.kills = 13, .open = &S::border2},
    {.kills = 22, .open = &S::border3}, {.kills = 31, .open = &S::border4},
    {.kills = 41, .open = &S::border5},
};
} // namespace

void Level6Script::onCreate() {
    phase = 0;
    // Levels 7 and 9 use this same count, so a total left by another level would otherwise carry
    // into this one's steps.
    GameControl::levelKillCount = 0;
    countHandled = 0;
    startSequence(Intro());
}

platform::Sequence Level6Script::Intro() {
    co_await platform::seconds(0.5f);
    triggerDialogue(dialogue1);
}

void Level6Script::onFrameTick() {
    const KillSteps kills(GameControl::levelKillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    if (kills.atLeast(kLastValue) && !isTriggering && phase == 0) {
        interact->setActive(true);
        phase = 1;
    }
    if (kills.atLeast(kLastValue) && GameControl::isInteracting) {
        isTriggering = true;
        triggerDialogue(dialogue2);
        // The talk above is triggered on each tick that finds the player interacting; this test
        // covers End alone.
        if (!isCoro) {
            startSequence(End());
        }
    }
}

platform::Sequence Level6Script::End() {
    isCoro = true;
    co_await platform::seconds(2.0f);
    exclamation->setActive(false);
    // The win is recorded before the menu appears, 2 s after the ending starts.
    recordWin(6);
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level6Script> type{
    "Level6Script",
    {
        required(field("dialogue1", &Level6Script::dialogue1)),
        required(field("dialogue2", &Level6Script::dialogue2)),
        required(field("border1", &Level6Script::border1)),
        required(field("border2", &Level6Script::border2)),
        required(field("border3", &Level6Script::border3)),
        required(field("border4", &Level6Script::border4)),
        required(field("border5", &Level6Script::border5)),
        required(field("winMenu", &Level6Script::winMenu)),
        required(field("interact", &Level6Script::interact)),
        state("phase", &Level6Script::phase),
        required(field("exclamation", &Level6Script::exclamation)),
        state("isCoro", &Level6Script::isCoro),
        state("isTriggering", &Level6Script::isTriggering),
    }};
} // namespace

} // namespace fistfall
