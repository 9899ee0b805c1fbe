#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Offers the pick button while the player stands in a pick-up zone and, when
// it is pressed, marks the object as carried and puts the weapons away.
class ObjectHandler : public platform::Behaviour {
  public:
    platform::ObjectRef changeWeaponMenu;
    platform::ObjectRef attackButton;
    platform::ObjectRef pickButton;
    platform::Ref<platform::Transform> playerHand; // kept for the scenes; ThrowingObject holds the object
    platform::ObjectRef pickObject;                // likewise
    static bool isPicked;
    // 1 while an object is carried or its throw cooldown runs, else 0.
    static int pickObjectAmount;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerStay(const platform::Collision& collision) override;
    void onTriggerExit(const platform::Collision& collision) override;

    // The pick button.
    void PickObject();
};

} // namespace fistfall
