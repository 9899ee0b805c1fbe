#include "player/AttackSpawnerPlayer.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void AttackSpawnerPlayer::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    world().destroy(&object(), time);
}

void AttackSpawnerPlayer::onFrameTick() {
    rb->setVelocity(transform().forward() * speed);
}

void AttackSpawnerPlayer::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Enemy)) {
        world().instantiate(impact, transform().position(), transform().rotation());
        world().destroy(&object());
    }
}

namespace {
using platform::field;
const platform::BehaviourType<AttackSpawnerPlayer> type{"AttackSpawnerPlayer",
                                                        {
                                                            platform::state("rb", &AttackSpawnerPlayer::rb),
                                                            field("speed", &AttackSpawnerPlayer::speed),
                                                            field("time", &AttackSpawnerPlayer::time),
                                                            field("impact", &AttackSpawnerPlayer::impact),
                                                        },
                                                        {},
                                                        {platform::Part::RigidBody}};
} // namespace

} // namespace fistfall
