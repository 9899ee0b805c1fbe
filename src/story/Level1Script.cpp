#include "story/Level1Script.h"

#include "platform/Registry.h"

namespace fistfall {

int Level1Script::level1KillCount = 0;

namespace {
const platform::BehaviourType<Level1Script> type{"Level1Script", {}};
const platform::StaticValue statics[] = {
    {"Level1Script.level1KillCount", &Level1Script::level1KillCount},
};
} // namespace

} // namespace fistfall
