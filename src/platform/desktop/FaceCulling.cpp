#include "platform/desktop/FaceCulling.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace platform::desktop {

bool mirrors(const glm::mat4& model) {
    return glm::determinant(glm::mat3(model)) < 0.0f;
}

void FaceCulling::before(bool closed, bool mirrored) {
    if (!closed) {
        off();
        return;
    }
    if (!on_) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        on_ = true;
        mirrored_ = !mirrored; // sets the winding below
    }
    if (mirrored != mirrored_) {
        // The unit shapes wind each face counter-clockwise about its outward normal by the
        // right-hand rule; in the world's left-handed frame that shows clockwise from outside.
        glFrontFace(mirrored ? GL_CCW : GL_CW);
        mirrored_ = mirrored;
    }
}

void FaceCulling::off() {
    if (on_) {
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        on_ = false;
    }
}

} // namespace platform::desktop
