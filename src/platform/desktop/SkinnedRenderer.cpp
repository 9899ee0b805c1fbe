/*
 * Plays, poses and draws skinned figures, many to a call. A frame runs begin, then add for each
 * figure, then draw. begin works out the time step and empties the queue; add loads the model on
 * first use, moves its playback on and queues joint matrices if the figure is in view; draw packs
 * the queue into one instance buffer and one joint texture, which its calls share. Playback is
 * kept between frames by object address and dropped by draw for an object that was not added.
 * Seen-through figures come last, each on its own.
 */
#include "platform/desktop/SkinnedRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/desktop/GlBinds.h"

namespace platform::desktop {

namespace {

// Within OpenGL ES 3.0: figures of one model are drawn instanced. The frame's joint
// matrices lie in a float texture, a row per figure and four texels per matrix,
// fetched by the instance's row and a vertex attribute; an instance's placement,
// tint, flash and row are instance attributes.
const char* kSkinnedVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aFrame0;
layout(location = 6) in vec4 aFrame1;
layout(location = 7) in vec4 aFrame2;
layout(location = 8) in vec4 aFrame3;
layout(location = 9) in vec3 aNormalMatrix0;
layout(location = 10) in vec3 aNormalMatrix1;
layout(location = 11) in vec3 aNormalMatrix2;
layout(location = 12) in vec4 aTint;
layout(location = 13) in vec4 aFlash;
layout(location = 14) in float aRow;
uniform highp sampler2D uJoints;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColour;
flat out vec4 vTint;
flat out vec4 vFlash;
mat4 joint(float index) {
    int x = int(index) * 4;
    int y = int(aRow);
    return mat4(texelFetch(uJoints, ivec2(x, y), 0), texelFetch(uJoints, ivec2(x + 1, y), 0),
                texelFetch(uJoints, ivec2(x + 2, y), 0), texelFetch(uJoints, ivec2(x + 3, y), 0));
}
void main() {
    mat4 skin = aWeights.x * joint(aJoints.x) + aWeights.y * joint(aJoints.y) + aWeights.z * joint(aJoints.z) +
                aWeights.w * joint(aJoints.w);
    mat4 frame = mat4(aFrame0, aFrame1, aFrame2, aFrame3);
    vNormal = mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * (mat3(skin) * aNormal);
    vColour = aColour;
    vTint = aTint;
    vFlash = aFlash;
    vec4 world = frame * (skin * vec4(aPosition, 1.0));
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

// The vertex colour's alpha says how far the tint applies: at 0 the colour stays, at 1 it is
// multiplied by the tint. Ambient runs from 0.7 for a normal facing down to 1.0 for one facing up.
// The flash is mixed in after lighting, so at a flash alpha of 1 the figure is one flat colour.
const char* kSkinnedFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
flat in vec4 vTint;
flat in vec4 vFlash;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 oColour;
void main() {
    // Thin sheets (wings) are seen from both sides: the side shown faces the eye.
    vec3 n = normalize(vNormal);
    n = dot(n, uEye - vWorld) < 0.0 ? -n : n;
    float d = max(dot(n, uToLight), 0.0);
    vec3 base = mix(vColour.rgb, vColour.rgb * vTint.rgb, vColour.a);
    vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
    vec3 lit = base * (ambient + uLightColour * d);
    oColour = vec4(mix(lit, vFlash.rgb, vFlash.a), 1.0);
}
)";

// Must agree with the layout lines of kSkinnedVertex: locations 0 to 4 advance per vertex, 5 to 14
// per instance.
constexpr unsigned kFirstInstanceAttribute = 5;
constexpr unsigned kInstanceAttributes = 10; // frame (4 columns), normal matrix (3), tint, flash, row
// 34 floats, or 136 bytes. The pushes in queueCalls and the widths in drawCall must add up to
// this, in the same order.
constexpr std::size_t kFloatsPerInstance = 16 + 9 + 4 + 4 + 1;
// A matrix takes four RGBA texels, one per column, so joint 5 lies in texels 20 to 23 of its
// figure's row.
constexpr int kJointTexelsPerRow = kMaxModelJoints * 4;

// Plain handles with no destructor: copies share the same GL objects, and ~SkinnedRenderer frees
// them.
struct GpuMesh {
    std::string prop; // empty: the body
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
};

// The loaded data is kept beside the GPU copy because playback and posing read its joints and
// clips every frame.
struct GpuModel {
    SkinnedModel data;
    std::vector<GpuMesh> meshes;
    Vec3 reachMin{0.0f}; // a box round every pose: the bind pose's bounds and a reach beyond
    Vec3 reachMax{0.0f};
};

// A limb thrown out or a body fallen flat stays within this of the bind pose.
constexpr float kPoseReach = 1.2f;

// One figure to draw this frame. The model pointer is borrowed from Impl::models, and `shown` runs
// parallel to that model's meshes.
struct Queued {
    const GpuModel* model = nullptr;
    glm::mat4 frame{1.0f};
    glm::vec4 tint{1.0f};
    glm::vec4 flash{0.0f};
    std::vector<glm::mat4> joints;
    std::vector<bool> shown; // per mesh
    bool seenThrough = false;
};

// `seen` is the number of the last frame in which add met the object; draw drops entries whose
// number is not the current one.
struct Tracked {
    AnimationPlayback playback;
    std::uint64_t seen = 0;
};

GpuMesh upload(const ModelMesh& mesh) {
    GpuMesh gpu;
    // Tests for a prefix: a mesh called "Prop:Sword" becomes the prop "Sword", which is drawn only
    // when propShown agrees, while any other name counts as body.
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
    // The vertex array remembers its element buffer, so this bind has to happen while gpu.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    // Position 3, normal 3, colour 4, joints 4 and weights 4 make 18 floats, in the order pushed
    // above.
    const GLsizei stride = 18 * sizeof(float);
    const int widths[5] = {3, 3, 4, 4, 4};
    std::size_t offset = 0;
    for (GLuint location = 0; location < 5; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, widths[location], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(widths[location]);
    }
    // Only enabled and set to step once per instance here; their pointers depend on the call and
    // are set in drawCall.
    for (GLuint location = kFirstInstanceAttribute; location < kFirstInstanceAttribute + kInstanceAttributes;
         ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    return gpu;
}

} // namespace

struct SkinnedRenderer::Impl {
    GLuint program = 0;
    GLint uViewProjection = -1, uJoints = -1, uToLight = -1, uLightColour = -1, uAmbient = -1, uEye = -1;
    GLuint instanceBuffer = 0;
    GLuint jointTexture = 0;
    std::string modelsDir;
    const AnimationStateTables* tables = nullptr;
    std::map<std::string, std::unique_ptr<GpuModel>> models; // null: could not be loaded
    std::set<std::string> reported;
    // The address serves only as the key to find a figure's playback again in the next frame.
    std::unordered_map<const GameObject*, Tracked> tracked;
    std::vector<Queued> queue;
    glm::mat4 viewProjection{1.0f};
    std::uint64_t frame = 0;
    // Negative until the first begin, which therefore gets a step of zero.
    double lastTime = -1.0;
    float step = 0.0f;
    const AnimationStateTable fallback{}; // a model with no table stands in its first clip

    // One instanced call: copies of one mesh, their instances and joints at these places.
    struct Call {
        const GpuMesh* mesh = nullptr;
        std::size_t firstInstance = 0;
        std::size_t instances = 0;
    };
    std::vector<float> instanceFloats;
    std::vector<float> jointFloats;

    // Logs each distinct message once, since the same trouble would otherwise be logged again in
    // every frame.
    void report(const std::string& what) {
        if (reported.insert(what).second) {
            logError(what);
        }
    }

    // Queues the calls that draw `items` (all of one model, each with its joints' row),
    // one call per mesh.
    void queueCalls(const std::vector<const Queued*>& items, const std::vector<int>& rows,
                    const std::vector<glm::vec4>& flashes, std::vector<Call>& calls) {
        // `items` must not be empty, and `rows` and `flashes` must match it entry for entry.
        const GpuModel& model = *items.front()->model;
        for (std::size_t m = 0; m < model.meshes.size(); ++m) {
            // The call starts where the stream now ends: with 102 floats already written, its
            // first instance is number 3.
            Call call{&model.meshes[m], instanceFloats.size() / kFloatsPerInstance, 0};
            for (std::size_t i = 0; i < items.size(); ++i) {
                const Queued& item = *items[i];
                if (!item.shown[m]) {
                    continue;
                }
                // The inverse transpose keeps normals at right angles to the surface when the
                // frame scales unevenly; the fragment shader restores their length.
                const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.frame));
                const float* f = glm::value_ptr(item.frame);
                const float* n = glm::value_ptr(normal);
                instanceFloats.insert(instanceFloats.end(), f, f + 16);
                instanceFloats.insert(instanceFloats.end(), n, n + 9);
                instanceFloats.insert(instanceFloats.end(),
                                      {item.tint.x, item.tint.y, item.tint.z, item.tint.w, flashes[i].x,
                                       flashes[i].y, flashes[i].z, flashes[i].w,
                                       static_cast<float>(rows[i])});
                ++call.instances;
            }
            // A prop that none of these figures shows costs no call.
            if (call.instances > 0) {
                calls.push_back(call);
            }
        }
    }

    // The vertex array is bound first because the pointers set below are stored in it, together
    // with the array buffer bound at that moment. The instance data must have been uploaded
    // before. Returns 1 so that the caller can add up its calls.
    int drawCall(const Call& call, GlBinds& binds) {
        binds.bindVertexArray(call.mesh->vao);
        binds.bindArrayBuffer(instanceBuffer);
        // No base instance in ES 3.0: the call's place in the stream is in the pointers.
        const GLsizei stride = kFloatsPerInstance * sizeof(float);
        // For a call starting at instance 3 this is float 102, so its first pointer is at byte
        // 408.
        const std::size_t base = call.firstInstance * kFloatsPerInstance;
        const std::size_t widths[kInstanceAttributes] = {4, 4, 4, 4, 3, 3, 3, 4, 4, 1};
        std::size_t offset = 0;
        for (unsigned a = 0; a < kInstanceAttributes; ++a) {
            glVertexAttribPointer(kFirstInstanceAttribute + a, static_cast<GLint>(widths[a]), GL_FLOAT,
                                  GL_FALSE, stride,
                                  reinterpret_cast<const void*>((base + offset) * sizeof(float)));
            offset += widths[a];
        }
        glDrawElementsInstanced(GL_TRIANGLES, call.mesh->count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(call.instances));
        return 1;
    }
};

// `link` turns the two shader bodies into a program, which this object then owns and deletes.
SkinnedRenderer::SkinnedRenderer(Link link) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.program = link(kSkinnedVertex, kSkinnedFragment);
    d.uViewProjection = glGetUniformLocation(d.program, "uViewProjection");
    d.uJoints = glGetUniformLocation(d.program, "uJoints");
    d.uToLight = glGetUniformLocation(d.program, "uToLight");
    d.uLightColour = glGetUniformLocation(d.program, "uLightColour");
    d.uAmbient = glGetUniformLocation(d.program, "uAmbient");
    d.uEye = glGetUniformLocation(d.program, "uEye");
    glGenBuffers(1, &d.instanceBuffer);
    glGenTextures(1, &d.jointTexture);
    glBindTexture(GL_TEXTURE_2D, d.jointTexture);
    // Fetched texel by texel, never filtered (float textures need not filter in ES 3.0).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Needs the context still current. Models that failed to load are null entries with nothing to
// free.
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
    glDeleteBuffers(1, &impl_->instanceBuffer);
    glDeleteTextures(1, &impl_->jointTexture);
    glDeleteProgram(impl_->program);
}

void SkinnedRenderer::begin(double gameTime, const std::string& modelsDir, const AnimationStateTables* tables,
                            const glm::mat4& viewProjection) {
    Impl& d = *impl_;
    // The new number marks which figures are added from here on, so draw can tell them from those
    // left over.
    ++d.frame;
    d.queue.clear();
    d.tables = tables;
    d.viewProjection = viewProjection;
    if (modelsDir != d.modelsDir) {
        d.modelsDir = modelsDir;
        d.tracked.clear();
    }
    // Game time, so a paused game holds every pose; a scene restart (time going back) starts afresh.
    d.step = d.lastTime >= 0.0 && gameTime >= d.lastTime ? static_cast<float>(gameTime - d.lastTime) : 0.0f;
    // Moved even when the step was zero: after a jump from 30.0 back to 0.0, a frame at 0.5 steps
    // by 0.5 again.
    d.lastTime = gameTime;
}

// Loads a model at its first request and remembers the outcome either way, so a failed file is not
// read again every frame. Entries are not erased while the renderer lives, and each model has its
// own allocation, so the pointer stays good as the map grows.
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
            // The box starts inside out, so the first vertex sets both corners.
            loaded->reachMin = Vec3(1e9f);
            loaded->reachMax = Vec3(-1e9f);
            for (const ModelMesh& mesh : data.meshes) {
                for (const ModelVertex& v : mesh.vertices) {
                    loaded->reachMin = glm::min(loaded->reachMin, v.position);
                    loaded->reachMax = glm::max(loaded->reachMax, v.position);
                }
            }
            // A model from 0 to 1.8 in height is tested against the view as -1.2 to 3.0.
            loaded->reachMin -= Vec3(kPoseReach);
            loaded->reachMax += Vec3(kPoseReach);
            // Moved last, because the loops above still read the meshes.
            loaded->data = std::move(data);
        } catch (const std::exception& e) {
            d.report(std::string("cannot draw the model '") + name + "': " + e.what());
        }
        it = d.models.emplace(name, std::move(loaded)).first;
    }
    return it->second ? &it->second->data : nullptr;
}

// False means only that the model could not be loaded; a figure out of view still returns true.
// `shown`, when given, replaces the object's own animator, and with neither a blank one is used.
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
    // Multiplied on the right, so the look's centre is an offset in the figure's own space and
    // turns and scales with the frame.
    item.frame = glm::translate(frame, look.center);
    item.tint = look.tint;
    item.flash = flash;
    item.seenThrough = seenThrough;
    static const Animator still;
    const Animator& animator = shown ? *shown : object.animator() ? *object.animator() : still;
    AnimationPlayback* playback = nullptr;
    // Only a model with a state table gets a playback; the others need nothing remembered between
    // frames.
    if (table != &d.fallback) {
        Tracked& t = d.tracked[&object];
        t.seen = d.frame;
        t.playback.update(animator, *table, gpu.data, d.step, object.transform().position().y, &object);
        playback = &t.playback;
    }
    // The box is in model space, hence the figure's frame in the matrix. The test uses the view
    // given to begin while drawing uses the one given to draw, so both should be the same.
    if (boxOutsideView(d.viewProjection * item.frame, gpu.reachMin, gpu.reachMax)) {
        return true; // played on all the same, so it moves in step when it comes into view
    }
    SkeletonPose pose;
    if (playback) {
        pose = playback->pose(gpu.data);
    } else {
        // Without a table the figure holds the start of its first clip, or the rest pose if it has
        // no clips.
        pose = gpu.data.clips.empty() ? restPose(gpu.data)
                                      : sampleClip(gpu.data, gpu.data.clips.front(), 0.0f, true);
    }
    item.joints = skinMatrices(gpu.data, pose);
    for (const GpuMesh& mesh : gpu.meshes) {
        // One entry per mesh, hidden ones included, because queueCalls looks them up by mesh
        // index.
        item.shown.push_back(mesh.prop.empty() || propShown(*table, animator, mesh.prop));
    }
    d.queue.push_back(std::move(item));
    return true;
}

// Finds only figures whose model has a state table and that are still tracked; for others the call
// does nothing.
void SkinnedRenderer::holdPose(const GameObject& object, float seconds, float after) {
    if (auto it = impl_->tracked.find(&object); it != impl_->tracked.end()) {
        it->second.playback.hold(seconds, after); // a figure not drawn yet has no pose to hold
    }
}

// Counts the figures in view, not everything passed to add.
int SkinnedRenderer::queued() const {
    return static_cast<int>(impl_->queue.size());
}

// Builds the data of all calls first and uploads it once, since each call is only a place in the
// shared stream. Returns the number of draw calls made.
int SkinnedRenderer::draw(const glm::mat4& viewProjection, const SceneLight& light, GlBinds& binds) {
    Impl& d = *impl_;
    // Runs before the early return, so stale playbacks go even when nothing is in view. An object
    // left out for a frame starts its animation afresh when it returns.
    for (auto it = d.tracked.begin(); it != d.tracked.end();) {
        it = it->second.seen == d.frame ? std::next(it) : d.tracked.erase(it);
    }
    if (d.queue.empty()) {
        return 0;
    }
    // A row of joints for each figure, in the order queued.
    d.instanceFloats.clear();
    // Every row has room for kMaxModelJoints matrices of 16 floats; what a smaller skeleton leaves
    // over stays zero.
    d.jointFloats.assign(d.queue.size() * kJointTexelsPerRow * 4, 0.0f);
    for (std::size_t row = 0; row < d.queue.size(); ++row) {
        const std::vector<glm::mat4>& joints = d.queue[row].joints;
        // The matrices lie one after another, so a row is copied in one run. The skeleton needs at
        // least one joint and no more than the row holds.
        const float* first = glm::value_ptr(joints.front());
        std::copy(first, first + joints.size() * 16,
                  d.jointFloats.begin() + static_cast<std::ptrdiff_t>(row * kJointTexelsPerRow * 4));
    }
    // The figures that look as themselves, model by model in the order first met; then,
    // one by one, each seen-through figure's pale shape and itself.
    std::vector<Impl::Call> calls;
    std::vector<const GpuModel*> order;
    for (const Queued& item : d.queue) {
        if (!item.seenThrough && std::find(order.begin(), order.end(), item.model) == order.end()) {
            order.push_back(item.model);
        }
    }
    // Five figures of two models with three meshes each, all shown, make six calls here instead of
    // fifteen.
    for (const GpuModel* model : order) {
        std::vector<const Queued*> items;
        std::vector<int> rows;
        std::vector<glm::vec4> flashes;
        for (std::size_t row = 0; row < d.queue.size(); ++row) {
            const Queued& item = d.queue[row];
            if (!item.seenThrough && item.model == model) {
                items.push_back(&item);
                rows.push_back(static_cast<int>(row));
                flashes.push_back(item.flash);
            }
        }
        d.queueCalls(items, rows, flashes, calls);
    }
    const std::size_t asThemselves = calls.size();
    // The alpha of 1 makes the shader give this colour alone, without light or tint.
    const glm::vec4 pale{0.75f, 0.88f, 1.0f, 1.0f};
    std::vector<std::size_t> seenThroughStarts;
    for (std::size_t row = 0; row < d.queue.size(); ++row) {
        const Queued& item = d.queue[row];
        if (item.seenThrough) {
            // Each figure adds two runs of calls, first the pale shape and then itself, both
            // pointing at the same row of joints.
            seenThroughStarts.push_back(calls.size());
            d.queueCalls({&item}, {static_cast<int>(row)}, {pale}, calls);
            d.queueCalls({&item}, {static_cast<int>(row)}, {item.flash}, calls);
        }
    }
    // A closing entry, so each figure's run ends where the next one starts. With no seen-through
    // figure it is the only entry and the loop below does not run.
    seenThroughStarts.push_back(calls.size());

    binds.useProgram(d.program);
    binds.bindArrayBuffer(d.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceFloats.size() * sizeof(float)),
                 d.instanceFloats.data(), GL_STREAM_DRAW);
    binds.bindTexture(d.jointTexture, 1);
    // glTexImage2D works on the active unit, so unit 1 is made active for the upload and unit 0
    // again afterwards.
    glActiveTexture(GL_TEXTURE1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // One row per queued figure, so the texture is made anew each frame at the height needed.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kJointTexelsPerRow, static_cast<GLsizei>(d.queue.size()), 0,
                 GL_RGBA, GL_FLOAT, d.jointFloats.data());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(d.uJoints, 1);
    glUniformMatrix4fv(d.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(d.uToLight, 1, glm::value_ptr(light.toLight));
    glUniform3fv(d.uLightColour, 1, glm::value_ptr(light.colour));
    glUniform3fv(d.uAmbient, 1, glm::value_ptr(light.ambient));
    glUniform3fv(d.uEye, 1, glm::value_ptr(light.eye));
    int drawn = 0;
    for (std::size_t c = 0; c < asThemselves; ++c) {
        drawn += d.drawCall(calls[c], binds);
    }
    // Everything else is in the depth buffer now: where it covers a seen-through
    // character, a pale shape of it shows through; then it is drawn as itself.
    for (std::size_t f = 0; f + 1 < seenThroughStarts.size(); ++f) {
        const std::size_t first = seenThroughStarts[f];
        const std::size_t end = seenThroughStarts[f + 1];
        // Both runs have the same length because they skip the same hidden meshes. A body and one
        // shown prop make four calls: two pale, then two as itself.
        const std::size_t half = first + (end - first) / 2;
        // Passes only where something nearer is already in the depth buffer. Depth writes are off
        // so that the covered shape does not overwrite the depth of what hides it.
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // The shape is mixed as 45 percent pale colour and 55 percent of what is already there.
        glBlendColor(0.0f, 0.0f, 0.0f, 0.45f);
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
        for (std::size_t c = first; c < half; ++c) {
            drawn += d.drawCall(calls[c], binds);
        }
        // The second run is opaque and tested as usual, so it fills only the uncovered parts. This
        // is also the state left behind after the last figure.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        for (std::size_t c = half; c < end; ++c) {
            drawn += d.drawCall(calls[c], binds);
        }
    }
    // Unbound so that a later element buffer bind does not change the last mesh's vertex array.
    binds.bindVertexArray(0);
    return drawn;
}

} // namespace platform::desktop
