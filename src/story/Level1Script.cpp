/*
 * Drives a level by watching its own static kill counter on every frame tick, after an opening
 * wait that ends with the player switched on and the first talk. The first kill and the last each
 * offer an interaction, and the player's answer opens the way or wins; the kill values between
 * them act by themselves through kPlan. phase records which offer has been made, going from 0
 * through 1 to 2, so that each is made once.
 */
#include "story/Level1Script.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"

namespace fistfall {

// Static so that countKill can raise it without finding a director; it therefore rises in other
// levels too.
int Level1Script::level1KillCount = 0;

namespace {
using S = Level1Script;
// After the first talk, which opens the first border.
constexpr KillStep<S> kPlan[] = {
    {.kills = 6, .talk = &S::dialogue3, .open = &S::border2, .once = &S::isTriggering1},
    {.kills = 8, .talk = &S::dialogue4, .open = &S::border3, .once = &S::isTriggering2},
};
} // namespace

void Level1Script::onCreate() {
    // The player ends a pause or death freeze left by the previous scene, but here it is
    // created only after the intro's wait, which would never pass under a frozen clock.
    time().setTimeScale(1.0f);
    phase = 0;
    // Drops kills counted in other scenes, which would otherwise count towards this level's
    // borders.
    level1KillCount = 0;
    // The weapon flags are static as well, so without these writes an earlier scene's values would
    // carry over.
    GameControl::isUnarmed = true;
    GameControl::isPistol = false;
    startSequence(Intro());
}

platform::Sequence Level1Script::Intro() {
    co_await platform::seconds(waitIntro);
    player->setActive(true);
    triggerDialogue(dialogue1);
}

void Level1Script::onFrameTick() {
    const KillSteps kills(level1KillCount, countHandled);
    if (kills.reached(1)) {
        if (GameControl::isInteracting) {
            triggerDialogue(dialogue2);
            border1->setActive(false);
            exclamation1->setActive(false);
        }
        if (phase == 0) {
            interact1->setActive(true);
            phase = 1;
        }
    }
    // Both rows need their once-flag because they start talks: at 6 kills the first tick sets
    // isTriggering1, starts dialogue3 and hides border2, and later ticks at 6 skip the row instead
    // of starting the talk again.
    runKillSteps(*this, kills, kPlan);
    if (kills.atLeast(kLastValue)) {
        // Passes only after the first-kill step has set phase to 1.
        if (phase == 1) {
            interact2->setActive(true);
            phase = 2;
        }
        if (GameControl::isInteracting) {
            triggerDialogue(dialogue5);
            exclamation2->setActive(false);
            // The menu appears in the same tick, with no closing sequence to wait for.
            win_.record(1);
            winmenu->setActive(true);
        }
    }
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level1Script> type{
    "Level1Script",
    {
        field("waitIntro", &Level1Script::waitIntro),
        state("isTriggering1", &Level1Script::isTriggering1),
        state("isTriggering2", &Level1Script::isTriggering2),
        required(field("player", &Level1Script::player)),
        required(field("dialogue1", &Level1Script::dialogue1)),
        required(field("dialogue2", &Level1Script::dialogue2)),
        required(field("dialogue3", &Level1Script::dialogue3)),
        required(field("dialogue4", &Level1Script::dialogue4)),
        required(field("dialogue5", &Level1Script::dialogue5)),
        required(field("border1", &Level1Script::border1)),
        required(field("border2", &Level1Script::border2)),
        required(field("border3", &Level1Script::border3)),
        required(field("interact1", &Level1Script::interact1)),
        required(field("exclamation1", &Level1Script::exclamation1)),
        required(field("interact2", &Level1Script::interact2)),
        required(field("exclamation2", &Level1Script::exclamation2)),
        required(field("winmenu", &Level1Script::winmenu)),
        state("phase", &Level1Script::phase),
        state("countHandled", &Level1Script::countHandled),
    }};
const platform::StaticValue statics[] = {
    {"Level1Script.level1KillCount", &Level1Script::level1KillCount},
};
// Boss is left out, in line with countKill, which returns before raising this counter for a boss.
const KillCounter counter{Level1Script::level1KillCount, {KillKind::Ordinary, KillKind::OrdinaryLevel5}};
} // namespace

} // namespace fistfall
