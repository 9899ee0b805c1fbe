#pragma once
// How a blow feels in the window. A landed blow holds the struck figure's pose
// for a few frames and the striker's for fewer (longer for the last blow of the
// player's combo); a heavy blow (that last blow, a boss's strike on the player)
// shakes the drawn view, unless the player asked to reduce motion ("reducemotion"
// in the preference store); a blow the player's guard takes holds nobody and
// sprays a pale blue-white flat spark in place of the red one. Read from what
// the engine holds after each frame; the game is not changed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/CueTable.h"
#include "platform/Ref.h"
#include "platform/desktop/CameraShake.h"
#include "platform/desktop/Renderer.h"

namespace platform {
class Behaviour;
class World;
} // namespace platform

namespace fistfall {

// In game seconds: at 60 frames a second, four frames and two, seven and three.
inline constexpr float kStruckHold = 4.0f / 60.0f;
inline constexpr float kStrikerHold = 2.0f / 60.0f;
inline constexpr float kHeavyStruckHold = 7.0f / 60.0f;
inline constexpr float kHeavyStrikerHold = 3.0f / 60.0f;
// The player's blow counts from the start of its swing, the fist reaching a few
// frames later: its own hold waits for that.
inline constexpr float kSwingReach = 3.0f / 60.0f;
inline constexpr float kHeavyShake = 0.6f;    // the combo's last blow
inline constexpr float kBossShake = 1.0f;     // a boss's strike landing on the player
inline constexpr float kGuardedShake = 0.35f; // and one the guard takes

// The spark of a blow the guard took: pale, flat across the view, gone sooner, not falling.
const platform::desktop::BurstTell& guardSpark();

class BlowFeel {
  public:
    struct Blow {
        platform::ObjectRef struck;
        platform::ObjectRef striker; // absent when nobody near struck it (a bullet, a car)
        bool blocked = false;
        bool heavy = false;
    };

    explicit BlowFeel(const BlowCues& cues = blowCues());
    // Looks at the frame just run and fills this frame's holds, shake and guard
    // sparks into `draw`; returns the blows it saw land or be blocked.
    std::vector<Blow> look(platform::World& world, platform::desktop::DrawOptions& draw);

  private:
    struct Seen {
        platform::ObjectRef object;
        int struck = 0;
        float health = 0.0f;
        bool hasHealth = false;
        std::uint64_t visited = 0;
    };
    const platform::Behaviour* bossOf(const platform::GameObject& object) const;
    std::optional<float> healthOf(const platform::GameObject& object) const;

    BlowCues cues_;
    std::map<const platform::GameObject*, Seen> figures_;
    std::vector<platform::ObjectRef> bursts_; // every burst seen, to tell the new ones
    std::shared_ptr<std::vector<platform::ObjectRef>> guarded_;
    platform::desktop::CameraShake shake_;
    std::uint64_t lastFrame_ = 0;
    std::string scene_;
};

} // namespace fistfall
