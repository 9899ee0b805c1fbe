/*
 * Shows the pick button from trigger reports and, on a press, switches the player to carrying.
 * pickObjectAmount is the gate: at 0 the zone reports show and hide the button, at 1 the button is
 * kept hidden and further presses do nothing. Both statics are class-wide, so onCreate clears what
 * an earlier scene left.
 */
#include "player/ObjectHandler.h"

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

bool ObjectHandler::isPicked = false;
int ObjectHandler::pickObjectAmount = 0;

void ObjectHandler::onCreate() {
    isPicked = false;
    pickObjectAmount = 0;
}

void ObjectHandler::onFrameTick() {
    // Hides the button from here because the press itself leaves it showing.
    if (pickObjectAmount == 1) {
        pickButton->setActive(false);
    }
}

// Stay reports repeat while the player is in the zone, so the button comes back there once the
// count returns to 0.
void ObjectHandler::onTriggerStay(const platform::Collision& collision) {
    if (collision.compareTag(tags::HandleTrigger) && pickObjectAmount == 0) {
        pickButton->setActive(true);
    }
}

void ObjectHandler::onTriggerExit(const platform::Collision& collision) {
    if (collision.compareTag(tags::HandleTrigger) && pickObjectAmount == 0) {
        pickButton->setActive(false);
    }
}

void ObjectHandler::PickObject() {
    if (pickObjectAmount != 0) {
        return;
    }
    pickObjectAmount = 1;
    changeWeaponMenu->setActive(false);
    attackButton->setActive(false);
    // Bare hands: the player's next frame tick puts any gun away.
    GameControl::isUnarmed = true;
    isPicked = true;
}

namespace {
using OH = ObjectHandler;
const platform::BehaviourType<OH> type{
    "ObjectHandler",
    {
        platform::required(platform::field("changeWeaponMenu", &OH::changeWeaponMenu)),
        platform::required(platform::field("attackButton", &OH::attackButton)),
        platform::required(platform::field("pickButton", &OH::pickButton)),
        platform::field("playerHand", &OH::playerHand),
        platform::field("pickObject", &OH::pickObject),
    },
    {platform::operation("PickObject", &OH::PickObject)}};
const platform::StaticValue statics[] = {
    {"ObjectHandler.isPicked", &ObjectHandler::isPicked},
    {"ObjectHandler.pickObjectAmount", &ObjectHandler::pickObjectAmount},
};
} // namespace

} // namespace fistfall
