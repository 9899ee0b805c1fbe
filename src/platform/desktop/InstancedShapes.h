#pragma once
// The unit shapes drawn instanced: every copy of one shape queued for a frame
// goes out in one call, each copy with its own placement and colour. The scene's
// vertex shader reads a vertex's position, normal and colour and an instance's
// placement; geometry merged in world space (the static batches) leaves the
// instance attributes at rest (no placement, the vertex's own colour).
// Within the OpenGL ES 3.0 subset. Needs a current OpenGL context for its life.
#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/desktop/UnitShapes.h"

namespace platform::desktop {

class GlBinds;

// The scene vertex shader's inputs.
enum SceneAttribute : unsigned {
    kAttributePosition = 0,
    kAttributeNormal = 1,
    kAttributeColour = 2,       // a vertex's (merged geometry) or an instance's
    kAttributeModel = 3,        // an instance's placement: four columns, 3 to 6
    kAttributeNormalMatrix = 7, // and how it turns normals: three columns, 7 to 9
};

// Its body, without the version line.
const char* sceneVertexShader();

class InstancedShapes {
  public:
    InstancedShapes();
    ~InstancedShapes();
    InstancedShapes(const InstancedShapes&) = delete;
    InstancedShapes& operator=(const InstancedShapes&) = delete;

    // Starts the frame's instances afresh.
    void clear();
    // Queues one copy; returns its place in the frame's instances.
    std::size_t add(const glm::mat4& model, glm::vec4 colour);
    std::size_t size() const { return floats_.size() / kFloatsPerInstance; }
    // Hands the frame's instances to the GPU: after the last add, before the first draw.
    void upload(GlBinds& binds);
    // Draws `count` instances from `first` as copies of `shape`, in one call.
    void draw(UnitShape shape, std::size_t first, std::size_t count, GlBinds& binds);

    // Sets the instance attributes' resting values (for vertex arrays that leave them off).
    static void restInstanceAttributes();

  private:
    static constexpr std::size_t kFloatsPerInstance = 16 + 9 + 4;
    struct Mesh {
        unsigned vertexArray = 0;
        unsigned vertices = 0;
        unsigned indices = 0;
        int indexCount = 0;
    };
    Mesh meshes_[kUnitShapeCount];
    unsigned instances_ = 0;
    std::vector<float> floats_;
};

} // namespace platform::desktop
