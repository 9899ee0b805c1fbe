#include "platform/desktop/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform::desktop {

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

glm::mat4 viewProjectionFor(const Camera& camera, Vec3 position, const Quat& rotation, float aspect) {
    const Framing framing = framingFor(camera, aspect);
    const Vec3 eye = position - rotation * Vec3(0.0f, 0.0f, framing.pullBack);
    // The eye looks along its +Z with Y up in a left-handed space, so the view is the
    // plain inverse of its pose and the projection is the left-handed one.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(rotation);
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(framing.fieldOfView), aspect, std::max(camera.nearPlane, 0.001f),
                              std::max(camera.farPlane, camera.nearPlane + 0.01f));
    return projection * glm::inverse(pose);
}

} // namespace platform::desktop
