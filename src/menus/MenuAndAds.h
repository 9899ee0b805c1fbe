#pragma once
#include <memory>

#include "platform/Adverts.h"
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// The level-select menu: unlocks a level's button once the level before it is
// cleared, and shows an interstitial advert as soon as one has loaded.
class MenuAndAds : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> level2;
    platform::Ref<platform::Widget> level3;
    platform::Ref<platform::Widget> level4;
    platform::Ref<platform::Widget> level5;
    platform::Ref<platform::Widget> level6;
    platform::Ref<platform::Widget> level7;
    platform::Ref<platform::Widget> level8;
    platform::Ref<platform::Widget> level9;
    std::unique_ptr<platform::InterstitialAd> interstitial;

    void onMade() override;
    void onCreate() override;
    void onFrameTick() override;

    void Quit();
};

} // namespace fistfall
