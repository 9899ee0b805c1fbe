#include "story/Level3Script.h"

#include "platform/Registry.h"

namespace fistfall {

int Level3Script::level3KillCount = 0;

namespace {
const platform::BehaviourType<Level3Script> type{"Level3Script", {}};
const platform::StaticValue statics[] = {
    {"Level3Script.level3KillCount", &Level3Script::level3KillCount},
};
} // namespace

} // namespace fistfall
