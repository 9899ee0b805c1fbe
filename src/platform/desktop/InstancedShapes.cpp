/*
 * Draws many copies of a few fixed shapes with one instanced call per run. The constructor loads
 * each shape's vertices and indices into its own vertex array, while all copies share one float
 * stream, floats_, and one GPU buffer. A frame runs clear, add for each copy, upload, then draw.
 * The place add returns is what draw takes as the start of a run, so copies meant for one call
 * must be added one after another. The stream's layout is written in add and read back by the
 * offsets in draw, so the two must change together.
 */
#include "platform/desktop/InstancedShapes.h"

// Must stand before glcorearb.h, which declares the GL functions themselves only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/GlBinds.h"

namespace platform::desktop {

namespace {

// The literal locations repeat SceneAttribute, so a change to either needs the other. vNormal
// leaves here without being normalised; the fragment shader does that after interpolation.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormalMatrix0;
layout(location = 8) in vec3 aNormalMatrix1;
layout(location = 9) in vec3 aNormalMatrix2;
uniform mat4 uViewProjection;
out vec3 vNormal;
out highp vec3 vWorld;
out highp vec3 vLocal;
out vec4 vColour;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vNormal = mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * aNormal;
    vLocal = aPosition;
    vColour = aColour;
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

// Position and normal are interleaved: 24 bytes a vertex, the normal starting at byte 12.
constexpr GLsizei kVertexStride = 6 * sizeof(float);

} // namespace

const char* sceneVertexShader() {
    return kSceneVertex;
}

InstancedShapes::InstancedShapes() {
    glGenBuffers(1, &instances_);
    for (int s = 0; s < kUnitShapeCount; ++s) {
        const MeshData& data = unitShape(static_cast<UnitShape>(s));
        Mesh& mesh = meshes_[s];
        mesh.indexCount = static_cast<int>(data.indices.size());
        glGenVertexArrays(1, &mesh.vertexArray);
        glBindVertexArray(mesh.vertexArray);
        glGenBuffers(1, &mesh.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &mesh.indices);
        // The vertex array remembers its index buffer, so this bind has to come while
        // mesh.vertexArray is bound; draw then binds only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(kAttributePosition);
        glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, kVertexStride, nullptr);
        glEnableVertexAttribArray(kAttributeNormal);
        glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        // Covers locations 2 to 9: colour, four placement columns, three normal columns. Divisor 1
        // moves them on once per copy instead of once per vertex. Their pointers are left to draw,
        // as they depend on where the run starts.
        for (unsigned a = kAttributeColour; a <= kAttributeNormalMatrix + 2; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
}

InstancedShapes::~InstancedShapes() {
    for (Mesh& mesh : meshes_) {
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
        glDeleteVertexArrays(1, &mesh.vertexArray);
    }
    glDeleteBuffers(1, &instances_);
}

void InstancedShapes::clear() {
    floats_.clear();
}

std::size_t InstancedShapes::add(const glm::mat4& model, glm::vec4 colour) {
    // Taken before the inserts, so the first copy of a frame gets 0.
    const std::size_t index = size();
    // The inverse transpose keeps normals square to a surface under uneven scale: stretching x by
    // 2 multiplies a normal's x by 0.5. The placement must be invertible, so no axis may be scaled
    // to zero.
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    const float* m = glm::value_ptr(model);
    const float* n = glm::value_ptr(normal);
    // Each copy takes 29 floats: placement at 0 to 15, normal matrix at 16 to 24, colour at 25 to
    // 28.
    floats_.insert(floats_.end(), m, m + 16);
    floats_.insert(floats_.end(), n, n + 9);
    floats_.insert(floats_.end(), {colour.x, colour.y, colour.z, colour.w});
    return index;
}

void InstancedShapes::upload(GlBinds& binds) {
    if (floats_.empty()) {
        return;
    }
    binds.bindArrayBuffer(instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats_.size() * sizeof(float)), floats_.data(),
                 GL_STREAM_DRAW);
}

void InstancedShapes::draw(UnitShape shape, std::size_t first, std::size_t count, GlBinds& binds) {
    if (count == 0) {
        return;
    }
    const Mesh& mesh = meshes_[static_cast<int>(shape)];
    // The vertex array comes first because the pointers set below are stored in it, and each
    // pointer takes the array buffer bound at that moment.
    binds.bindVertexArray(mesh.vertexArray);
    binds.bindArrayBuffer(instances_);
    // No base instance in ES 3.0: the run's place in the stream is in the pointers.
    const GLsizei stride = kFloatsPerInstance * sizeof(float);
    // A run starting at copy 2 has base 58, so its second placement column lies at byte (58 + 4) *
    // 4 = 248.
    const std::size_t base = first * kFloatsPerInstance;
    auto at = [base](std::size_t floats) {
        return reinterpret_cast<const void*>((base + floats) * sizeof(float));
    };
    for (unsigned c = 0; c < 4; ++c) {
        glVertexAttribPointer(kAttributeModel + c, 4, GL_FLOAT, GL_FALSE, stride, at(4 * c));
    }
    for (unsigned c = 0; c < 3; ++c) {
        glVertexAttribPointer(kAttributeNormalMatrix + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + 3 * c));
    }
    glVertexAttribPointer(kAttributeColour, 4, GL_FLOAT, GL_FALSE, stride, at(25));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
}

// Column c gets its 1 in row c, which makes both matrices the identity. Colour is left alone,
// since merged geometry brings its own.
void InstancedShapes::restInstanceAttributes() {
    for (unsigned c = 0; c < 4; ++c) {
        glVertexAttrib4f(kAttributeModel + c, c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f,
                         c == 2 ? 1.0f : 0.0f, c == 3 ? 1.0f : 0.0f);
    }
    for (unsigned c = 0; c < 3; ++c) {
        glVertexAttrib3f(kAttributeNormalMatrix + c, c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f,
                         c == 2 ? 1.0f : 0.0f);
    }
}

} // namespace platform::desktop
