/*
 * Runs a level off the class-wide levelKillCount: onCreate zeroes it and starts the opening talk,
 * then each frame tick compares it with fixed kill values to hide borders and show waves. The
 * player's interactions are read separately through GameControl::isInteracting, first to switch
 * the NPC's behaviours and later, from kLastValue kills on, to start the ending. Both happen in
 * one tick if the first interaction comes that late.
 */
#include "story/Level10Script.h"

#include "core/GameControl.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"
#include "world/NPCFollowTarget.h"
#include "world/NPCMovesAToB.h"

namespace fistfall {

namespace {
using S = Level10Script;
// The values are running totals, not wave sizes: four kills after the fifth make 9, which hides
// border3 and shows enemyWave3. The total of 23 has no row because the ending also waits for an
// interaction.
constexpr KillStep<S> kPlan[] = {
    {.kills = 5, .open = &S::border2, .send = &S::enemyWave2},
    {.kills = 9, .open = &S::border3, .send = &S::enemyWave3},
    {.kills = 14, .open = &S::border4, .send = &S::enemyWave4},
    {.kills = 18, .open = &S::border5, .send = &S::enemyWave5},
};
} // namespace

void Level10Script::onCreate() {
    phase = 0;
    // The static count outlives the scene, so kills from an earlier level would otherwise count
    // towards these borders.
    GameControl::levelKillCount = 0;
    countHandled = 0;
    startSequence(Intro());
}

platform::Sequence Level10Script::Intro() {
    co_await platform::seconds(0.5f);
    triggerDialogue(dialogue1);
}

void Level10Script::onFrameTick() {
    // The first talk of the level, whatever the count, sends the escorted character off.
    if (phase == 0 && GameControl::isInteracting) {
        if (auto* mover = NPC->getBehaviour<NPCMovesAToB>()) {
            mover->setEnabled(true);
        }
        if (auto* follower = NPC->getBehaviour<NPCFollowTarget>()) {
            follower->setEnabled(false);
        }
        // Advances even if the NPC lacks either behaviour, so the switch is tried only once.
        phase = 1;
    }
    const KillSteps kills(GameControl::levelKillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    if (kills.atLeast(kLastValue)) {
        border6->setActive(false);
    }
    if (kills.atLeast(kLastValue) && !isTriggering) {
        interact->setActive(true);
    }
    if (kills.atLeast(kLastValue) && GameControl::isInteracting) {
        isTriggering = true;
        triggerDialogue(dialogue2);
        // End sets isCoro and nothing here clears it, so neither later ticks of the same
        // interaction nor a later one starts a second ending.
        if (!isCoro) {
            startSequence(End());
        }
    }
}

platform::Sequence Level10Script::End() {
    isCoro = true;
    co_await platform::seconds(2.0f);
    exclamation->setActive(false);
    // Called directly, without a WinRecord, because isCoro already limits the ending to one run;
    // the win is saved before the menu shows.
    recordWin(7);
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level10Script> type{
    "Level10Script",
    {
        required(field("dialogue1", &Level10Script::dialogue1)),
        required(field("dialogue2", &Level10Script::dialogue2)),
        required(field("border2", &Level10Script::border2)),
        required(field("border3", &Level10Script::border3)),
        required(field("border4", &Level10Script::border4)),
        required(field("border5", &Level10Script::border5)),
        required(field("border6", &Level10Script::border6)),
        required(field("enemyWave2", &Level10Script::enemyWave2)),
        required(field("enemyWave3", &Level10Script::enemyWave3)),
        required(field("enemyWave4", &Level10Script::enemyWave4)),
        required(field("enemyWave5", &Level10Script::enemyWave5)),
        required(field("winMenu", &Level10Script::winMenu)),
        required(field("interact", &Level10Script::interact)),
        required(field("exclamation", &Level10Script::exclamation)),
        required(field("NPC", &Level10Script::NPC)),
        state("phase", &Level10Script::phase),
        state("isCoro", &Level10Script::isCoro),
        state("isTriggering", &Level10Script::isTriggering),
    }};
} // namespace

} // namespace fistfall
