#pragma once
// Opaque closed shapes (boxes, spheres, cylinders) show only the faces turned to the
// eye: the far faces of a box would be shaded and then hidden by its near ones, so the
// opaque pass skips them. Open shapes (planes) show both sides. A shape placed with a
// mirroring scale has its faces wound the other way round; geometry merged in world space
// is wound as the unit shapes are (the merge turns a mirrored piece's triangles round).
// Needs a current OpenGL context.
#include <glm/mat4x4.hpp>

namespace platform::desktop {

class FaceCulling {
  public:
    // Before drawing closed shapes (an inside never seen) or open ones; `mirrored` when
    // their placement turns them inside out.
    void before(bool closed, bool mirrored = false);
    // Both sides again, for whatever is drawn next (blended shapes, figures, the overlay).
    void off();

  private:
    bool on_ = false;
    bool mirrored_ = false;
};

// True when `model` turns its shape inside out (an odd number of negative scales).
bool mirrors(const glm::mat4& model);

} // namespace platform::desktop
