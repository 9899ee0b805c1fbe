#include "enemies/EnemyWalkingToTarget.h"

#include <glm/geometric.hpp>

#include "core/Vocabulary.h"
#include "enemies/EnemyBasic.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace fistfall {

namespace {
// The zone is 0.2 across, so a frame's step should stay below that or the walker can hop over the
// target. A `MoveSpeed` of 3 at 0.02 seconds a frame steps 0.06.
constexpr float kArrivalZone = 0.1f;
} // namespace

void EnemyWalkingToTarget::onCreate() {
    anim = platform::Ref<platform::Animator>(&object());
    // Values 3 and 4 need no branch: their flags start false, so the first tick starts the move.
    // Any other value gives no idle animation but still allows the walk.
    if (animationList == 0) {
        anim->setBool(params::IsWaiting, true);
    } else if (animationList == 1) {
        anim->setBool(params::IsSitting, true);
    } else if (animationList == 2) {
        startSequence(Spearing());
    }
}

void EnemyWalkingToTarget::onFrameTick() {
    // Practice: each move clears its flag only at its end, so it repeats back to back.
    if (animationList == 2 && !isSpearing) {
        startSequence(Spearing());
    }
    if (animationList == 3 && !isBatting) {
        startSequence(Batting());
    }
    if (animationList == 4 && !isStabbing) {
        startSequence(Stabbing());
    }

    // Detection. A practice move stopped here leaves its flag set: the practice ends for good.
    if (glm::distance(transform().position(), player->position()) <= distanceToPlayer) {
        // Nothing here clears this flag, so a player who steps back out of range does not stop the
        // walk. The distance test is inclusive.
        isPlayerOnSight = true;
        stopAllSequences();
        if (animationList == 0) {
            anim->setBool(params::IsWaiting, false);
        }
        if (animationList == 1) {
            anim->setBool(params::IsSitting, false);
        }
    }

    // The walk: a step along the current facing, then a full turn toward the target.
    if (glm::distance(transform().position(), target->position()) >= kArrivalZone && isPlayerOnSight) {
        anim->setFloat(params::MoveSpeed, 1.0f);
        // The step is local, along the object's own z axis. As the turn follows it, the first step
        // goes wherever the idle pose was facing.
        transform().translateLocal(platform::Vec3(0.0f, 0.0f, MoveSpeed * time().deltaTime()));
        transform().lookAt(target->position());
    }

    // The distance is measured again after the step, so the walker can arrive and hand over in the
    // same tick. At exactly 0.1 both blocks run, and the speed set last is 0.
    if (glm::distance(transform().position(), target->position()) <= kArrivalZone && isPlayerOnSight) {
        // Zeroed before the handover, because this behaviour stops ticking and would otherwise
        // leave the walking speed on the animator.
        anim->setFloat(params::MoveSpeed, 0.0f);
        handOver();
    }
}

// The melee enemy comes after this behaviour on the object, so the engine hands it
// the same touch as soon as it is on.
void EnemyWalkingToTarget::onTriggerEnter(const platform::Collision& collision) {
    // Pointers keep the list from copying the tag strings.
    for (const std::string* tag : {&tags::PlayerAttack, &tags::Car, &tags::Pit, &tags::PlayerPistolBullet,
                                   &tags::PlayerShotgunBullet}) {
        if (collision.compareTag(*tag)) {
            handOver();
            // One match is enough; returning keeps the handover to a single call per touch.
            return;
        }
    }
}

void EnemyWalkingToTarget::onContactBegin(const platform::Collision& collision) {
    if (collision.compareTag(tags::Car)) {
        handOver();
    }
}

// Without its melee enemy the hand-over is skipped (reported once, as any missing reference).
// Whatever woke it, the melee enemy fights in its own clips, never in the idle pose.
void EnemyWalkingToTarget::handOver() {
    EnemyBasic& melee = *platform::Ref<EnemyBasic>(&object());
    stopAllSequences();
    if (animationList == 0) {
        anim->setBool(params::IsWaiting, false);
    } else if (animationList == 1) {
        anim->setBool(params::IsSitting, false);
    }
    melee.setEnabled(true);
    setEnabled(false);
}

// The flag goes up before the wait and comes down after it, which is what makes `onFrameTick`
// start the next move. The 3 seconds therefore set the rhythm, one spear move about every 3
// seconds.
platform::Sequence EnemyWalkingToTarget::Spearing() {
    isSpearing = true;
    anim->setTrigger(params::AttackSpear);
    co_await platform::seconds(3.0f);
    isSpearing = false;
}

platform::Sequence EnemyWalkingToTarget::Batting() {
    isBatting = true;
    anim->setTrigger(params::AttackBat);
    co_await platform::seconds(1.5f);
    isBatting = false;
}

// At 0.5 seconds a move, about six stabs fit into the time of one spear move.
platform::Sequence EnemyWalkingToTarget::Stabbing() {
    isStabbing = true;
    anim->setTrigger(params::AttackKnife);
    co_await platform::seconds(0.5f);
    isStabbing = false;
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using W = EnemyWalkingToTarget;
const platform::BehaviourType<W> type{"EnemyWalkingToTarget",
                                      {
                                          field("animationList", &W::animationList),
                                          state("anim", &W::anim),
                                          field("MoveSpeed", &W::MoveSpeed),
                                          required(field("target", &W::target)),
                                          field("distanceToPlayer", &W::distanceToPlayer),
                                          required(field("player", &W::player)),
                                          state("isPlayerOnSight", &W::isPlayerOnSight),
                                          state("isSpearing", &W::isSpearing),
                                          state("isBatting", &W::isBatting),
                                          state("isStabbing", &W::isStabbing),
                                      },
                                      {},
                                      {platform::Part::Animator},
                                      {"EnemyBasic"}};
} // namespace

} // namespace fistfall
