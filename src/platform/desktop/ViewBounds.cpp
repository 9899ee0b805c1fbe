/*
 * Takes the box's eight corners to clip space and counts, for each of the six sides, how many lie
 * beyond it.
 */
#include "platform/desktop/ViewBounds.h"

namespace platform::desktop {

bool boxOutsideView(const glm::mat4& toClip, Vec3 lo, Vec3 hi) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 c = toClip * glm::vec4((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                               (corner & 4) ? hi.z : lo.z, 1.0f);
        outside[0] += c.x < -c.w ? 1 : 0;
        outside[1] += c.x > c.w ? 1 : 0;
        outside[2] += c.y < -c.w ? 1 : 0;
        outside[3] += c.y > c.w ? 1 : 0;
        outside[4] += c.z < -c.w ? 1 : 0;
        outside[5] += c.z > c.w ? 1 : 0;
    }
    // One side must have all eight: with five corners off the left and three off the top the box
    // is kept, so the test may keep an unseen box but never drops a visible one.
    for (const int count : outside) {
        if (count == 8) {
            return true;
        }
    }
    return false;
}

} // namespace platform::desktop
