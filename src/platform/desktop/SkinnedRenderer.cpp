#include "platform/desktop/SkinnedRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace platform::desktop {

namespace {

// Within OpenGL ES 3.0: the joint array is indexed by a vertex attribute, and
// 32 matrices take 128 of the 256 uniform vectors a vertex shader is promised.
const char* kSkinnedVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uJoints[32];
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColour;
void main() {
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    vNormal = uNormalMatrix * (mat3(skin) * aNormal);
    vColour = aColour;
    vec4 world = uModel * (skin * vec4(aPosition, 1.0));
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

const char* kSkinnedFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
uniform vec3 uEye;
uniform vec4 uTint;
uniform vec4 uFlash;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 oColour;
void main() {
    // Thin sheets (wings) are seen from both sides: the side shown faces the eye.
    vec3 n = normalize(vNormal);
    n = dot(n, uEye - vWorld) < 0.0 ? -n : n;
    float d = max(dot(n, uToLight), 0.0);
    vec3 base = mix(vColour.rgb, vColour.rgb * uTint.rgb, vColour.a);
    vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
    vec3 lit = base * (ambient + uLightColour * d);
    oColour = vec4(mix(lit, uFlash.rgb, uFlash.a), 1.0);
}
)";

struct GpuMesh {
    std::string prop; // empty: the body
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
};

struct GpuModel {
    SkinnedModel data;
    std::vector<GpuMesh> meshes;
    Vec3 reachMin{0.0f}; // a box round every pose: the bind pose's bounds and a reach beyond
    Vec3 reachMax{0.0f};
};

// A limb thrown out or a body fallen flat stays within this of the bind pose.
constexpr float kPoseReach = 1.2f;

struct Queued {
    const GpuModel* model = nullptr;
    glm::mat4 frame{1.0f};
    glm::vec4 tint{1.0f};
    glm::vec4 flash{0.0f};
    std::vector<glm::mat4> joints;
    std::vector<bool> shown; // per mesh
    bool seenThrough = false;
};

struct Tracked {
    AnimationPlayback playback;
    std::uint64_t seen = 0;
};

GpuMesh upload(const ModelMesh& mesh) {
    GpuMesh gpu;
    if (mesh.name.rfind("Prop:", 0) == 0) {
        gpu.prop = mesh.name.substr(5);
    }
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * 18);
    for (const ModelVertex& v : mesh.vertices) {
        data.insert(data.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                 v.colour.x, v.colour.y, v.colour.z, v.colour.w,
                                 static_cast<float>(v.joints[0]), static_cast<float>(v.joints[1]),
                                 static_cast<float>(v.joints[2]), static_cast<float>(v.joints[3]),
                                 v.weights[0], v.weights[1], v.weights[2], v.weights[3]});
    }
    gpu.count = static_cast<GLsizei>(mesh.indices.size());
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 18 * sizeof(float);
    const int widths[5] = {3, 3, 4, 4, 4};
    std::size_t offset = 0;
    for (GLuint location = 0; location < 5; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, widths[location], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(widths[location]);
    }
    glBindVertexArray(0);
    return gpu;
}

} // namespace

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
    for (const int count : outside) {
        if (count == 8) {
            return true;
        }
    }
    return false;
}

struct SkinnedRenderer::Impl {
    GLuint program = 0;
    GLint uModel = -1, uNormalMatrix = -1, uViewProjection = -1, uJoints = -1, uTint = -1, uFlash = -1,
          uToLight = -1, uLightColour = -1, uAmbient = -1, uEye = -1;
    std::string modelsDir;
    const AnimationStateTables* tables = nullptr;
    std::map<std::string, std::unique_ptr<GpuModel>> models; // null: could not be loaded
    std::set<std::string> reported;
    std::unordered_map<const GameObject*, Tracked> tracked;
    std::vector<Queued> queue;
    std::uint64_t frame = 0;
    double lastTime = -1.0;
    float step = 0.0f;
    const AnimationStateTable fallback{}; // a model with no table stands in its first clip

    void report(const std::string& what) {
        if (reported.insert(what).second) {
            logError(what);
        }
    }
};

SkinnedRenderer::SkinnedRenderer(Link link) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.program = link(kSkinnedVertex, kSkinnedFragment);
    d.uModel = glGetUniformLocation(d.program, "uModel");
    d.uNormalMatrix = glGetUniformLocation(d.program, "uNormalMatrix");
    d.uViewProjection = glGetUniformLocation(d.program, "uViewProjection");
    d.uJoints = glGetUniformLocation(d.program, "uJoints");
    d.uTint = glGetUniformLocation(d.program, "uTint");
    d.uFlash = glGetUniformLocation(d.program, "uFlash");
    d.uToLight = glGetUniformLocation(d.program, "uToLight");
    d.uLightColour = glGetUniformLocation(d.program, "uLightColour");
    d.uAmbient = glGetUniformLocation(d.program, "uAmbient");
    d.uEye = glGetUniformLocation(d.program, "uEye");
}

SkinnedRenderer::~SkinnedRenderer() {
    for (auto& [name, model] : impl_->models) {
        if (!model) {
            continue;
        }
        for (GpuMesh& mesh : model->meshes) {
            glDeleteBuffers(1, &mesh.vbo);
            glDeleteBuffers(1, &mesh.ibo);
            glDeleteVertexArrays(1, &mesh.vao);
        }
    }
    glDeleteProgram(impl_->program);
}

void SkinnedRenderer::begin(double gameTime, const std::string& modelsDir,
                            const AnimationStateTables* tables) {
    Impl& d = *impl_;
    ++d.frame;
    d.queue.clear();
    d.tables = tables;
    if (modelsDir != d.modelsDir) {
        d.modelsDir = modelsDir;
        d.tracked.clear();
    }
    // Game time, so a paused game holds every pose; a scene restart (time going back) starts afresh.
    d.step = d.lastTime >= 0.0 && gameTime >= d.lastTime ? static_cast<float>(gameTime - d.lastTime) : 0.0f;
    d.lastTime = gameTime;
}

const SkinnedModel* SkinnedRenderer::model(const std::string& name) {
    Impl& d = *impl_;
    auto it = d.models.find(name);
    if (it == d.models.end()) {
        std::unique_ptr<GpuModel> loaded;
        try {
            SkinnedModel data = loadModel(d.modelsDir + "/" + name + ".glb");
            loaded = std::make_unique<GpuModel>();
            for (const ModelMesh& mesh : data.meshes) {
                loaded->meshes.push_back(upload(mesh));
            }
            loaded->reachMin = Vec3(1e9f);
            loaded->reachMax = Vec3(-1e9f);
            for (const ModelMesh& mesh : data.meshes) {
                for (const ModelVertex& v : mesh.vertices) {
                    loaded->reachMin = glm::min(loaded->reachMin, v.position);
                    loaded->reachMax = glm::max(loaded->reachMax, v.position);
                }
            }
            loaded->reachMin -= Vec3(kPoseReach);
            loaded->reachMax += Vec3(kPoseReach);
            loaded->data = std::move(data);
        } catch (const std::exception& e) {
            d.report(std::string("cannot draw the model '") + name + "': " + e.what());
        }
        it = d.models.emplace(name, std::move(loaded)).first;
    }
    return it->second ? &it->second->data : nullptr;
}

bool SkinnedRenderer::add(const GameObject& object, const Look& look, const glm::mat4& frame, glm::vec4 flash,
                          const Animator* shown, bool seenThrough) {
    Impl& d = *impl_;
    if (!model(look.model)) {
        return false;
    }
    const GpuModel& gpu = *d.models[look.model];
    const AnimationStateTable* table = &d.fallback;
    if (d.tables) {
        if (const auto t = d.tables->find(look.model); t != d.tables->end()) {
            table = &t->second;
        } else {
            d.report("the model '" + look.model + "' has no animation states; it stands still");
        }
    }
    Queued item;
    item.model = &gpu;
    item.frame = glm::translate(frame, look.center);
    item.tint = look.tint;
    item.flash = flash;
    item.seenThrough = seenThrough;
    static const Animator still;
    const Animator& animator = shown ? *shown : object.animator() ? *object.animator() : still;
    SkeletonPose pose;
    if (table == &d.fallback) {
        pose = gpu.data.clips.empty() ? restPose(gpu.data)
                                      : sampleClip(gpu.data, gpu.data.clips.front(), 0.0f, true);
    } else {
        Tracked& t = d.tracked[&object];
        t.seen = d.frame;
        t.playback.update(animator, *table, gpu.data, d.step, object.transform().position().y);
        pose = t.playback.pose(gpu.data);
    }
    item.joints = skinMatrices(gpu.data, pose);
    for (const GpuMesh& mesh : gpu.meshes) {
        item.shown.push_back(mesh.prop.empty() || propShown(*table, animator, mesh.prop));
    }
    d.queue.push_back(std::move(item));
    return true;
}

void SkinnedRenderer::holdPose(const GameObject& object, float seconds, float after) {
    if (auto it = impl_->tracked.find(&object); it != impl_->tracked.end()) {
        it->second.playback.hold(seconds, after); // a figure not drawn yet has no pose to hold
    }
}

int SkinnedRenderer::draw(const glm::mat4& viewProjection, const SceneLight& light) {
    Impl& d = *impl_;
    for (auto it = d.tracked.begin(); it != d.tracked.end();) {
        it = it->second.seen == d.frame ? std::next(it) : d.tracked.erase(it);
    }
    if (d.queue.empty()) {
        return 0;
    }
    int calls = 0;
    glUseProgram(d.program);
    glUniformMatrix4fv(d.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(d.uToLight, 1, glm::value_ptr(light.toLight));
    glUniform3fv(d.uLightColour, 1, glm::value_ptr(light.colour));
    glUniform3fv(d.uAmbient, 1, glm::value_ptr(light.ambient));
    glUniform3fv(d.uEye, 1, glm::value_ptr(light.eye));
    auto drawOne = [&](const Queued& item, glm::vec4 flash) {
        if (boxOutsideView(viewProjection * item.frame, item.model->reachMin, item.model->reachMax)) {
            return; // posed all the same, so it moves on in step when it comes into view
        }
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.frame));
        glUniformMatrix4fv(d.uModel, 1, GL_FALSE, glm::value_ptr(item.frame));
        glUniformMatrix3fv(d.uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        glUniformMatrix4fv(d.uJoints, static_cast<GLsizei>(item.joints.size()), GL_FALSE,
                           glm::value_ptr(item.joints.front()));
        glUniform4fv(d.uTint, 1, glm::value_ptr(item.tint));
        glUniform4fv(d.uFlash, 1, glm::value_ptr(flash));
        for (std::size_t m = 0; m < item.model->meshes.size(); ++m) {
            if (!item.shown[m]) {
                continue;
            }
            const GpuMesh& mesh = item.model->meshes[m];
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
    };
    for (const Queued& item : d.queue) {
        if (!item.seenThrough) {
            drawOne(item, item.flash);
        }
    }
    // Everything else is in the depth buffer now: where it covers a seen-through
    // character, a pale shape of it shows through; then it is drawn as itself.
    for (const Queued& item : d.queue) {
        if (!item.seenThrough) {
            continue;
        }
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendColor(0.0f, 0.0f, 0.0f, 0.45f);
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
        drawOne(item, glm::vec4(0.75f, 0.88f, 1.0f, 1.0f));
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        drawOne(item, item.flash);
    }
    glBindVertexArray(0);
    return calls;
}

} // namespace platform::desktop
