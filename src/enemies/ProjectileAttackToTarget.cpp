#include "enemies/ProjectileAttackToTarget.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

#if __has_include("player/ObjectHandler.h")
#include "player/ObjectHandler.h"
#define FISTFALL_HAS_OBJECT_HANDLER 1
#endif

namespace fistfall {

namespace {
// Whether the player holds a picked-up object right now.
bool playerHoldsPickedObject() {
#ifdef FISTFALL_HAS_OBJECT_HANDLER
    return ObjectHandler::isPicked;
#else
    // The carrying system is not in the game yet, so nothing can be held.
    return false;
#endif
}
} // namespace

void ProjectileAttackToTarget::onMade() {
    Target = platform::Ref<platform::Transform>(world().findWithTag(tags::PlayerTarget));
}

void ProjectileAttackToTarget::onCreate() {
    world().destroy(&object(), duration);
    coll = platform::Ref<platform::Collider>(&object());
    rb = platform::Ref<platform::RigidBody>(&object());
    transform().setRotation(platform::lookRotation(Target->position() - transform().position()));
    transform().lookAt(Target->position());
    rb->setVelocity(transform().forward() * moveSpeed);
}

void ProjectileAttackToTarget::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Ground)) {
        handle->setActive(true);
        rb->setVelocity(platform::Vec3(0.0f));
        if (playerHoldsPickedObject()) {
            coll->setEnabled(false);
        }
    }
}

namespace {
using P = ProjectileAttackToTarget;
const platform::BehaviourType<P> type{"ProjectileAttackToTarget",
                                      {
                                          platform::state("Target", &P::Target),
                                          platform::state("rb", &P::rb),
                                          platform::field("moveSpeed", &P::moveSpeed),
                                          platform::field("duration", &P::duration),
                                          platform::state("coll", &P::coll),
                                          platform::field("handle", &P::handle),
                                      }};
} // namespace

} // namespace fistfall
