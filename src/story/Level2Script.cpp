/*
 * Runs level 2 from a static kill count. Creation zeroes the count and starts Intro, which holds
 * the player still around the first conversation. Each frame tick passes the count and
 * countHandled through kPlan, then handles the closing value, 27, by hand, because that step also
 * waits for the player to interact. The constants at the end describe the type, its static count
 * and the kill kinds it takes.
 */
#include "story/Level2Script.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "platform/GameObject.h"
#include "player/PlayerController.h"
#include "story/DirectorSteps.h"

namespace fistfall {

int Level2Script::level2KillCount = 0;

namespace {
using S = Level2Script;
// Rows hold member pointers, so the table stays constant and runKillSteps gets the instance
// separately. Designators must follow KillStep's declaration order; a field left out keeps its
// default.
constexpr KillStep<S> kPlan[] = {
    {.kills = 2, .talk = &S::dialogue2, .send = &S::unarmedButton, .once = &S::dialogueTrigger1},
    {.kills = 8, .open = &S::border1Closed, .once = &S::isTriggering1},
    {.kills = 13, .open = &S::border2Closed, .once = &S::isTriggering2},
    {.kills = 19, .open = &S::border3Closed, .once = &S::isTriggering3},
};
} // namespace

void Level2Script::onCreate() {
    // The count is static and outlives the instance, so without this a replay would start from the
    // last run's total.
    level2KillCount = 0;
    startSequence(Intro());
}

platform::Sequence Level2Script::Intro() {
    co_await platform::seconds(0.5f);
    PlayerController::stopMoving = true;
    GameControl::isPistol = true;
    GameControl::isUnarmed = false;
    triggerDialogue(dialogue1);
    co_await platform::seconds(2.0f);
    GameControl::isPistol = true;
    // Ends the hold begun 2 s earlier; the flag is static, so leaving it set would outlast this
    // sequence.
    PlayerController::stopMoving = false;
}

void Level2Script::onFrameTick() {
    const KillSteps kills(level2KillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    if (kills.atLeast(kLastValue)) {
        border4Closed->setActive(false);
        switchWeapon->setActive(false);
        // At 27 kills the border opens without waiting for this; the talk, menu and win then share
        // one tick, with no delayed ending as in level 3.
        if (GameControl::isInteracting) {
            triggerDialogue(dialogueFinal);
            exclamation->setActive(false);
            winmenu->setActive(true);
            win_.record(2);
        }
    }
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level2Script> type{
    "Level2Script",
    {
        required(field("unarmedButton", &Level2Script::unarmedButton)),
        state("dialogueTrigger1", &Level2Script::dialogueTrigger1),
        state("isTriggering1", &Level2Script::isTriggering1),
        state("isTriggering2", &Level2Script::isTriggering2),
        state("isTriggering3", &Level2Script::isTriggering3),
        required(field("dialogue1", &Level2Script::dialogue1)),
        required(field("dialogue2", &Level2Script::dialogue2)),
        required(field("dialogueFinal", &Level2Script::dialogueFinal)),
        required(field("border1Closed", &Level2Script::border1Closed)),
        required(field("border2Closed", &Level2Script::border2Closed)),
        required(field("border3Closed", &Level2Script::border3Closed)),
        required(field("border4Closed", &Level2Script::border4Closed)),
        required(field("exclamation", &Level2Script::exclamation)),
        required(field("winmenu", &Level2Script::winmenu)),
        required(field("switchWeapon", &Level2Script::switchWeapon)),
        state("countHandled", &Level2Script::countHandled),
    }};
const platform::StaticValue statics[] = {
    {"Level2Script.level2KillCount", &Level2Script::level2KillCount},
};
const KillCounter counter{Level2Script::level2KillCount, {KillKind::Ordinary, KillKind::OrdinaryLevel5}};
} // namespace

} // namespace fistfall
