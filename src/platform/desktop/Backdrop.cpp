#include "platform/desktop/Backdrop.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace platform::desktop {

namespace {
constexpr float kFogStart = 30.0f;
constexpr float kFogEnd = 110.0f;
const glm::vec3 kHazeWhite{0.93f, 0.92f, 0.9f};
const glm::vec3 kMist{0.4f, 0.39f, 0.38f};
// Under the default sky the light is these; other skies shift them toward their own hue.
const glm::vec3 kDefaultSky{0.45f, 0.62f, 0.8f};
const glm::vec3 kSun{0.72f, 0.7f, 0.66f};
const glm::vec3 kAmbient{0.38f, 0.4f, 0.45f};
} // namespace

BackdropLook backdropFor(const Camera& camera) {
    const glm::vec3 background{camera.background};
    BackdropLook look;
    look.zenith = background * 0.82f;
    // A dark sky (the menu's) gets a faint haze, not a bright band.
    const float brightness = glm::dot(background, glm::vec3(0.3f, 0.59f, 0.11f));
    const float haze = std::clamp(brightness * 2.0f, 0.25f, 1.0f);
    look.horizon = glm::mix(background, kHazeWhite, 0.4f * haze);
    // Below the horizon a mist thickens downward: the world ends in it rather than in a
    // hole, and what shows through it (the HUD's translucent pieces) stays readable.
    look.deep = glm::mix(background, kMist, 0.9f * haze) * 0.95f;
    // Fog ends inside the far plane, so nothing is cut off before it has faded out.
    const float farPlane = std::max(camera.farPlane, camera.nearPlane + 0.01f);
    look.fogEnd = std::min(kFogEnd, farPlane * 0.95f);
    look.fogStart = std::min(kFogStart, look.fogEnd * 0.3f);
    const glm::vec3 hue = glm::clamp(background / kDefaultSky, glm::vec3(0.3f), glm::vec3(2.0f));
    look.sun = kSun * (0.75f + 0.25f * hue);
    look.ambient = kAmbient * (0.7f + 0.3f * hue);
    return look;
}

const char* backdropVertexShader() {
    return R"(
layout(location = 0) in vec2 aCorner;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uShift;
out vec3 vRay;
void main() {
    vec2 p = aCorner * 2.0 - 1.0;
    vRay = uForward + (p.x - uShift.x) * uRight + (p.y - uShift.y) * uUp;
    gl_Position = vec4(p, 1.0, 1.0); // at the far plane: drawn last, only where nothing else is
}
)";
}

const char* backdropFragmentShader() {
    return R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uDeep;
out vec4 oColour;
void main() {
    float e = normalize(vRay).y;
    vec3 sky = mix(uHorizon, uZenith, smoothstep(0.0, 0.55, e));
    vec3 below = mix(uHorizon, uDeep, smoothstep(0.0, 0.35, -e));
    oColour = vec4(e >= 0.0 ? sky : below, 1.0);
}
)";
}

} // namespace platform::desktop
