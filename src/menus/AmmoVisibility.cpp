/*
 * Switches two linked objects on or off together, according to the weapon flags in GameControl, at
 * creation and again on late ticks.
 */
#include "menus/AmmoVisibility.h"

#include "core/GameControl.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"

namespace fistfall {

void AmmoVisibility::onCreate() {
    follow();
}

void AmmoVisibility::onLateTick() {
    follow();
}

// Either reference may be unset and is then skipped. Keep this behaviour off the objects it hides:
// on an inactive object it would no longer be acting, and could not show them again.
void AmmoVisibility::follow() {
    const bool gunInHand = GameControl::isPistol || GameControl::isRifle;
    for (platform::GameObject* shown : {label.get(), count.get()}) {
        if (shown && shown->activeSelf() != gunInHand) {
            shown->setActive(gunInHand);
        }
    }
}

namespace {
using platform::field;
const platform::BehaviourType<AmmoVisibility> type{"AmmoVisibility",
                                                   {
                                                       field("label", &AmmoVisibility::label),
                                                       field("count", &AmmoVisibility::count),
                                                   }};
} // namespace

} // namespace fistfall
