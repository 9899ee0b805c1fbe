#include "bosses/BossLevel2Script.h"

#include "platform/Registry.h"

namespace fistfall {

int BossLevel2Script::boss2KillCount = 0;

namespace {
const platform::BehaviourType<BossLevel2Script> type{"BossLevel2Script", {}};
const platform::StaticValue statics[] = {
    {"BossLevel2Script.boss2KillCount", &BossLevel2Script::boss2KillCount},
};
} // namespace

} // namespace fistfall
