/*
 * Directs the level through two sequences: Intro starts on creation, and End starts from the frame
 * tick once the kill counter is above zero. Both come from boss_director, which for the ending
 * also receives the level 8 flag and its key. The counter is class-wide and outlives a single
 * director, hence the reset on creation.
 */
#include "bosses/BossLevel2Script.h"

#include "bosses/BossDirector.h"
#include "bosses/BossLevel2.h"
#include "core/GameControl.h"

namespace fistfall {

int BossLevel2Script::boss2KillCount = 0;

namespace {
// Must match the key GameControl builds for level 8 when it loads its flags.
const std::string kClearKey = "level8clear";
} // namespace

// A fresh attempt: a boss killed in an earlier one does not end this one.
void BossLevel2Script::onCreate() {
    boss2KillCount = 0;
    startSequence(Intro());
}

void BossLevel2Script::onFrameTick() {
    // The counter stays above zero after the kill, so isCoroEnd alone holds back another End on
    // later ticks.
    if (boss2KillCount > 0 && !isCoroEnd) {
        startSequence(End());
    }
}

platform::Sequence BossLevel2Script::Intro() {
    return boss_director::intro<BossLevel2>(*this);
}

platform::Sequence BossLevel2Script::End() {
    return boss_director::end(*this, GameControl::isLevel8Clear, kClearKey);
}

namespace {
using platform::field;
using platform::required;
using S = BossLevel2Script;
const platform::BehaviourType<S> type{"BossLevel2Script",
                                      {
                                          required(field("dialogue1", &S::dialogue1)),
                                          required(field("dialogue2", &S::dialogue2)),
                                          required(field("boss", &S::boss)),
                                          required(field("winMenu", &S::winMenu)),
                                          platform::state("isCoroEnd", &S::isCoroEnd),
                                      }};
const platform::StaticValue statics[] = {
    {"BossLevel2Script.boss2KillCount", &BossLevel2Script::boss2KillCount},
};
} // namespace

} // namespace fistfall
