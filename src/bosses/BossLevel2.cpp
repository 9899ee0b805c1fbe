#include "bosses/BossLevel2.h"

#include "platform/Registry.h"

namespace fistfall {

int BossLevel2::phase = 0;
float BossLevel2::health = 0.0f;
bool BossLevel2::isFlying = false;

namespace {
const platform::BehaviourType<BossLevel2> type{"BossLevel2", {}};
const platform::StaticValue statics[] = {
    {"BossLevel2.phase", &BossLevel2::phase},
    {"BossLevel2.health", &BossLevel2::health},
    {"BossLevel2.isFlying", &BossLevel2::isFlying},
};
} // namespace

} // namespace fistfall
