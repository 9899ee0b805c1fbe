#pragma once
// What a fight shows on its figures in the window beyond their animation, so a
// person can learn it: an enemy winding up glows orange from the moment its
// attack starts until the blow (growing as the blow nears); a body falling with
// its last blow still to come stays up and swings it, then falls; a blow on the
// player flashes red when it lands and pale blue when the block takes it.
// Read from what the engine holds; the game is not changed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/desktop/AnimationCues.h"

namespace fistfall {

class FigureTells {
  public:
    FigureTells();
    // For the draw options; the tells keep what they have seen between frames,
    // as long as this object lives.
    platform::desktop::FigureTellProbe probe() const;

    struct Seen {
        double attackStart = -1.0; // game time the attack under way started; below 0: none
        std::uint64_t lastFrame = 0;
    };

  private:
    std::shared_ptr<std::map<const platform::GameObject*, Seen>> seen_;
};

// How long an enemy's attack takes from its start to its blow and to the end of its
// weapon's window, in seconds, from its authored fields; none for other objects.
struct AttackTimes {
    double toBlow = 0.0;
    double toWindowEnd = 0.0;
};
std::optional<AttackTimes> attackTimesOf(const platform::GameObject& object);

// Whether an animator's bool (a guard) was on at `frame`: as it is now, unless it has
// changed since. A blow is judged by the guard it met, not by one raised or dropped after.
bool wasOnAt(const platform::Animator& animator, const std::string& name, std::uint64_t frame);

} // namespace fistfall
