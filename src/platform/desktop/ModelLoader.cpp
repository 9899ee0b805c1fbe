/*
 * Loads a skinned model from a binary glTF file. The bytes are read under a size cap and parsed by
 * tinygltf, then three passes fill one SkinnedModel: joints, then meshes, then clips. The passes
 * share a ModelParts, in which the joint pass leaves the node-to-joint table that the clip pass
 * looks up; the mesh pass checks its joint numbers against the joints already read. Accessor data
 * goes through Reader, which checks its bounds and turns it into floats. Content that breaks one
 * of the checks here ends the load with a runtime_error that names the file.
 */
#include "platform/desktop/ModelLoader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// The reader is header-only; its implementation lives in this one file. Models
// carry vertex colours, not textures, so the image code stays out.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/FileReading.h"
#include "platform/Utf8.h"

namespace platform::desktop {

// Names are compared exactly, in file order, so the first of two clips with the same name is
// found. Gives -1 when there is none.
int SkinnedModel::clipIndex(const std::string& clip) const {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == clip) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The number found is the one that parents, vertices and clip channels use to name a joint. The
// first match wins and -1 means none.
int SkinnedModel::jointIndex(const std::string& joint) const {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == joint) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

class Reader {
  public:
    // Keeps a reference to the parsed file, which must outlive the reader, but its own copy of the
    // path.
    Reader(const tinygltf::Model& gltf, std::string path) : gltf_(gltf), path_(std::move(path)) {}

    // Being noreturn, it can end a branch that would otherwise have to return a value, as in
    // accessor and component.
    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(path_ + ": " + what); }

    const tinygltf::Accessor& accessor(int index) const {
        // tinygltf marks a missing reference with -1, so the sign is tested before the cast to an
        // unsigned size.
        if (index < 0 || static_cast<std::size_t>(index) >= gltf_.accessors.size()) {
            fail("accessor " + std::to_string(index) + " does not exist");
        }
        return gltf_.accessors[static_cast<std::size_t>(index)];
    }

    // The accessor's elements as floats, `width` components each (normalised
    // integers are scaled to 0..1; plain integers are taken as they are).
    std::vector<float> floats(int index, int width) const {
        const tinygltf::Accessor& a = accessor(index);
        // The width is the caller's expectation: 1 for times and indices, 3 or 4 for vectors, 16
        // for matrices. A mismatch is refused here because the loops below step by it.
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != width) {
            fail("accessor " + std::to_string(index) + " has " +
                 std::to_string(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type))) +
                 " components, expected " + std::to_string(width));
        }
        // glTF allows an accessor without a view, standing for zeros or sparse data; this loader
        // does not take them.
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= gltf_.bufferViews.size()) {
            fail("accessor " + std::to_string(index) + " has no buffer view");
        }
        const tinygltf::BufferView& view = gltf_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        const tinygltf::Buffer& buffer = gltf_.buffers.at(static_cast<std::size_t>(view.buffer));
        const int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (componentSize <= 0) {
            fail("accessor " + std::to_string(index) + " has an unknown component type");
        }
        const std::size_t elementSize = static_cast<std::size_t>(componentSize * width);
        // A stride of 0 means the elements are packed. Otherwise it is the step from one element
        // to the next in interleaved data: 24 bytes, say, where 12-byte positions alternate with
        // normals.
        const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
        const std::size_t start = view.byteOffset + a.byteOffset;
        // The last element needs its own size but not a whole stride: 3 elements of 12 bytes at
        // stride 24 need 24 * 2 + 12 = 60 bytes, not 72. An empty accessor skips the test, since
        // count - 1 would wrap round.
        if (a.count > 0 && start + stride * (a.count - 1) + elementSize > buffer.data.size()) {
            fail("accessor " + std::to_string(index) + " runs past the end of its buffer");
        }
        std::vector<float> out;
        out.reserve(a.count * static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < a.count; ++i) {
            const unsigned char* at = buffer.data.data() + start + stride * i;
            for (int c = 0; c < width; ++c) {
                out.push_back(component(at + c * componentSize, a.componentType, a.normalized));
            }
        }
        return out;
    }

  private:
    float component(const unsigned char* at, int type, bool normalised) const {
        switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // The bytes may lie at an address not aligned for the type, so values wider than a
            // byte are copied out rather than read through a cast pointer.
            std::memcpy(&f, at, sizeof f);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            // A normalised byte of 255 becomes 1.0, as a colour needs; a joint number is not
            // normalised and stays 255.
            return normalised ? static_cast<float>(*at) / 255.0f : static_cast<float>(*at);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, at, sizeof v);
            return normalised ? static_cast<float>(v) / 65535.0f : static_cast<float>(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, at, sizeof v);
            return static_cast<float>(v);
        }
        // Signed bytes and shorts end here too.
        default:
            fail("unsupported component type " + std::to_string(type));
        }
    }

    const tinygltf::Model& gltf_;
    std::string path_;
};

// A buffer that a model keeps in a file of its own is read as the model is:
// never blocking, only from a regular file, up to the cap. Nothing is written.
tinygltf::FsCallbacks guardedFiles() {
    tinygltf::FsCallbacks calls{};
    calls.FileExists = [](const std::string& path, void*) { return isUsableRegularFile(path); };
    // Paths are used as written: no home directory or environment variable is expanded.
    calls.ExpandFilePath = [](const std::string& path, void*) { return path; };
    calls.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* error, const std::string& path,
                             void*) {
        // The cap applies to each buffer file by itself, and is the same as for the model file.
        const FileText file = readRegularFile(path, kMaxModelFileSize);
        if (file.status != FileText::Status::Read) {
            *error = utf8::excerpt(path, 300) + ": " + file.why;
            return false;
        }
        out->assign(file.text.begin(), file.text.end());
        return true;
    };
    calls.WriteWholeFile = [](std::string* error, const std::string&, const std::vector<unsigned char>&,
                              void*) {
        *error = "models are never written";
        return false;
    };
    calls.user_data = nullptr;
    return calls;
}

// tinygltf leaves the list empty when a node does not give the property, which is when the
// fallback applies.
Vec3 vec3Of(const std::vector<double>& v, Vec3 fallback) {
    return v.size() == 3 ? Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]))
                         : fallback;
}

} // namespace

namespace {

tinygltf::Model readGltf(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string error;
    std::string warning;
    // Must be set before the load, which fetches external buffers through these callbacks.
    loader.SetFsCallbacks(guardedFiles());
    std::string bytes;
    try {
        bytes = readRegularFileOrThrow(path, kMaxModelFileSize);
    } catch (const FileReadError& e) {
        // Rethrown as the type the other checks in the loader throw, so a caller can catch one
        // kind.
        throw std::runtime_error(e.what());
    }
    // The model's folder is passed as the base for buffers named by a relative path. Warnings are
    // collected but do not stop the load.
    if (!loader.LoadBinaryFromMemory(
            &gltf, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<unsigned int>(bytes.size()), std::filesystem::path(path).parent_path().string())) {
        throw std::runtime_error(path + ": not a readable glTF binary file" +
                                 (error.empty() ? "" : ": " + error));
    }
    return gltf;
}

// What the readers of a model's parts share: the file's contents, the model
// being built and, once the joints are read, the joint each node is (or -1).
struct ModelParts {
    // The references are to loadModel's own locals, so a ModelParts must not be kept beyond that
    // call.
    const tinygltf::Model& gltf;
    const Reader& read;
    SkinnedModel& model;
    // Indexed by glTF node number; empty until readJoints has run.
    std::vector<int> jointOfNode;
};

// Joints, with parents found through the node tree.
void readJoints(ModelParts& parts) {
    const tinygltf::Model& gltf = parts.gltf;
    const Reader& read = parts.read;
    SkinnedModel& model = parts.model;
    // Relies on loadModel having made sure there is exactly one skin.
    const tinygltf::Skin& skin = gltf.skins[0];
    std::vector<int>& jointOfNode = parts.jointOfNode;
    // Skin joints are numbered by their place in the skin's list, not by node. With joints {4, 2},
    // node 4 becomes joint 0, node 2 becomes joint 1, and the other nodes stay -1.
    jointOfNode.assign(gltf.nodes.size(), -1);
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        if (node < 0 || static_cast<std::size_t>(node) >= gltf.nodes.size()) {
            read.fail("skin joint " + std::to_string(j) + " names no node");
        }
        jointOfNode[static_cast<std::size_t>(node)] = static_cast<int>(j);
        const tinygltf::Node& n = gltf.nodes[static_cast<std::size_t>(node)];
        ModelJoint joint;
        joint.name = n.name;
        joint.translation = vec3Of(n.translation, Vec3(0.0f));
        joint.scale = vec3Of(n.scale, Vec3(1.0f));
        // glTF stores a rotation as x, y, z, w, while Quat takes w first, hence index 3 in front.
        // A node without one keeps ModelJoint's default.
        if (n.rotation.size() == 4) {
            joint.rotation = Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        }
        model.joints.push_back(joint);
    }
    // A glTF node lists its children but not its parent, so parents are found by going through
    // every node's children. This waits until the table is complete, because a parent may be
    // listed anywhere.
    for (std::size_t node = 0; node < gltf.nodes.size(); ++node) {
        for (const int child : gltf.nodes[node].children) {
            if (child < 0 || static_cast<std::size_t>(child) >= gltf.nodes.size()) {
                read.fail("node " + std::to_string(node) + " has a child that does not exist");
            }
            const int j = jointOfNode[static_cast<std::size_t>(child)];
            if (j >= 0) {
                // If the node above is not a joint this stores -1, which makes the joint a root.
                model.joints[static_cast<std::size_t>(j)].parent = jointOfNode[node];
            }
        }
    }
    for (std::size_t j = 0; j < model.joints.size(); ++j) {
        // Every parent must have a lower number than its child. Code that walks the joints in
        // order then meets the parent first, and no joint can be its own ancestor. Roots pass, as
        // -1 is below every index.
        if (model.joints[j].parent >= static_cast<int>(j)) {
            read.fail("joint '" + model.joints[j].name + "' comes before its parent");
        }
    }
    // The matrices are optional in glTF; without them each joint keeps ModelJoint's default.
    if (skin.inverseBindMatrices >= 0) {
        const std::vector<float> m = read.floats(skin.inverseBindMatrices, 16);
        if (m.size() != 16 * model.joints.size()) {
            read.fail("the skin has " + std::to_string(m.size() / 16) + " inverse bind matrices for " +
                      std::to_string(model.joints.size()) + " joints");
        }
        for (std::size_t j = 0; j < model.joints.size(); ++j) {
            // glTF and glm both store matrices by column, so the 16 floats are taken over without
            // transposing.
            model.joints[j].inverseBind = glm::make_mat4(m.data() + 16 * j);
        }
    }
}

// A primitive's colours as RGBA, or none when it has no COLOR_0.
std::vector<float> readColours(const Reader& read, int accessor) {
    // An empty result tells readPrimitive to leave ModelVertex's default colour in place.
    if (accessor < 0) {
        return {};
    }
    // COLOR_0 may be RGB or RGBA, so the width is asked of the accessor instead of being demanded.
    const int width =
        tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(read.accessor(accessor).type));
    std::vector<float> colours = read.floats(accessor, width);
    if (width == 3) {
        std::vector<float> rgba;
        // Three floats become four with alpha 1: two RGB colours, 6 floats, come out as 8.
        for (std::size_t i = 0; i + 2 < colours.size(); i += 3) {
            rgba.insert(rgba.end(), {colours[i], colours[i + 1], colours[i + 2], 1.0f});
        }
        colours = rgba;
    }
    return colours;
}

// One triangle primitive's vertices and indices, appended to its mesh.
void readPrimitive(const ModelParts& parts, const tinygltf::Primitive& primitive, ModelMesh& out) {
    const Reader& read = parts.read;
    // Needs the joints to have been read already; with none, every joint number would be refused.
    const std::size_t jointCount = parts.model.joints.size();
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) {
        read.fail("mesh '" + out.name + "' has a primitive that is not triangles");
    }
    // Gives the accessor's number, or -1 for an attribute the primitive lacks, which readColours
    // takes to mean no colours.
    auto attribute = [&](const char* name) {
        const auto it = primitive.attributes.find(name);
        return it == primitive.attributes.end() ? -1 : it->second;
    };
    for (const char* needed : {"POSITION", "NORMAL", "JOINTS_0", "WEIGHTS_0"}) {
        if (attribute(needed) < 0) {
            read.fail("mesh '" + out.name + "' has no " + needed);
        }
    }
    const std::vector<float> positions = read.floats(attribute("POSITION"), 3);
    const std::vector<float> normals = read.floats(attribute("NORMAL"), 3);
    const std::vector<float> joints = read.floats(attribute("JOINTS_0"), 4);
    const std::vector<float> weights = read.floats(attribute("WEIGHTS_0"), 4);
    const std::size_t count = positions.size() / 3;
    const std::vector<float> colours = readColours(read, attribute("COLOR_0"));
    // The positions set the vertex count, and the other lists must match it, since the loop below
    // indexes them all by the same i.
    if (normals.size() != count * 3 || joints.size() != count * 4 || weights.size() != count * 4 ||
        (!colours.empty() && colours.size() != count * 4)) {
        read.fail("mesh '" + out.name + "' has attributes of different lengths");
    }
    // Each primitive counts its vertices from 0, but a mesh keeps them all in one list. If 24 are
    // there already, this primitive's index 3 becomes 27. It has to be taken before any vertex is
    // appended.
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
        ModelVertex v;
        v.position = Vec3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        v.normal = Vec3(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
        if (!colours.empty()) {
            v.colour = glm::vec4(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], colours[4 * i + 3]);
        }
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float joint = joints[4 * i + static_cast<std::size_t>(k)];
            // Checked before the cast to eight bits, as converting a float that does not fit is
            // undefined. Slots with zero weight are checked as well.
            if (joint < 0.0f || joint >= static_cast<float>(jointCount)) {
                read.fail("mesh '" + out.name + "' names joint " + std::to_string(static_cast<int>(joint)) +
                          " of " + std::to_string(jointCount));
            }
            v.joints[k] = static_cast<std::uint8_t>(joint);
            v.weights[k] = weights[4 * i + static_cast<std::size_t>(k)];
            sum += v.weights[k];
        }
        // Must come before the division by the sum below.
        if (sum <= 1e-6f) {
            read.fail("mesh '" + out.name + "' has a vertex with no weight");
        }
        // Scales the four weights to add up to 1: 0.5, 0.3, 0.1 and 0 sum to 0.9 and become about
        // 0.556, 0.333, 0.111 and 0.
        for (float& w : v.weights) {
            w /= sum; // exporters round; the skin must not shrink or swell
        }
        out.vertices.push_back(v);
    }
    if (primitive.indices >= 0) {
        for (const float index : read.floats(primitive.indices, 1)) {
            // Compared with this primitive's own count, before the base is added; otherwise an
            // index could reach into another primitive's vertices.
            if (index >= static_cast<float>(count)) {
                read.fail("mesh '" + out.name + "' has an index past its vertices");
            }
            out.indices.push_back(base + static_cast<std::uint32_t>(index));
        }
    } else {
        // Without an index list the vertices form triangles in the order they come, so they are
        // numbered one after another.
        for (std::uint32_t i = 0; i < count; ++i) {
            out.indices.push_back(base + i);
        }
    }
}

// Meshes: every node that carries a mesh with the skin.
void readMeshes(ModelParts& parts) {
    // Works by node rather than by mesh, so a mesh used by two nodes is read twice. The node's own
    // transform is not applied: in glTF a skinned mesh is placed by its joints.
    for (const tinygltf::Node& node : parts.gltf.nodes) {
        if (node.mesh < 0) {
            continue;
        }
        const tinygltf::Mesh& mesh = parts.gltf.meshes.at(static_cast<std::size_t>(node.mesh));
        ModelMesh out;
        // Set before the primitives are read, because readPrimitive's messages use it.
        out.name = node.name.empty() ? mesh.name : node.name;
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            readPrimitive(parts, primitive, out);
        }
        parts.model.meshes.push_back(std::move(out));
    }
    if (parts.model.meshes.empty()) {
        parts.read.fail("no mesh");
    }
}

// One channel's keys, into the joint's channel of the clip (made at its first key list).
void readChannel(const ModelParts& parts, const tinygltf::Animation& animation,
                 const tinygltf::AnimationChannel& channel, ModelClip& clip,
                 std::vector<int>& channelOfJoint) {
    const Reader& read = parts.read;
    // A channel may have no target node, given as -1; it is skipped, not treated as an error.
    if (channel.target_node < 0 || static_cast<std::size_t>(channel.target_node) >= parts.gltf.nodes.size()) {
        return;
    }
    const int joint = parts.jointOfNode[static_cast<std::size_t>(channel.target_node)];
    if (joint < 0 || channel.sampler < 0 ||
        static_cast<std::size_t>(channel.sampler) >= animation.samplers.size()) {
        return; // animates something that is not part of the skin
    }
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
    // The remaining glTF kind, cubic spline, stores two tangents beside each value, so its output
    // would not match the one value per key expected below.
    if (sampler.interpolation != "LINEAR" && sampler.interpolation != "STEP") {
        read.fail("clip '" + clip.name + "' uses " + sampler.interpolation + " keys; only linear are read");
    }
    // glTF gives a joint's translation, rotation and scale as separate channels; here they share
    // one ClipChannel. The first to arrive makes it and notes its place, and the others find that
    // place through this reference.
    int& slot = channelOfJoint[static_cast<std::size_t>(joint)];
    if (slot < 0) {
        slot = static_cast<int>(clip.channels.size());
        clip.channels.push_back(ClipChannel{});
        clip.channels.back().joint = joint;
    }
    // Taken after the push_back above, which may move the list's storage.
    ClipChannel& out = clip.channels[static_cast<std::size_t>(slot)];
    const std::vector<float> times = read.floats(sampler.input, 1);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Equal neighbouring times are accepted; only a step backwards is refused.
        if (times[i] < times[i - 1]) {
            read.fail("clip '" + clip.name + "' has key times out of order");
        }
    }
    if (!times.empty()) {
        // The times are in order by now, so the last is the channel's latest. The clip lasts as
        // long as its longest channel: channels ending at 0.8 and 1.2 give 1.2.
        clip.duration = std::max(clip.duration, times.back());
    }
    const bool rotation = channel.target_path == "rotation";
    const std::vector<float> values = read.floats(sampler.output, rotation ? 4 : 3);
    // One value per time, so that key i of a value list always belongs to entry i of its time
    // list.
    if (values.size() != times.size() * (rotation ? 4u : 3u)) {
        read.fail("clip '" + clip.name + "' has " + std::to_string(times.size()) +
                  " times but not as many keys");
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        const float* v = values.data() + i * (rotation ? 4 : 3);
        if (rotation) {
            // The w component goes first again, as in readJoints. Normalising makes up for
            // rounding in the stored keys.
            out.rotations.push_back(glm::normalize(Quat(v[3], v[0], v[1], v[2])));
        } else if (channel.target_path == "translation") {
            out.translations.emplace_back(v[0], v[1], v[2]);
        } else if (channel.target_path == "scale") {
            out.scales.emplace_back(v[0], v[1], v[2]);
        }
    }
    // Each path keeps its own times, since a joint's rotation may be keyed at other moments than
    // its translation.
    if (rotation) {
        out.rotationTimes = times;
    } else if (channel.target_path == "translation") {
        out.translationTimes = times;
    } else if (channel.target_path == "scale") {
        out.scaleTimes = times;
    }
}

// Clips: every animation, with one channel per joint it moves.
void readClips(ModelParts& parts) {
    // A file without animations is accepted and gives a model with no clips.
    for (const tinygltf::Animation& animation : parts.gltf.animations) {
        ModelClip clip;
        clip.name = animation.name;
        // Fresh for each clip, because the places it holds refer to that clip's own channel list.
        std::vector<int> channelOfJoint(parts.model.joints.size(), -1);
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            readChannel(parts, animation, channel, clip, channelOfJoint);
        }
        parts.model.clips.push_back(std::move(clip));
    }
}

} // namespace

SkinnedModel loadModel(const std::string& path) {
    const tinygltf::Model gltf = readGltf(path);
    // The reader refers to gltf, so gltf is declared first and lives longer.
    const Reader read(gltf, path);
    // Vertices and channels name joints by number within a skin, so with several skins those
    // numbers would be ambiguous.
    if (gltf.skins.size() != 1) {
        read.fail("expected one skin, found " + std::to_string(gltf.skins.size()));
    }
    const tinygltf::Skin& skin = gltf.skins[0];
    // Tested before anything is built; the passes below rely on at least one joint.
    if (skin.joints.empty() || skin.joints.size() > static_cast<std::size_t>(kMaxModelJoints)) {
        read.fail("a skin needs 1 to " + std::to_string(kMaxModelJoints) + " joints, has " +
                  std::to_string(skin.joints.size()));
    }
    SkinnedModel model;
    // The file name without folder or extension: "models/hero.glb" gives "hero".
    model.name = std::filesystem::path(path).stem().string();
    ModelParts parts{gltf, read, model, {}};
    // In the order they build on one another: meshes and clips name the joints.
    for (void (*readPart)(ModelParts&) : {readJoints, readMeshes, readClips}) {
        // A part that finds bad data throws, so a half-filled model is not returned.
        readPart(parts);
    }
    return model;
}

} // namespace platform::desktop
