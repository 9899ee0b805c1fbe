/*
 * Writes GameControl::killCount as decimal text into the `kill` widget, replacing at creation
 * whatever text the widget was authored with.
 */
#include "menus/KillCounter.h"

#include <string>

#include "core/GameControl.h"
#include "platform/Registry.h"

namespace fistfall {

void KillCounter::onCreate() {
    kill->text = std::to_string(GameControl::killCount);
}

void KillCounter::onLateTick() {
    kill->text = std::to_string(GameControl::killCount);
}

namespace {
const platform::BehaviourType<KillCounter> type{
    "KillCounter", {platform::required(platform::field("kill", &KillCounter::kill))}};
} // namespace

} // namespace fistfall
