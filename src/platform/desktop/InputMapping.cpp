/*
 * Turns SDL key codes and buttons into names, and raw stick axes into a vector no longer than 1.
 */
#include "platform/desktop/InputMapping.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <SDL_keyboard.h>

namespace platform::desktop {

std::string keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

std::string gamepadButtonName(SDL_GameControllerButton button) {
    const char* name = SDL_GameControllerGetStringForButton(button);
    return name ? name : "";
}

Vec2 stickFromAxes(int x, int y) {
    constexpr float kDeadZone = 0.2f;
    // SDL's y axis grows downward, so it is negated to make up positive.
    Vec2 v{std::clamp(static_cast<float>(x) / 32767.0f, -1.0f, 1.0f),
           std::clamp(-static_cast<float>(y) / 32767.0f, -1.0f, 1.0f)};
    const float length = glm::length(v);
    if (length <= kDeadZone) {
        return Vec2(0.0f);
    }
    // Rescaling from the dead zone's edge lets movement start at 0 instead of jumping: a length of
    // 0.5 gives (0.5 - 0.2) / 0.8 = 0.375.
    const float scaled = std::min(1.0f, (length - kDeadZone) / (1.0f - kDeadZone));
    return v / length * scaled;
}

} // namespace platform::desktop
