/*
 * Maps names to axes owned elsewhere; registering a taken name replaces its axis, whose later
 * removal then leaves the newcomer in place.
 */
#include "platform/Input.h"

namespace platform {

void Input::registerAxis(VirtualAxis* axis) {
    axes_[axis->name()] = axis;
}

void Input::removeAxis(VirtualAxis* axis) {
    auto it = axes_.find(axis->name());
    if (it != axes_.end() && it->second == axis) {
        axes_.erase(it);
    }
}

float Input::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second->value();
}

} // namespace platform
