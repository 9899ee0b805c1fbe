/*
 * Opens level buttons from the saved progress flags and runs one interstitial advert through its
 * life. onMade creates the advert and requests it, onFrameTick polls until it is ready and shows
 * it, and onCreate separately reads the flags once. The codec at the top lets the advert be
 * registered as state although it cannot be loaded or copied like a plain value.
 */
#include "menus/MenuAndAds.h"

#include "core/GameControl.h"
#include "menus/AdSettings.h"
#include "platform/Registry.h"
#include "platform/World.h"

// Dumps show whether the advert has loaded; it is made at run time, never authored.
template <> struct platform::FieldCodec<std::unique_ptr<platform::InterstitialAd>> {
    using Ad = std::unique_ptr<platform::InterstitialAd>;
    static void load(Ad&, const Json&, const LoadContext&) {
        throw FieldError("the advert is made at run time");
    }
    static Json dump(const Ad& v) { return v ? Json{{"loaded", v->isLoaded()}} : Json(); }
    // A unique_ptr has one owner, so the copy is left as it is; a copied menu gets its own advert
    // when its onMade runs.
    static void copy(Ad&, const Ad&, const RemapTable&) {}
};

namespace fistfall {

// The identifier is read here, so a call to AdSettings::setUnitId has to come earlier to affect
// this menu's advert.
void MenuAndAds::onMade() {
    interstitial = world().adverts().create(AdSettings::unitId());
    interstitial->load();
}

void MenuAndAds::onCreate() {
    // Each flag opens the level after it: isLevel3Clear opens level4. Level 1 needs no entry,
    // having no level before it. The second half of the pair is a reference, so the loop works on
    // the members themselves.
    const std::pair<bool, platform::Ref<platform::Widget>&> unlocks[] = {
        {GameControl::isLevel1Clear, level2}, {GameControl::isLevel2Clear, level3},
        {GameControl::isLevel3Clear, level4}, {GameControl::isLevel4Clear, level5},
        {GameControl::isLevel5Clear, level6}, {GameControl::isLevel6Clear, level7},
        {GameControl::isLevel7Clear, level8}, {GameControl::isLevel8Clear, level9},
    };
    // Only ever switched on: a locked button is authored locked.
    for (const auto& [cleared, button] : unlocks) {
        if (cleared) {
            button->interactable = true;
        }
    }
}

void MenuAndAds::onFrameTick() {
    // Loading takes time, hence the check on every tick. Showing makes the advert count as no
    // longer loaded, and load() is not called again here, so one menu shows its advert at most
    // once.
    if (interstitial->isLoaded()) {
        interstitial->show();
    }
}

void MenuAndAds::Quit() {
    world().requestQuit();
}

namespace {
using platform::field;
// Registering `interstitial` needs the FieldCodec specialization above, which must be declared
// before this first use.
const platform::BehaviourType<MenuAndAds> type{"MenuAndAds",
                                               {
                                                   platform::required(field("level2", &MenuAndAds::level2)),
                                                   platform::required(field("level3", &MenuAndAds::level3)),
                                                   platform::required(field("level4", &MenuAndAds::level4)),
                                                   platform::required(field("level5", &MenuAndAds::level5)),
                                                   platform::required(field("level6", &MenuAndAds::level6)),
                                                   platform::required(field("level7", &MenuAndAds::level7)),
                                                   platform::required(field("level8", &MenuAndAds::level8)),
                                                   platform::required(field("level9", &MenuAndAds::level9)),
                                                   platform::state("interstitial", &MenuAndAds::interstitial),
                                               },
                                               {platform::operation("Quit", &MenuAndAds::Quit)}};
} // namespace

} // namespace fistfall
