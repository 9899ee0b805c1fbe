#pragma once
// Poses of a model's skeleton: a clip sampled at a time, poses blended by
// weight, and the matrices the vertex shader skins with.
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/desktop/ModelLoader.h"

namespace platform::desktop {

struct JointPose {
    Vec3 translation{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};

using SkeletonPose = std::vector<JointPose>; // one per joint, local to its parent

// Every joint at its rest place.
SkeletonPose restPose(const SkinnedModel& model);

// The clip at `time` seconds: wrapped into the clip when it loops, held at
// either end when it does not. Joints the clip leaves alone stay at rest.
SkeletonPose sampleClip(const SkinnedModel& model, const ModelClip& clip, float time, bool loop);

// Adds `pose` into `sum` with `weight`; finish with normalise. Rotations are
// kept in one hemisphere so that a blend never takes the long way round.
void accumulate(SkeletonPose& sum, const SkeletonPose& pose, float weight);
void normalise(SkeletonPose& sum, float totalWeight);

// Joint placements in model space.
std::vector<glm::mat4> modelSpaceJoints(const SkinnedModel& model, const SkeletonPose& pose);
// Model space joint times inverse bind: what moves a bound vertex.
std::vector<glm::mat4> skinMatrices(const SkinnedModel& model, const SkeletonPose& pose);

} // namespace platform::desktop
