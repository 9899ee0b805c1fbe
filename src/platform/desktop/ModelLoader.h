#pragma once
// A skinned character model as read from a glTF 2.0 binary file: one skin,
// its meshes (the body and the props held in a hand, named "Prop:<Name>"),
// and its clips. Plain data, no OpenGL: the skinned renderer uploads it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform::desktop {

struct ModelVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 colour{1.0f}; // rgb; a = 1: takes the look's tint
    std::uint8_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};

struct ModelMesh {
    std::string name; // "Body" or "Prop:<Name>"
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct ModelJoint {
    std::string name;
    int parent = -1; // earlier in the list than the joint itself
    Vec3 translation{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    glm::mat4 inverseBind{1.0f};
};

// One joint's keyframes: linear, each list with its own times.
struct ClipChannel {
    int joint = -1;
    std::vector<float> translationTimes;
    std::vector<Vec3> translations;
    std::vector<float> rotationTimes;
    std::vector<Quat> rotations;
    std::vector<float> scaleTimes;
    std::vector<Vec3> scales;
};

struct ModelClip {
    std::string name;
    float duration = 0.0f; // seconds
    std::vector<ClipChannel> channels;
};

struct SkinnedModel {
    std::string name;
    std::vector<ModelJoint> joints;
    std::vector<ModelMesh> meshes;
    std::vector<ModelClip> clips;

    int clipIndex(const std::string& clip) const; // -1: none of that name
    int jointIndex(const std::string& joint) const;
};

// The most joints a model may have: the vertex shader's matrix array.
inline constexpr int kMaxModelJoints = 32;

// Reads a .glb; throws std::runtime_error naming the file and the fault.
SkinnedModel loadModel(const std::string& path);

} // namespace platform::desktop
