#include "menus/AmmoCounter.h"

#include <string>

#include "core/GameControl.h"
#include "platform/Registry.h"

namespace fistfall {

void AmmoCounter::onCreate() {
    pistolAmmoText->text = "";
    pistolAmmoText->text = std::to_string(GameControl::pistolAmmo);
}

// In bare hands neither branch runs, so the last gun's count stays on screen.
void AmmoCounter::onLateTick() {
    if (GameControl::isPistol) {
        pistolAmmoText->text = std::to_string(GameControl::pistolAmmo);
    }
    if (GameControl::isRifle) {
        pistolAmmoText->text = std::to_string(GameControl::shotgunAmmo);
    }
}

namespace {
const platform::BehaviourType<AmmoCounter> type{
    "AmmoCounter", {platform::required(platform::field("pistolAmmoText", &AmmoCounter::pistolAmmoText))}};
} // namespace

} // namespace fistfall
