/*
 * Follows a target with the shared followStep, switching between two fixed offsets on the boss's
 * class-wide flying flag. The offset is overwritten on creation and in every physics tick, so
 * changes to the framing belong in the two constants.
 */
#include "camera/CameraFollowBoss.h"

#include "bosses/BossLevel2.h"
#include "camera/CameraFollow.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Time.h"

namespace fistfall {

void CameraFollowBoss::onCreate() {
    offset = kGroundOffset;
    targetPos = transform().position();
}

void CameraFollowBoss::onPhysicsTick() {
    // Chosen afresh every tick: the rest point jumps with the flag and the camera glides after it.
    if (BossLevel2::isFlying) {
        // The offset is subtracted from the target's position: for a target at (4, 1, 0) the rest
        // point is (4, 13, -28) in flight and (4, 8, -15) on the ground.
        offset = kFlyingOffset;
    } else {
        offset = kGroundOffset;
    }
    platform::GameObject* followed = target.get();
    if (!followed) {
        return;
    }
    targetPos = followStep(transform(), *followed, offset, speed, time().deltaTime());
}

namespace {
using platform::field;
const platform::BehaviourType<CameraFollowBoss> type{
    "CameraFollowBoss",
    {
        field("speed", &CameraFollowBoss::speed),
        field("minDistance", &CameraFollowBoss::minDistance),
        field("target", &CameraFollowBoss::target),
        field("offset", &CameraFollowBoss::offset),
        platform::state("targetPos", &CameraFollowBoss::targetPos),
    }};
} // namespace

} // namespace fistfall
