/*
 * Turns keyframed clips into the joint matrices a skinned mesh is drawn with. sampleClip starts
 * from restPose and overwrites just the parts of a joint that the clip has keys for. To blend,
 * call accumulate once per pose on a sum that starts empty, then normalise once with the total of
 * the weights. skinMatrices takes the finished pose through modelSpaceJoints and adds the inverse
 * bind. No state is kept between calls; a pose is matched to the model by joint index.
 */
#include "platform/desktop/SkeletonPose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform::desktop {

namespace {

// The key pair around `t` and how far between them it lies.
struct Span {
    std::size_t from = 0;
    std::size_t to = 0;
    float blend = 0.0f;
};

// Needs `times` in ascending order. Before the first key and past the last, both indices name the
// same key, so the caller's mix holds that key. With keys at 0, 1 and 3 and t = 2, `to` is 2,
// `from` is 1 and the blend is (2 - 1) / (3 - 1) = 0.5.
Span spanAt(const std::vector<float>& times, float t) {
    if (times.size() <= 1 || t <= times.front()) {
        return {};
    }
    if (t >= times.back()) {
        return {times.size() - 1, times.size() - 1, 0.0f};
    }
    // The two returns above leave t strictly between the first and last key, so `to` is at least 1
    // and still inside the vector.
    const auto upper = std::upper_bound(times.begin(), times.end(), t);
    const auto to = static_cast<std::size_t>(upper - times.begin());
    const std::size_t from = to - 1;
    const float gap = times[to] - times[from];
    return {from, to, gap > 0.0f ? (t - times[from]) / gap : 0.0f};
}

// q and -q are the same rotation, but interpolating towards the one with a negative dot product
// goes the long way round.
Quat sameHemisphere(const Quat& reference, Quat q) {
    return glm::dot(reference, q) < 0.0f ? -q : q;
}

} // namespace

SkeletonPose restPose(const SkinnedModel& model) {
    SkeletonPose pose(model.joints.size());
    for (std::size_t j = 0; j < model.joints.size(); ++j) {
        pose[j] = {model.joints[j].translation, model.joints[j].rotation, model.joints[j].scale};
    }
    return pose;
}

SkeletonPose sampleClip(const SkinnedModel& model, const ModelClip& clip, float time, bool loop) {
    SkeletonPose pose = restPose(model);
    // NaN or infinity would spread through fmod into the key lookup, so such a time counts as 0.
    float t = std::isfinite(time) ? time : 0.0f;
    if (clip.duration > 0.0f) {
        t = loop ? std::fmod(t, clip.duration) : std::clamp(t, 0.0f, clip.duration);
        // fmod keeps the sign of its input: -0.5 s in a 2 s clip gives -0.5, which becomes 1.5
        // here.
        if (t < 0.0f) {
            t += clip.duration;
        }
    } else {
        t = 0.0f;
    }
    for (const ClipChannel& channel : clip.channels) {
        JointPose& joint = pose[static_cast<std::size_t>(channel.joint)];
        if (!channel.translations.empty()) {
            const Span s = spanAt(channel.translationTimes, t);
            joint.translation = glm::mix(channel.translations[s.from], channel.translations[s.to], s.blend);
        }
        if (!channel.rotations.empty()) {
            const Span s = spanAt(channel.rotationTimes, t);
            const Quat a = channel.rotations[s.from];
            joint.rotation =
                glm::normalize(glm::slerp(a, sameHemisphere(a, channel.rotations[s.to]), s.blend));
        }
        if (!channel.scales.empty()) {
            const Span s = spanAt(channel.scaleTimes, t);
            joint.scale = glm::mix(channel.scales[s.from], channel.scales[s.to], s.blend);
        }
    }
    return pose;
}

void accumulate(SkeletonPose& sum, const SkeletonPose& pose, float weight) {
    if (sum.empty()) {
        // The sum starts from zeros, not from JointPose's defaults, whose unit scale and identity
        // rotation would be blended in as an extra pose.
        sum.assign(pose.size(), JointPose{Vec3(0.0f), Quat(0.0f, 0.0f, 0.0f, 0.0f), Vec3(0.0f)});
    }
    for (std::size_t j = 0; j < pose.size() && j < sum.size(); ++j) {
        sum[j].translation += pose[j].translation * weight;
        sum[j].scale += pose[j].scale * weight;
        // The first rotation added sets the hemisphere; later ones are flipped to it, as opposite
        // signs would cancel in the sum.
        const Quat r = glm::dot(sum[j].rotation, sum[j].rotation) > 0.0f
                           ? sameHemisphere(sum[j].rotation, pose[j].rotation)
                           : pose[j].rotation;
        sum[j].rotation = Quat(sum[j].rotation.w + r.w * weight, sum[j].rotation.x + r.x * weight,
                               sum[j].rotation.y + r.y * weight, sum[j].rotation.z + r.z * weight);
    }
}

void normalise(SkeletonPose& sum, float totalWeight) {
    const float inverse = totalWeight > 0.0f ? 1.0f / totalWeight : 0.0f;
    for (JointPose& joint : sum) {
        joint.translation *= inverse;
        joint.scale *= inverse;
        const float length = glm::length(joint.rotation);
        // A rotation is divided by its own length, so the total weight is not needed for it. A sum
        // near zero has no direction and becomes the identity.
        joint.rotation = length > 1e-6f ? joint.rotation / length : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
}

std::vector<glm::mat4> modelSpaceJoints(const SkinnedModel& model, const SkeletonPose& pose) {
    std::vector<glm::mat4> placed(model.joints.size(), glm::mat4(1.0f));
    for (std::size_t j = 0; j < model.joints.size() && j < pose.size(); ++j) {
        const JointPose& p = pose[j];
        const glm::mat4 local =
            glm::scale(glm::translate(glm::mat4(1.0f), p.translation) * glm::mat4_cast(p.rotation), p.scale);
        const int parent = model.joints[j].parent;
        // Reads the parent's finished matrix, so parents must come before their children in
        // `model.joints`. A negative parent marks a root.
        placed[j] = parent >= 0 ? placed[static_cast<std::size_t>(parent)] * local : local;
    }
    return placed;
}

std::vector<glm::mat4> skinMatrices(const SkinnedModel& model, const SkeletonPose& pose) {
    std::vector<glm::mat4> matrices = modelSpaceJoints(model, pose);
    for (std::size_t j = 0; j < matrices.size(); ++j) {
        // The right-hand matrix acts first: a vertex goes from the bind pose into the joint's own
        // space, then out to where the joint is now.
        matrices[j] = matrices[j] * model.joints[j].inverseBind;
    }
    return matrices;
}

} // namespace platform::desktop
