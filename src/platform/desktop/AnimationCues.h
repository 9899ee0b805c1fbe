#pragma once
// Without models, a character shows its animator state through simple cues:
// a bob while moving, a lunge on an attack trigger, a tint while blocking...
// The game's table says which parameter gives which cue; the renderer applies
// the resulting pose to the animated object (and so to everything below it).
// Cues play at the animator's playback speed: at half speed a trigger shows
// twice as long and a bob or wobble keeps half the pace; at zero they hold.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/Math.h"

namespace platform {
class Animator;
class GameObject;
} // namespace platform

namespace platform::desktop {

enum class Cue : std::uint8_t {
    Bob,         // moving: a small hop in step
    Raise,       // airborne: lifted and stretched
    Lunge,       // melee attack fired: a short step forward and a white flash
    Recoil,      // shot fired: a kick back and a muzzle-yellow flash
    HurtFlash,   // taking a hit: red
    BlockTint,   // blocking: blue and hunched
    Wobble,      // stunned: rocking from side to side
    LieDown,     // dying: lying on the back
    PistolPose,  // one arm held out to aim
    ShotgunPose, // both arms held out
    Lean,        // charging: leaning into the run
    Sit,         // sitting: squashed down
    Spin,        // dancing: turning on the spot
    Open,        // a door: swung a quarter turn about its hinge (its origin); a panel: comes in (PanelWayIn)
    Flinch,      // struck: rocked back and flashed pale
};

enum class When : std::uint8_t {
    BoolOn,        // bool parameter true
    FloatAbove,    // float parameter above the rule's threshold; strength grows up to `full`
    TriggerRecent, // trigger set within the last few frames; strength fades out
};

struct CueRule {
    std::string parameter;
    When when;
    Cue cue;
    float threshold = 0.0f;
    float full = 1.0f;
    int rampFrames = 0; // bools: frames to ease in and out after a change (0: at once)
};

// From animator parameter to cue; the first rule of a cue that is on shows it.
using CueTable = std::vector<CueRule>;

enum class Weapon : std::uint8_t { None, Pistol, Shotgun };

struct ActiveCue {
    Cue cue;
    float strength; // 0..1
};

// What the cues add to an object's pose, in its own axes (x right, y up, z forward).
struct CuePose {
    Vec3 offset{0.0f};   // metres
    Vec3 rotation{0.0f}; // Euler degrees, same order as transforms
    Vec3 scale{1.0f};
    glm::vec4 tint{0.0f}; // rgb blended into the colour by a
    Weapon weapon = Weapon::None;
    std::vector<ActiveCue> active;

    bool has(Cue cue) const;
    bool isRest() const { return active.empty(); }
};

struct CueClock {
    std::uint64_t frame = 0; // the frame just run
    double time = 0.0;       // seconds, for the rhythm of bobs and wobbles
    int triggerFrames = 15;  // how long a trigger shows
};

// A moving figure's steps: the bob lands once per step, and the step sounds
// keep its pace (steps counted over the animator's playback time).
constexpr float kStepsPerSecond = 3.2f;
double stepCount(const Animator& animator, const CueClock& clock);

// The pose for an animator's parameters. `height` is the animated object's
// height in metres (how far it squats when sitting); `lyingLift` raises a body
// laid on its back so that it rests on the ground its feet stood on (see
// lyingLiftFor).
CuePose evaluateCues(const Animator& animator, const CueTable& table, const CueClock& clock,
                     float height = 2.0f, float lyingLift = 0.25f);

// How far a look of this centre and size (in the object's axes, scale applied)
// must rise once turned onto its back for its lowest point to stay where its
// feet were: its depth becomes its height.
float lyingLiftFor(Vec3 centre, Vec3 size);

// How far one cue shows (0..1) on an animator, or below 0 when none of the
// cue's parameters is on the animator at all (a panel without it never slides).
float cueStrength(const Animator& animator, const CueTable& table, Cue cue, const CueClock& clock);

// What the game shows on a figure beyond its animator's cues: a flash blended
// into the figure (a model's too), and bools drawn as off (a falling body held
// up until its last blow has landed). Drawing only: the animator is not changed.
struct FigureTell {
    glm::vec4 flash{0.0f}; // rgb, and how strongly it shows
    std::vector<std::string> drawnOff;
};
using FigureTellProbe = std::function<std::optional<FigureTell>(const GameObject&)>;

// A copy of the animator with the named bools off, to draw from.
Animator drawnWithBoolsOff(const Animator& animator, const std::vector<std::string>& names);

} // namespace platform::desktop
