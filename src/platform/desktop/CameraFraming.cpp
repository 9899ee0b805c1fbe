#include "platform/desktop/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform::desktop {

namespace {
// A follow camera's drawn eye: the image moved left and a little up, so what it
// follows stands left of centre with room ahead along the lane, and the lane's
// near edge rises to the top of the controls' band along the bottom, which then
// rests on the foreground (quay edges, water); no higher, or the player's head
// meets the conversation box along the top. Upright, tipped further down about
// the followed point, so the height of the screen shows more of the fight and
// less sky.
constexpr float kLead = 0.1f;           // the followed point's place left of centre
constexpr float kWideLift = 0.08f;      // and above it, on a wide screen
constexpr float kUprightTilt = 14.0f;   // degrees more downward on a phone held upright
constexpr float kUprightAspect = 0.45f; // 1080x2400
} // namespace

Framing framingFor(const Camera& camera, float aspect) {
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    Framing framing{fov, 0.0f};
    if (camera.keepWidth <= 0.0f || aspect <= 0.0f || aspect >= kReferenceAspect) {
        return framing;
    }
    const float focus = std::max(camera.focusDistance, 0.1f);
    const float tanHalf = std::tan(glm::radians(fov) * 0.5f);
    const float wanted = std::min(camera.keepWidth, 1.0f) * focus * tanHalf * kReferenceAspect;
    if (wanted <= focus * tanHalf * aspect) {
        return framing; // the screen already shows that much
    }
    const float widest = std::clamp(std::max(camera.maxFieldOfView, fov), fov, 150.0f);
    const float needed = glm::degrees(2.0f * std::atan(wanted / (focus * aspect)));
    framing.fieldOfView = std::min(needed, widest);
    const float distance = wanted / (std::tan(glm::radians(framing.fieldOfView) * 0.5f) * aspect);
    framing.pullBack = std::max(0.0f, distance - focus);
    return framing;
}

DrawnView drawnViewFor(const Camera& camera, Vec3 position, const Quat& rotation, float aspect) {
    const Framing framing = framingFor(camera, aspect);
    DrawnView view;
    view.eye = position;
    view.rotation = rotation;
    view.fieldOfView = framing.fieldOfView;
    if (camera.keepWidth > 0.0f && aspect > 0.0f) {
        const float focus = std::max(camera.focusDistance, 0.1f);
        const Vec3 looked = position + rotation * Vec3(0.0f, 0.0f, focus);
        const float upright =
            std::clamp((kReferenceAspect - aspect) / (kReferenceAspect - kUprightAspect), 0.0f, 1.0f);
        const Quat tilt =
            glm::angleAxis(glm::radians(kUprightTilt * upright), rotation * Vec3(1.0f, 0.0f, 0.0f));
        view.rotation = glm::normalize(tilt * rotation);
        view.eye = looked - view.rotation * Vec3(0.0f, 0.0f, focus);
        view.shift = Vec2(-kLead, kWideLift * (1.0f - upright));
    }
    view.eye -= view.rotation * Vec3(0.0f, 0.0f, framing.pullBack);
    return view;
}

glm::mat4 viewProjectionFor(const Camera& camera, Vec3 position, const Quat& rotation, float aspect) {
    const DrawnView view = drawnViewFor(camera, position, rotation, aspect);
    // The eye looks along its +Z with Y up in a left-handed space, so the view is the
    // plain inverse of its pose and the projection is the left-handed one.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), view.eye) * glm::mat4_cast(view.rotation);
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(view.fieldOfView), aspect, std::max(camera.nearPlane, 0.001f),
                              std::max(camera.farPlane, camera.nearPlane + 0.01f));
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), Vec3(view.shift, 0.0f));
    return shift * projection * glm::inverse(pose);
}

} // namespace platform::desktop
