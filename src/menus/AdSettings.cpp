/*
 * Getter and setter share one function-local string, so a reference kept from unitId() sees later
 * changes.
 */
#include "menus/AdSettings.h"

namespace fistfall {

namespace {
std::string& current() {
    static std::string id = "fistfall-interstitial-local";
    return id;
}
} // namespace

const std::string& AdSettings::unitId() {
    return current();
}
void AdSettings::setUnitId(std::string id) {
    current() = std::move(id);
}

} // namespace fistfall
