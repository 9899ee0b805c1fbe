#include "story/Level5Script.h"

#include "platform/Registry.h"

namespace fistfall {

int Level5Script::level5KillCount = 0;

namespace {
const platform::BehaviourType<Level5Script> type{"Level5Script", {}};
const platform::StaticValue statics[] = {
    {"Level5Script.level5KillCount", &Level5Script::level5KillCount},
};
} // namespace

} // namespace fistfall
