#pragma once
// Opaque closed shapes (boxes, spheres, cylinders) show only the faces turned to the
// eye: the far faces of a box would be shaded and then hidden by its near ones, so the
// opaque pass skips them. Open shapes (planes) show both sides. A shape placed with a
// mirroring scale has its faces wound the other way round. Needs a current OpenGL context.
#include <glm/mat4x4.hpp>

namespace platform::desktop {

class FaceCulling {
  public:
    // Before drawing a shape placed by `model`: `closed` when it has an inside never seen.
    void before(const glm::mat4& model, bool closed);
    // Both sides again, for whatever is drawn next (blended shapes, figures, the overlay).
    void off();

  private:
    bool on_ = false;
    bool mirrored_ = false;
};

// True when `model` turns its shape inside out (an odd number of negative scales).
bool mirrors(const glm::mat4& model);

} // namespace platform::desktop
