#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// Draws the local stand-in for a network advert: a full-screen panel shown
// while the advert service says an advert covers the screen, closed by the
// player through its close button.
class InterstitialPanel : public platform::Behaviour {
  public:
    platform::ObjectRef panel;

    void onCreate() override;
    void onLateTick() override;

    void Close();

  private:
    void follow();
};

} // namespace fistfall
