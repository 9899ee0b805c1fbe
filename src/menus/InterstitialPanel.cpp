#include "menus/InterstitialPanel.h"

#include "platform/Registry.h"
#include "platform/World.h"

namespace fistfall {

void InterstitialPanel::onCreate() {
    follow();
}

// Late, so an advert shown in any frame tick covers the screen that same frame.
void InterstitialPanel::onLateTick() {
    follow();
}

void InterstitialPanel::Close() {
    world().adverts().closeShown();
    follow();
}

void InterstitialPanel::follow() {
    if (platform::GameObject* shown = panel.get()) {
        shown->setActive(world().adverts().isShowing());
    }
}

namespace {
const platform::BehaviourType<InterstitialPanel> type{
    "InterstitialPanel",
    {platform::field("panel", &InterstitialPanel::panel)},
    {platform::operation("Close", &InterstitialPanel::Close)}};
} // namespace

} // namespace fistfall
