/*
 * Directs the level by starting the two shared boss_director sequences at the right moments.
 * onCreate resets the kill counter and starts the opening; onFrameTick watches the counter, which
 * BossLevel1 raises on its death, and starts the ending.
 */
#include "bosses/BossLevel1Script.h"

#include "bosses/BossDirector.h"
#include "bosses/BossLevel1.h"
#include "core/GameControl.h"

namespace fistfall {

int BossLevel1Script::boss1KillCount = 0;

namespace {
// The ending "clear" matters: the web page's state query reports the saved keys that end so.
const std::string kClearKey = "level4clear";
} // namespace

// A fresh attempt: a boss killed in an earlier one does not end this one.
void BossLevel1Script::onCreate() {
    boss1KillCount = 0;
    startSequence(Intro());
}

void BossLevel1Script::onFrameTick() {
    // boss_director::end raises isCoroEnd before its first wait. Without that guard each tick
    // after the kill would start another ending.
    if (boss1KillCount > 0 && !isCoroEnd) {
        startSequence(End());
    }
}

platform::Sequence BossLevel1Script::Intro() {
    // The sequence holds a reference to this director across its waits, so the director must
    // outlive it.
    return boss_director::intro<BossLevel1>(*this);
}

platform::Sequence BossLevel1Script::End() {
    return boss_director::end(*this, GameControl::isLevel4Clear, kClearKey);
}

namespace {
using platform::field;
using platform::required;
using S = BossLevel1Script;
const platform::BehaviourType<S> type{"BossLevel1Script",
                                      {
                                          required(field("dialogue1", &S::dialogue1)),
                                          required(field("dialogue2", &S::dialogue2)),
                                          required(field("boss", &S::boss)),
                                          required(field("winMenu", &S::winMenu)),
                                          platform::state("isCoroEnd", &S::isCoroEnd),
                                      }};
const platform::StaticValue statics[] = {
    {"BossLevel1Script.boss1KillCount", &BossLevel1Script::boss1KillCount},
};
} // namespace

} // namespace fistfall
