#include "platform/desktop/AnimationCues.h"

#include <algorithm>
#include <cmath>

#include "core/Vocabulary.h"
#include "platform/Components.h"

namespace platform::desktop {

namespace p = fistfall::params;

const std::vector<CueRule>& cueTable() {
    static const std::vector<CueRule> table{
        {p::MoveSpeed, When::FloatAbove, Cue::Bob, 0.1f, 1.0f},
        {p::CombatMoveSpeed, When::FloatAbove, Cue::Bob, 0.1f, 1.0f},
        {p::IsRunning, When::BoolOn, Cue::Bob},
        {p::IsJumping, When::BoolOn, Cue::Raise},
        {p::Attack1, When::TriggerRecent, Cue::Lunge},
        {p::Attack2, When::TriggerRecent, Cue::Lunge},
        {p::Attack3, When::TriggerRecent, Cue::Lunge},
        {p::Attack4, When::TriggerRecent, Cue::Lunge},
        {p::Attack, When::TriggerRecent, Cue::Lunge},
        {p::AttackKnife, When::TriggerRecent, Cue::Lunge},
        {p::AttackSpear, When::TriggerRecent, Cue::Lunge},
        {p::AttackBat, When::TriggerRecent, Cue::Lunge},
        {p::BiteAttack, When::TriggerRecent, Cue::Lunge},
        {p::NormalAttack1, When::TriggerRecent, Cue::Lunge},
        {p::NormalAttack2, When::TriggerRecent, Cue::Lunge},
        {p::NormalAttack3, When::TriggerRecent, Cue::Lunge},
        {p::SpecialAttack1, When::TriggerRecent, Cue::Lunge},
        {p::Skill, When::TriggerRecent, Cue::Lunge},
        {p::Throw, When::TriggerRecent, Cue::Lunge},
        {p::ShootPistol, When::TriggerRecent, Cue::Recoil},
        {p::ShootShotgun, When::TriggerRecent, Cue::Recoil},
        {p::Shoot, When::TriggerRecent, Cue::Recoil},
        {p::IsHurting, When::BoolOn, Cue::HurtFlash},
        {p::IsBlocking, When::BoolOn, Cue::BlockTint},
        {p::IsStunned, When::BoolOn, Cue::Wobble},
        {p::IsDying, When::BoolOn, Cue::LieDown},
        {p::IsPistol, When::BoolOn, Cue::PistolPose},
        {p::IsShotgun, When::BoolOn, Cue::ShotgunPose},
        {p::IsCharging, When::BoolOn, Cue::Lean},
        {p::IsSitting, When::BoolOn, Cue::Sit},
        {p::IsDancing, When::BoolOn, Cue::Spin},
        {p::IsOpen, When::BoolOn, Cue::Open, 0.0f, 1.0f, 18},
    };
    return table;
}

bool CuePose::has(Cue cue) const {
    return std::any_of(active.begin(), active.end(), [cue](const ActiveCue& a) { return a.cue == cue; });
}

namespace {

constexpr float kTau = 6.2831853f;

float strengthOf(const CueRule& rule, const Animator::Parameter& param, const CueClock& clock) {
    switch (rule.when) {
    case When::BoolOn: {
        const float on = param.value > 0.5f ? 1.0f : 0.0f;
        if (rule.rampFrames <= 0 || param.changedFrame == 0 || param.changedFrame > clock.frame) {
            return on;
        }
        const float t = std::min(1.0f, static_cast<float>(clock.frame - param.changedFrame) /
                                           static_cast<float>(rule.rampFrames));
        const float eased = t * t * (3.0f - 2.0f * t);
        return on > 0.0f ? eased : 1.0f - eased;
    }
    case When::FloatAbove: {
        const float v = std::fabs(param.value);
        if (v <= rule.threshold) {
            return 0.0f;
        }
        return std::clamp(v / std::max(rule.full, 1e-4f), 0.25f, 1.0f);
    }
    case When::TriggerRecent: {
        if (param.fired <= 0 || param.lastFiredFrame > clock.frame || clock.triggerFrames <= 0) {
            return 0.0f;
        }
        const auto age = static_cast<float>(clock.frame - param.lastFiredFrame);
        const auto window = static_cast<float>(clock.triggerFrames);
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

void apply(CuePose& pose, Cue cue, float s, const CueClock& clock, float height) {
    const auto t = static_cast<float>(clock.time);
    switch (cue) {
    case Cue::Bob:
        pose.offset.y += 0.09f * s * std::fabs(std::sin(t * kTau * 1.6f));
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
        pose.rotation.x -= 90.0f * s; // up turns to the back: lying face up
        pose.offset.y -= 0.35f * height * s;
        break;
    case Cue::PistolPose:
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
        pose.offset.y -= 0.2f * height * s;
        break;
    case Cue::Spin:
        pose.rotation.y += std::fmod(t * 240.0f, 360.0f) * s;
        break;
    case Cue::Open:
        pose.rotation.y -= 90.0f * s;
        break;
    }
}

} // namespace

CuePose evaluateCues(const Animator& animator, const CueClock& clock, float height) {
    CuePose pose;
    for (const CueRule& rule : cueTable()) {
        const Animator::Parameter* param = animator.find(rule.parameter);
        if (!param) {
            continue;
        }
        const float s = strengthOf(rule, *param, clock);
        if (s <= 0.0f || pose.has(rule.cue)) {
            continue; // two parameters with one cue (MoveSpeed, IsRunning) show it once
        }
        pose.active.push_back({rule.cue, s});
        apply(pose, rule.cue, s, clock, height);
    }
    return pose;
}

float cueStrength(const Animator& animator, Cue cue, const CueClock& clock) {
    float strength = -1.0f;
    for (const CueRule& rule : cueTable()) {
        if (rule.cue != cue) {
            continue;
        }
        if (const Animator::Parameter* param = animator.find(rule.parameter)) {
            strength = std::max(strength, strengthOf(rule, *param, clock));
        }
    }
    return strength;
}

} // namespace platform::desktop
