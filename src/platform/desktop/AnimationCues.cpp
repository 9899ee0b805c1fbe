/*
 * Turns animator parameters into a simple pose of offset, rotation, scale, tint and weapon stance.
 * evaluateCues walks the table in order, has strengthOf rate each rule from 0 to 1 against the
 * clock, and lets apply add the cue's share to one CuePose. The list of active cues in that pose
 * keeps a cue from being applied twice. Nothing is kept between calls: the same animator, table
 * and clock give the same pose. cueStrength rates a single cue by the same strengthOf.
 */
#include "platform/desktop/AnimationCues.h"

#include <algorithm>
#include <cmath>

#include "platform/Components.h"

namespace platform::desktop {

bool CuePose::has(Cue cue) const {
    return std::any_of(active.begin(), active.end(), [cue](const ActiveCue& a) { return a.cue == cue; });
}

namespace {

constexpr float kTau = 6.2831853f;

float strengthOf(const CueRule& rule, const Animator::Parameter& param, const CueClock& clock, float speed) {
    switch (rule.when) {
    case When::BoolOn: {
        const float on = param.value > 0.5f ? 1.0f : 0.0f;
        // Without a ramp or a recorded change the bool shows at once. A change later than the
        // clock's frame must also leave here, since the unsigned subtraction below would wrap to a
        // huge number.
        if (rule.rampFrames <= 0 || param.changedFrame == 0 || param.changedFrame > clock.frame) {
            return on;
        }
        const float t = std::min(1.0f, static_cast<float>(clock.frame - param.changedFrame) /
                                           static_cast<float>(rule.rampFrames));
        // Smoothstep, slow at both ends: 2 frames into a ramp of 10, t is 0.2 and eased is 0.104,
        // so a bool just switched on shows 0.104 and one just switched off 0.896.
        const float eased = t * t * (3.0f - 2.0f * t);
        return on > 0.0f ? eased : 1.0f - eased;
    }
    case When::FloatAbove: {
        const float v = std::fabs(param.value);
        if (v <= rule.threshold) {
            return 0.0f;
        }
        // Once past the threshold the cue shows at least a quarter: with full at 4, a value of 0.5
        // would give 0.125 and is lifted to 0.25. The small minimum keeps a zero full from
        // dividing by zero.
        return std::clamp(v / std::max(rule.full, 1e-4f), 0.25f, 1.0f);
    }
    case When::TriggerRecent: {
        if (param.fired <= 0 || param.lastFiredFrame > clock.frame || clock.triggerFrames <= 0) {
            return 0.0f;
        }
        // Frames of the animation played since the trigger fired.
        const auto age = static_cast<float>(clock.frame - param.lastFiredFrame) * speed;
        const auto window = static_cast<float>(clock.triggerFrames);
        // At half speed with a window of 15, a trigger 15 frames old has age 7.5 and shows 0.5. At
        // speed zero the age stays 0 and the cue stays at full strength.
        return age < window ? 1.0f - age / window : 0.0f;
    }
    }
    return 0.0f;
}

void blendTint(CuePose& pose, glm::vec4 colour, float amount) {
    // The strongest tint wins: mixed tints read as mud.
    if (amount > pose.tint.w) {
        pose.tint = glm::vec4(colour.x, colour.y, colour.z, amount);
    }
}

void apply(CuePose& pose, Cue cue, float s, double playbackTime, float height, float lyingLift) {
    const auto t = static_cast<float>(playbackTime);
    switch (cue) {
    case Cue::Bob:
        // The absolute sine touches zero once per step, every 0.3125 seconds of playback, which is
        // where stepCount passes a whole number.
        pose.offset.y += 0.09f * s * std::fabs(std::sin(t * kTau * 0.5f * kStepsPerSecond));
        break;
    case Cue::Raise:
        pose.offset.y += 0.2f * s;
        pose.scale *= Vec3(1.0f - 0.08f * s, 1.0f + 0.12f * s, 1.0f - 0.08f * s);
        break;
    case Cue::Lunge:
        pose.offset.z += 0.45f * s;
        blendTint(pose, {1.0f, 1.0f, 1.0f, 1.0f}, 0.6f * s);
        break;
    case Cue::Recoil:
        pose.offset.z -= 0.15f * s;
        blendTint(pose, {1.0f, 0.85f, 0.2f, 1.0f}, 0.5f * s);
        break;
    case Cue::HurtFlash:
        blendTint(pose, {1.0f, 0.1f, 0.05f, 1.0f}, 0.55f * s);
        break;
    case Cue::BlockTint:
        blendTint(pose, {0.2f, 0.45f, 1.0f, 1.0f}, 0.5f * s);
        pose.scale *= Vec3(1.0f + 0.08f * s, 1.0f - 0.1f * s, 1.0f);
        break;
    case Cue::Wobble:
        pose.rotation.z += 14.0f * s * std::sin(t * kTau * 2.5f);
        pose.rotation.x += 5.0f * s * std::cos(t * kTau * 1.7f);
        break;
    case Cue::LieDown:
        // Up turns to the back: lying face up, resting on the ground, never under it.
        pose.rotation.x -= 90.0f * s;
        pose.offset.y += lyingLift * s;
        break;
    case Cue::PistolPose:
        // A pistol never replaces a shotgun, while the shotgun below always replaces a pistol, so
        // the order of the rules does not matter.
        if (pose.weapon == Weapon::None) {
            pose.weapon = Weapon::Pistol;
        }
        break;
    case Cue::ShotgunPose:
        pose.weapon = Weapon::Shotgun;
        break;
    case Cue::Lean:
        pose.rotation.x += 18.0f * s;
        break;
    case Cue::Sit:
        pose.scale.y *= 1.0f - 0.4f * s;
        // For an origin at the centre this puts the feet back on the ground: a height of 2
        // squashed to 60 percent lifts them 0.4, and the offset lowers them 0.4.
        pose.offset.y -= 0.2f * height * s;
        break;
    case Cue::Spin:
        pose.rotation.y += std::fmod(t * 240.0f, 360.0f) * s;
        break;
    case Cue::Open:
        pose.rotation.y -= 90.0f * s;
        break;
    case Cue::Flinch:
        pose.rotation.x -= 16.0f * s; // the head goes back
        pose.offset.z -= 0.12f * s;
        blendTint(pose, {1.0f, 0.96f, 0.9f, 1.0f}, 0.7f * s);
        break;
    }
}

} // namespace

CuePose evaluateCues(const Animator& animator, const CueTable& table, const CueClock& clock, float height,
                     float lyingLift) {
    CuePose pose;
    // A speed that is not finite plays as normal speed and a negative one as a standstill, so time
    // never runs backwards.
    const float speed = std::isfinite(animator.speed) ? std::max(animator.speed, 0.0f) : 1.0f;
    const double playbackTime = clock.time * static_cast<double>(speed);
    for (const CueRule& rule : table) {
        const Animator::Parameter* param = animator.find(rule.parameter);
        if (!param) {
            continue;
        }
        const float s = strengthOf(rule, *param, clock, speed);
        // A rule that is off does not claim its cue, so a later rule for the same cue can still
        // show it.
        if (s <= 0.0f || pose.has(rule.cue)) {
            continue; // two parameters with one cue (MoveSpeed, IsRunning) show it once
        }
        pose.active.push_back({rule.cue, s});
        apply(pose, rule.cue, s, playbackTime, height, lyingLift);
    }
    return pose;
}

// A body with centre (0, 1, 0) and size (0.5, 2, 0.5) has its feet at 0 and its back at -0.25, so
// it rises 0.25.
float lyingLiftFor(Vec3 centre, Vec3 size) {
    const float feet = centre.y - 0.5f * std::fabs(size.y);
    const float backOnGround = centre.z - 0.5f * std::fabs(size.z);
    return feet - backOnGround;
}

double stepCount(const Animator& animator, const CueClock& clock) {
    const float speed = std::isfinite(animator.speed) ? std::max(animator.speed, 0.0f) : 1.0f;
    return clock.time * static_cast<double>(speed) * static_cast<double>(kStepsPerSecond);
}

Animator drawnWithBoolsOff(const Animator& animator, const std::vector<std::string>& names) {
    Animator drawn = animator;
    for (const std::string& name : names) {
        // Names that are absent or belong to another kind of parameter are passed over.
        if (const Animator::Parameter* p = drawn.find(name); p && p->kind == Animator::Kind::Bool) {
            drawn.setBool(name, false);
        }
    }
    return drawn;
}

float cueStrength(const Animator& animator, const CueTable& table, Cue cue, const CueClock& clock) {
    const float speed = std::isfinite(animator.speed) ? std::max(animator.speed, 0.0f) : 1.0f;
    // Stays at -1 unless a parameter is found, which tells an absent cue from one that is merely
    // off at 0. Unlike evaluateCues, the strongest rule counts here, not the first.
    float strength = -1.0f;
    for (const CueRule& rule : table) {
        if (rule.cue != cue) {
            continue;
        }
        if (const Animator::Parameter* param = animator.find(rule.parameter)) {
            strength = std::max(strength, strengthOf(rule, *param, clock, speed));
        }
    }
    return strength;
}

} // namespace platform::desktop
