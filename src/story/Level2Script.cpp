#include "story/Level2Script.h"

#include "platform/Registry.h"

namespace fistfall {

int Level2Script::level2KillCount = 0;

namespace {
const platform::BehaviourType<Level2Script> type{"Level2Script", {}};
const platform::StaticValue statics[] = {
    {"Level2Script.level2KillCount", &Level2Script::level2KillCount},
};
} // namespace

} // namespace fistfall
