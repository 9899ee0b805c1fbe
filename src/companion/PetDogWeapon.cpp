/*
 * Turns the first touch of an enemy into a hit effect and ends the bite's reach by switching its
 * own collider; other tags leave it on.
 */
#include "companion/PetDogWeapon.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void PetDogWeapon::onCreate() {
    coll = platform::Ref<platform::Collider>(&object());
}

void PetDogWeapon::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Enemy)) {
        // The effect appears at the volume's own position, not at the point of contact.
        world().instantiate(impact, transform().position(), transform().rotation());
        coll->setEnabled(!coll->enabled());
    }
}

namespace {
const platform::BehaviourType<PetDogWeapon> type{
    "PetDogWeapon",
    {
        platform::required(platform::field("impact", &PetDogWeapon::impact)),
        platform::state("coll", &PetDogWeapon::coll),
    },
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
