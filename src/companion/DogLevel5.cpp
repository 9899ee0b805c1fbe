/*
 * Sets the dying animation to the opposite of GameControl's level 5 flag on every frame tick, so
 * the dog rises without being told of the win.
 */
#include "companion/DogLevel5.h"

#include "core/GameControl.h"
#include "core/Vocabulary.h"

namespace fistfall {

void DogLevel5::onCreate() {
    anim = platform::Ref<platform::Animator>(&object());
}

void DogLevel5::onFrameTick() {
    anim->setBool(params::IsDying, !GameControl::isLevel5Clear);
}

namespace {
const platform::BehaviourType<DogLevel5> type{
    "DogLevel5", {platform::state("anim", &DogLevel5::anim)}, {}, {platform::Part::Animator}};
} // namespace

} // namespace fistfall
