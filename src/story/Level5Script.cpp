#include "story/Level5Script.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"

namespace fistfall {

int Level5Script::level5KillCount = 0;

void Level5Script::onCreate() {
    phase = 0;
    level5KillCount = 0;
    kills_.reset();
}

void Level5Script::onFrameTick() {
    kills_.read(level5KillCount);
    if (kills_.reached(3) && !isTriggering1) {
        triggerDialogue(dialogue1);
        wave1->setActive(true);
        isTriggering1 = true;
    }
    if (kills_.reached(8)) {
        wave2->setActive(true);
    }
    if (kills_.reached(15)) {
        wave3->setActive(true);
    }
    if (kills_.reached(22)) {
        wave4->setActive(true);
    }
    if (kills_.atLeast(kLastValue) && !isTriggering2 && phase == 0) {
        interact->setActive(true);
        phase = 1;
    }
    if (kills_.atLeast(kLastValue) && GameControl::isInteracting) {
        isTriggering2 = true;
        triggerDialogue(dialogue2);
        if (!isCoro) {
            startSequence(End());
        }
    }
}

platform::Sequence Level5Script::End() {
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
const KillCounter counter{Level5Script::level5KillCount, {KillKind::OrdinaryLevel5}};
} // namespace

} // namespace fistfall
