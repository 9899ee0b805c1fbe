#pragma once
// Which clip a character plays for its animator's parameters: a state table
// per model, authored as data (docs/scene-format.md, "Animation states"),
// and the playback that follows it frame by frame with cross-fades.
//
// A table lists states, first match first: a bool parameter that is on, a
// bool field of the figure's behaviours that is on, a trigger fired within its
// clip's length, a playback speed at or above a value, or a height above one.
// When none matches, idle, walk and run are blended by the speed parameters.
// Everything plays at the animator's speed.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Ref.h"
#include "platform/desktop/SkeletonPose.h"

namespace platform {
class Animator;
class GameObject;
} // namespace platform

namespace platform::desktop {

struct Locomotion {
    std::string idle, walk, run;              // clip names; walk and run may be empty
    std::vector<std::string> speedParameters; // floats, the largest magnitude counts
    std::string runningParameter;             // a bool that means running at full speed
    float walkAt = 1.0f;                      // speed at which walk is fully shown
    float runAt = 2.0f;                       // speed at which run is
};

struct StateRule {
    enum class When : std::uint8_t { BoolOn, FieldOn, TriggerFired, FasterThan, HigherThan };
    When when = When::BoolOn;
    std::string parameter;  // bools, triggers, and fields as "Behaviour.field"
    float threshold = 0.0f; // playback speed or world height
    std::string clip;
    bool hold = false;     // plays once and keeps its last pose (dying)
    std::string then;      // played in a loop once `clip` has ended (a jump's fall)
    bool standing = false; // only while the speed parameters are zero
    // A bool or field's state ends early once this trigger fires (a wind-up, at its blow).
    std::string until;
    // A trigger's state takes only fires whose clip starts slower than this: one trigger
    // serves several moves, each wound up at its own pace.
    float startsSlowerThan = 0.0f; // 0: any pace
};

struct AnimationStateTable {
    Locomotion locomotion;
    std::vector<StateRule> states;
    std::map<std::string, std::string> props; // a prop shown only while its bool is on
    float fadeSeconds = 0.15f;                // cross-fade between two states
    float speedSeconds = 0.2f;                // how fast the shown speed follows the parameter
};

// Keyed by model name.
using AnimationStateTables = std::map<std::string, AnimationStateTable>;

// A figure whose drawn pose stands still for `seconds`, `after` seconds from this frame.
struct PoseHold {
    ObjectRef figure;
    float seconds = 0.0f;
    float after = 0.0f;
};

// Throws std::invalid_argument naming the model and the key at fault.
AnimationStateTables parseAnimationStates(const nlohmann::json& document);
// The clip names a table uses that the model does not have.
std::vector<std::string> missingClips(const AnimationStateTable& table, const SkinnedModel& model);

// Whether a bool field, named "Behaviour.field", is on in one of the figure's behaviours.
bool fieldOn(const GameObject& figure, const std::string& name);

// Whether a prop (a mesh "Prop:<Name>") shows: always, unless the table ties it to a bool.
bool propShown(const AnimationStateTable& table, const Animator& animator, const std::string& prop);

struct WeightedClip {
    int clip = -1;
    float time = 0.0f;
    bool loop = true;
    float weight = 0.0f;
};

class AnimationPlayback {
  public:
    // Moves on by `seconds` of game time and follows the parameters. `height`
    // is the character's world height; `figure` is read for the fields a table names.
    void update(const Animator& animator, const AnimationStateTable& table, const SkinnedModel& model,
                float seconds, float height = 0.0f, const GameObject* figure = nullptr);
    // What to blend now; weights add up to 1.
    std::vector<WeightedClip> clips() const;
    SkeletonPose pose(const SkinnedModel& model) const;
    // Holds the pose for `seconds` of game time, `after` seconds from now (a
    // blow's hit-stop, the striker's once its swing has reached); then it plays
    // on from where it stood, without catching up. Parameters are still followed
    // meanwhile: a trigger fired during the hold plays once it ends. A hold given
    // during another one under way only lengthens it.
    void hold(float seconds, float after = 0.0f);
    float heldFor() const { return holdAfter_ + holdLeft_; }
    // The rule index shown most (-1: locomotion).
    int state() const { return layers_.empty() ? -1 : layers_.back().state; }
    float shownSpeed() const { return shownSpeed_; }

  private:
    struct Layer {
        int state = -1; // -1: locomotion
        float time = 0.0f;
        float weight = 1.0f;
        bool then = false; // playing the rule's follow-up clip
    };
    struct TriggerSeen {
        int fired = 0;
        float elapsed = 1e9f; // animation seconds since the last fire
        bool wasOn = false;   // a bool or field rule: on in the frame before
        int untilFired = 0;   // and its `until` trigger's count when it came on
    };
    std::vector<WeightedClip> layerClips(const Layer& layer) const;

    const SkinnedModel* model_ = nullptr;
    const AnimationStateTable* table_ = nullptr;
    std::vector<Layer> layers_;
    std::vector<TriggerSeen> triggers_; // one per rule
    int latestTrigger_ = -1;
    float shownSpeed_ = 0.0f;
    float locomotionPhase_ = 0.0f; // 0..1 through a step cycle: walk and run stay in step
    float holdAfter_ = 0.0f;       // game seconds until the hold starts
    float holdLeft_ = 0.0f;        // and for which it then stands still
    bool started_ = false;
};

} // namespace platform::desktop
