#pragma once
// A follow camera's drawn image leans sideways, a little at a time, so that what
// the fight is about (the game says which objects: enemies, pickups) stays out
// from under the on-screen buttons and the stick. The controls keep to a band
// along the bottom, under the lane; what still passes under one (a pickup at the
// lane's near edge, something under the conversation's button) is cleared by
// sliding the image aside, and it comes home again once nothing is covered. Drawing only: the camera's place
// in the game is the same on every screen. No GL.
#include <functional>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/Math.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace platform::desktop {

struct OverlayLayout;

// A rectangle of the screen in normalised device units (-1..1 both ways, y up).
struct ScreenArea {
    Vec2 min{0.0f}, max{0.0f};
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The point to keep clear on an object, or none for an object the fight is not about.
using WatchedPointProbe = std::function<std::optional<Vec3>(const GameObject&)>;

std::vector<Vec3> watchedPoints(const World& world, const WatchedPointProbe& probe);
// What a thumb rests on: every shown widget that takes a press, in screen units.
std::vector<ScreenArea> thumbAreas(const World& world, const OverlayLayout& layout);

class ClearViewLean {
  public:
    static constexpr float kFurthestLeft = 0.4f;  // screen units the image may move left
    static constexpr float kFurthestRight = 0.2f; // and right (a fight behind the player)
    static constexpr float kStep = 0.05f;         // the leans tried between them
    static constexpr float kPace = 0.6f;          // screen units a second
    static constexpr float kMargin = 0.04f;       // room kept round a button, screen units
    static constexpr float kLongestGap = 0.5f;    // seconds; a longer pause starts afresh

    // Moves toward the lean that leaves the fewest watched points under a thumb
    // (of those on screen), the smallest such lean, by at most kPace x `seconds`.
    // `viewProjection` is the view as framed without the lean.
    void update(const glm::mat4& viewProjection, const std::vector<Vec3>& watched,
                const std::vector<ScreenArea>& thumbs, float seconds);
    // The view with the lean applied.
    glm::mat4 applied(const glm::mat4& viewProjection) const;
    float lean() const { return lean_; }
    void reset() { lean_ = 0.0f; }

  private:
    float lean_ = 0.0f;
};

} // namespace platform::desktop
