#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Sequence.h"

namespace platform {
struct FieldInfo;
}

namespace fistfall {

// A struck character's answer to a blow, beside whatever the blow does to its
// health: a short shove away from the blow along the level's plane, the "Hit"
// trigger for a flinch, and its health as a share of what it started with,
// for the small bar the screen shows over a hurt enemy. It reads the health
// of the body it sits on (the `health` and `isDead` fields of the behaviour
// that has them) and never changes them.
class HitReaction : public platform::Behaviour {
  public:
    std::vector<std::string> hitTags; // the volumes that count as blows
    float knockBackDistance = 0.0f;   // metres
    float knockBackTime = 0.0f;       // seconds the shove lasts
    float fullHealth = 0.0f;
    float healthShare = 1.0f; // 0..1
    bool isHurt = false;      // struck at least once and not at full health
    bool isDown = false;      // no health left
    int hitCount = 0;
    platform::Vec3 hitPoint{0.0f};
    bool isCoroKnockBack = false;

    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    // Late: after the frame's blows have taken their health.
    void onLateTick() override;

    platform::Sequence KnockBack(platform::Vec3 direction);

  private:
    // A field of another behaviour on the same body; they live and die together.
    struct SiblingField {
        const platform::Behaviour* owner = nullptr;
        const platform::FieldInfo* field = nullptr;
    };
    SiblingField health_;
    const float* healthInPlace_ = nullptr; // the field itself, where it holds a float
    const bool* isDeadInPlace_ = nullptr;
    std::size_t behavioursSeen_ = 0; // how many the body had when the two were looked up

    static SiblingField siblingField(const platform::Behaviour& self, const std::string& name);
    void findSiblingFields();
    bool readHealth(float& health);
    bool readIsDead(bool& flag);
};

} // namespace fistfall
