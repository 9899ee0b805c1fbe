#include "enemies/AttackSpawner.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void AttackSpawner::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    world().destroy(&object(), time);
}

// Re-imposed every frame, so nothing the physics does between ticks bends the flight.
void AttackSpawner::onFrameTick() {
    rb->setVelocity(transform().forward() * speed);
}

void AttackSpawner::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        world().instantiate(impact, transform().position(), transform().rotation());
        world().destroy(&object());
    }
}

namespace {
const platform::BehaviourType<AttackSpawner> type{"AttackSpawner",
                                                  {
                                                      platform::state("rb", &AttackSpawner::rb),
                                                      platform::field("speed", &AttackSpawner::speed),
                                                      platform::field("time", &AttackSpawner::time),
                                                      platform::field("impact", &AttackSpawner::impact),
                                                  },
                                                  {},
                                                  {platform::Part::RigidBody}};
} // namespace

} // namespace fistfall
