#include "story/Level2Script.h"

#include <algorithm>

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "platform/GameObject.h"
#include "player/PlayerController.h"
#include "story/DirectorSteps.h"

namespace fistfall {

int Level2Script::level2KillCount = 0;

void Level2Script::onCreate() {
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
    PlayerController::stopMoving = false;
}

void Level2Script::onFrameTick() {
    const int count = level2KillCount;
    for (int passed = countHandled + 1; passed < std::min(count, kLastValue + 1); ++passed) {
        runSteps(passed);
    }
    countHandled = std::max(countHandled, count);
    runSteps(count);
}

void Level2Script::runSteps(int count) {
    if (count == 2 && !dialogueTrigger1) {
        triggerDialogue(dialogue2);
        unarmedButton->setActive(true);
        dialogueTrigger1 = true;
    }
    if (count == 8 && !isTriggering1) {
        border1Closed->setActive(false);
        isTriggering1 = true;
    }
    if (count == 13 && !isTriggering2) {
        border2Closed->setActive(false);
        isTriggering2 = true;
    }
    if (count == 19 && !isTriggering3) {
        border3Closed->setActive(false);
        isTriggering3 = true;
    }
    if (count == kLastValue) {
        border4Closed->setActive(false);
        switchWeapon->setActive(false);
        if (GameControl::isInteracting) {
            triggerDialogue(dialogueFinal);
            exclamation->setActive(false);
            winmenu->setActive(true);
            recordWin(2);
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
