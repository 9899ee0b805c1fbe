#pragma once
// The sounds of the world that no audio source plays: steps, landed blows,
// blocks, hits taken, deaths, throws, doors and typed dialogue. The front end
// hears them the way the renderer shows them, from what the engine already
// holds: animator parameters (through the same cue table, so a step sounds
// when the bob lands), number fields of behaviours and class-wide values that
// drop (health), and text widgets that grow (typing). Which change makes
// which sound is the game's table; this knows nothing of the game.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Ref.h"
#include "platform/desktop/AnimationCues.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace platform::desktop {

enum class Hear : std::uint8_t {
    TriggerFired, // `name`: an animator trigger fired
    TurnsOn,      // `name`: an animator bool turned true
    TurnsOff,     // `name`: an animator bool turned false
    Steps,        // each step while the cue table shows an object's Bob (not while raised or lying)
    FieldDrops,   // `name` "Type.field" (Type "*": any behaviour): a number field fell
    StaticDrops,  // `name` "Class.value": a class-wide number fell (not just back from the frame before's
                  // rise: a capped overshoot settling)
    TextTyped,    // `name` "Type.field": the text widget that field names grew by a visible letter
};

// Where the object that changed is: in the 3D world or on the overlay.
enum class Where : std::uint8_t { Anywhere, InWorld, OnScreen };

struct SoundRule {
    Hear hear;
    std::string name;
    std::string clip;
    float volume = 1.0f;
    std::string onlyWhile; // an animator bool that must be on somewhere in the scene
    std::string unlessOn;  // an animator bool that must be on nowhere in the scene
    Where where = Where::Anywhere;
};

using SoundTable = std::vector<SoundRule>;

// How loud a sound of the world is heard from `distance` metres away:
// full up close, fading to a floor so a far fight is still heard.
float loudnessAt(float distance);

class SoundCues {
  public:
    // The sounds of what changed since the last call; the first call (and the
    // first sight of an object) only takes note. The ears are at the active
    // camera: sounds of objects in the world fade with their distance to it.
    std::vector<AudioPlay> listen(World& world, const SoundTable& sounds, const CueTable& cues,
                                  int triggerFrames = 15);
    // Forget what was seen (a new scene).
    void reset();

  private:
    struct Seen {
        ObjectRef object;
        std::map<std::string, float> values;      // animator parameters and fields, by rule name
        std::map<std::string, std::string> texts; // typed texts, by rule name
        double steps = -1.0;                      // steps counted so far; below 0 while not moving
        std::uint64_t visited = 0;
    };
    bool allowed(const SoundRule& rule) const;
    void hearObject(GameObject& object, Seen& was, bool firstSight, const SoundTable& sounds,
                    const CueTable& cues, const CueClock& clock, float loudness, std::vector<AudioPlay>& out);
    void hearStatics(const SoundTable& sounds, std::uint64_t frame, std::vector<AudioPlay>& out);

    std::map<const GameObject*, Seen> objects_;
    struct StaticSeen {
        float value = 0.0f;
        float riseFrom = 0.0f;       // the value before its last rise
        std::uint64_t riseFrame = 0; // and the frame of that rise
    };
    std::map<std::string, StaticSeen> statics_;
    std::map<std::string, bool> conditions_; // this frame's: is some animator's bool on
    std::string scene_;
    std::uint64_t lastFrame_ = 0;
    bool started_ = false;
};

} // namespace platform::desktop
