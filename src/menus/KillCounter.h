#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// The HUD's lifetime kill count.
class KillCounter : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> kill;

    void onCreate() override;
    void onFrameTick() override;
};

} // namespace fistfall
