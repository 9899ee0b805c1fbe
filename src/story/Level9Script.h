#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 9, and the ferry the player rides: stepping aboard
// starts the ride to where the Gull Knives board, four waves follow, and the
// last kill sends the ferry on its closing ride to the win.
class Level9Script : public platform::Behaviour {
  public:
    // The kill count that ends the level.
    static constexpr int kLastValue = 24;

    float moveSpeed = 0.0f;
    platform::ObjectRef dialogueStart;
    platform::ObjectRef dialogue2;
    platform::ObjectRef dialogue3;
    platform::ObjectRef dialogue4;
    platform::ObjectRef dialogueEnd;
    platform::ObjectRef dialogue5;
    platform::ObjectRef wave1;
    platform::ObjectRef wave2;
    platform::ObjectRef wave3;
    platform::ObjectRef wave4;
    platform::ObjectRef winMenu;
    // 0 waiting for the player to step aboard, 1 riding, 3 the end has begun.
    int phase = 0;

    void onCreate() override;
    void onPhysicsTick() override;
    void onContactStay(const platform::Collision& collision) override;
    void onFrameTick() override;

    platform::Sequence StartMoving();
    platform::Sequence End();

  private:
    // The count whose steps have had their tick (see KillSteps).
    int countHandled = 0;
};

} // namespace fistfall
