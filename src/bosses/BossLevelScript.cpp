#include "bosses/BossLevelScript.h"

#include <algorithm>
#include <iterator>

#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "player/PlayerController.h"
#include "story/DirectorSteps.h"

namespace fistfall {

int BossLevelScript::boss1KillCount = 0;
int BossLevelScript::boss2KillCount = 0;

namespace {
const BossLevelScript::Level kLevels[] = {
    {"BossLevel1Script", BossLevelScript::boss1KillCount, "BossLevel1", GameControl::isLevel4Clear,
     "level4clear"},
    {"BossLevel2Script", BossLevelScript::boss2KillCount, "BossLevel2", GameControl::isLevel8Clear,
     "level8clear"},
};
} // namespace

const BossLevelScript::Level& BossLevelScript::level() const {
    const auto named = [this](const Level& level) { return type().name == level.director; };
    return *std::find_if(std::begin(kLevels), std::end(kLevels), named);
}

// A fresh attempt: a boss killed in an earlier one does not end this one.
void BossLevelScript::onCreate() {
    level().killCount = 0;
    startSequence(Intro());
}

void BossLevelScript::onFrameTick() {
    if (level().killCount > 0 && !isCoroEnd) {
        startSequence(End());
    }
}

// Never in the creation tick: the scene's dialogue box must be ready first.
platform::Sequence BossLevelScript::Intro() {
    co_await platform::seconds(0.5f);
    PlayerController::stopMoving = true;
    triggerDialogue(dialogue1);
    co_await platform::seconds(6.0f);
    PlayerController::stopMoving = false;
    if (platform::Behaviour* fighter = boss->behaviour(level().bossBehaviour)) {
        fighter->setEnabled(true);
    }
}

// Its guard is raised at once, in the tick that starts it, so it runs once.
platform::Sequence BossLevelScript::End() {
    isCoroEnd = true;
    triggerDialogue(dialogue2);
    co_await platform::seconds(2.0f);
    bool& levelClear = level().levelClear;
    levelClear = true;
    PreferenceStore::SetBool(level().clearKey, levelClear);
    PreferenceStore::Flush();
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using S = BossLevelScript;
const std::vector<platform::FieldInfo> kFields{
    required(field("dialogue1", &S::dialogue1)), required(field("dialogue2", &S::dialogue2)),
    required(field("boss", &S::boss)),           required(field("winMenu", &S::winMenu)),
    platform::state("isCoroEnd", &S::isCoroEnd),
};
const platform::BehaviourType<S> types[] = {{"BossLevel1Script", kFields}, {"BossLevel2Script", kFields}};
const platform::StaticValue statics[] = {
    {"BossLevel1Script.boss1KillCount", &S::boss1KillCount},
    {"BossLevel2Script.boss2KillCount", &S::boss2KillCount},
};
} // namespace

} // namespace fistfall
