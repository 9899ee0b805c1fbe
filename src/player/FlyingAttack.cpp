#include "player/FlyingAttack.h"

#include "platform/World.h"

namespace fistfall {

void flyAlongFacing(platform::RigidBody& body, const platform::Transform& transform, float speed) {
    body.setVelocity(transform.forward() * speed);
}

void FlyingAttack::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    world().destroy(&object(), time);
}

// Re-imposed every frame, so nothing the physics does between ticks bends the flight.
void FlyingAttack::onFrameTick() {
    flyAlongFacing(*rb, transform(), speed);
}

void FlyingAttack::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(targetTag_)) {
        world().instantiate(impact, transform().position(), transform().rotation());
        world().destroy(&object());
    }
}

} // namespace fistfall
