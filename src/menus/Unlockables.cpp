/*
 * Activates `dogskill` if level 8 is already cleared at creation; it never deactivates it, so the
 * object must be authored inactive to start hidden.
 */
#include "menus/Unlockables.h"

#include "core/GameControl.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"

namespace fistfall {

void Unlockables::onCreate() {
    if (GameControl::isLevel8Clear) {
        dogskill->setActive(true);
    }
}

namespace {
const platform::BehaviourType<Unlockables> type{
    "Unlockables", {platform::required(platform::field("dogskill", &Unlockables::dogskill))}};
} // namespace

} // namespace fistfall
