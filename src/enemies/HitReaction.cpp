#include "enemies/HitReaction.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Time.h"

namespace fistfall {

void HitReaction::onCreate() {
    float health = 0.0f;
    fullHealth = readHealth(health) ? health : 0.0f;
    healthShare = 1.0f;
}

void HitReaction::onTriggerEnter(const platform::Collision& collision) {
    if (std::find(hitTags.begin(), hitTags.end(), collision.tag()) == hitTags.end()) {
        return;
    }
    ++hitCount;
    const platform::Vec3 self = transform().position();
    hitPoint = collision.other->transform().position();
    if (platform::Animator* animator = object().animator()) {
        animator->setTrigger(params::Hit);
    }
    // Away from the blow along x: the level lies on z = 0. A blow from dead centre
    // (a bullet passing through) pushes the body back from where it faces.
    float away = self.x - hitPoint.x;
    if (std::abs(away) < 0.05f) {
        away = -(transform().rotation() * platform::Vec3(0.0f, 0.0f, 1.0f)).x;
    }
    if (knockBackDistance > 0.0f && knockBackTime > 0.0f && !isCoroKnockBack && away != 0.0f) {
        startSequence(KnockBack(platform::Vec3(away > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f)));
    }
}

void HitReaction::onLateTick() {
    float health = 0.0f;
    if (fullHealth <= 0.0f || !readHealth(health)) {
        return;
    }
    healthShare = std::clamp(health / fullHealth, 0.0f, 1.0f);
    isHurt = hitCount > 0 && healthShare < 1.0f;
    bool dead = false;
    isDown = health <= 0.0f || (readIsDead(dead) && dead);
}

// Evenly over its time, frame by frame: the shove is a slide, not a jump. It
// starts the frame after the blow, once the blow has taken its health.
platform::Sequence HitReaction::KnockBack(platform::Vec3 direction) {
    isCoroKnockBack = true;
    float moved = 0.0f;
    float elapsed = 0.0f;
    while (elapsed < knockBackTime) {
        co_await platform::nextFrame();
        bool dead = false;
        if (readIsDead(dead) && dead) {
            break; // a killing blow leaves the body where it fell
        }
        elapsed += time().deltaTime();
        const float step =
            std::min(knockBackDistance, knockBackDistance * std::min(elapsed / knockBackTime, 1.0f)) - moved;
        moved += step;
        transform().translate(direction * step);
    }
    isCoroKnockBack = false;
}

// The first other behaviour on the same object with a field of this name. A type's
// fields never change and a crowd's clones all ask the same few types, so each type
// is searched for a name only once.
HitReaction::SiblingField HitReaction::siblingField(const platform::Behaviour& self,
                                                    const std::string& name) {
    struct Searched {
        const platform::TypeInfo* type;
        std::string name;
        const platform::FieldInfo* field;
    };
    static std::vector<Searched> searched;
    for (const auto& behaviour : self.object().behaviours()) {
        if (behaviour.get() == &self) {
            continue;
        }
        const platform::TypeInfo& type = behaviour->type();
        auto it = std::find_if(searched.begin(), searched.end(),
                               [&](const Searched& s) { return s.type == &type && s.name == name; });
        if (it == searched.end()) {
            it = searched.insert(searched.end(), Searched{&type, name, type.field(name)});
        }
        if (it->field) {
            return {behaviour.get(), it->field};
        }
    }
    return {};
}

// Looked up by name once, and again only when the body gains a behaviour.
void HitReaction::findSiblingFields() {
    const std::size_t count = object().behaviours().size();
    if (count == behavioursSeen_) {
        return;
    }
    behavioursSeen_ = count;
    health_ = siblingField(*this, "health");
    healthInPlace_ = health_.field ? health_.field->valueIn<float>(*health_.owner) : nullptr;
    const SiblingField isDead = siblingField(*this, "isDead");
    isDeadInPlace_ = isDead.field ? isDead.field->valueIn<bool>(*isDead.owner) : nullptr;
}

bool HitReaction::readHealth(float& health) {
    findSiblingFields();
    if (healthInPlace_) {
        health = *healthInPlace_;
        return true;
    }
    if (!health_.field) {
        return false;
    }
    const platform::Json value = health_.field->dump(*health_.owner); // another kind of number
    if (value.is_number()) {
        health = value.get<float>();
        return true;
    }
    return false;
}

bool HitReaction::readIsDead(bool& flag) {
    findSiblingFields();
    if (isDeadInPlace_) {
        flag = *isDeadInPlace_;
        return true;
    }
    return false;
}

namespace {
using platform::field;
using platform::state;
using H = HitReaction;
const platform::BehaviourType<H> type{"HitReaction",
                                      {
                                          field("hitTags", &H::hitTags),
                                          field("knockBackDistance", &H::knockBackDistance),
                                          field("knockBackTime", &H::knockBackTime),
                                          state("fullHealth", &H::fullHealth),
                                          state("healthShare", &H::healthShare),
                                          state("isHurt", &H::isHurt),
                                          state("isDown", &H::isDown),
                                          state("hitCount", &H::hitCount),
                                          state("hitPoint", &H::hitPoint),
                                          state("isCoroKnockBack", &H::isCoroKnockBack),
                                      }};
} // namespace

} // namespace fistfall
