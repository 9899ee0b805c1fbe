#include "bosses/BossLevel1Script.h"

#include "platform/Registry.h"

namespace fistfall {

int BossLevel1Script::boss1KillCount = 0;

namespace {
const platform::BehaviourType<BossLevel1Script> type{"BossLevel1Script", {}};
const platform::StaticValue statics[] = {
    {"BossLevel1Script.boss1KillCount", &BossLevel1Script::boss1KillCount},
};
} // namespace

} // namespace fistfall
