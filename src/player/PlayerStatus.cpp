#include "player/PlayerStatus.h"

#include "platform/Registry.h"

namespace fistfall {

float PlayerStatus::health = 0.0f;
bool PlayerStatus::isDead = false;

namespace {
const platform::BehaviourType<PlayerStatus> type{"PlayerStatus", {}};
const platform::StaticValue statics[] = {
    {"PlayerStatus.isDead", &PlayerStatus::isDead},
    {"PlayerStatus.health", &PlayerStatus::health},
};
} // namespace

} // namespace fistfall
