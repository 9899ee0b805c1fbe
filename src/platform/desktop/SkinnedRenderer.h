#pragma once
// Draws the objects whose look names a model: loads each model once, keeps
// one animation playback per object, and skins on the GPU (a joint matrix
// array and four weights per vertex) within the OpenGL ES 3.0 subset.
// Needs a current OpenGL context for its whole life.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/desktop/AnimationStates.h"
#include "platform/desktop/ModelLoader.h"

namespace platform {
class Animator;
class GameObject;
struct Look;
} // namespace platform

namespace platform::desktop {

struct SceneLight {
    Vec3 toLight{0.0f, 1.0f, 0.0f};
    Vec3 colour{1.0f};
    Vec3 ambient{0.3f};
    Vec3 eye{0.0f}; // world position of the camera
};

// True when the box (lo..hi, in the space `toClip` takes to clip space) lies wholly
// beyond one side of the view: nothing of it can show, so its figure is not drawn.
bool boxOutsideView(const glm::mat4& toClip, Vec3 lo, Vec3 hi);

class SkinnedRenderer {
  public:
    // `compile` links a program from vertex and fragment bodies (the renderer's own,
    // which adds the version line).
    using Link = unsigned (*)(const char* vertex, const char* fragment);
    explicit SkinnedRenderer(Link link);
    ~SkinnedRenderer();
    SkinnedRenderer(const SkinnedRenderer&) = delete;
    SkinnedRenderer& operator=(const SkinnedRenderer&) = delete;

    // Starts a frame at `gameTime` seconds; models are read from `modelsDir`.
    void begin(double gameTime, const std::string& modelsDir, const AnimationStateTables* tables);
    // Queues one character at `frame` (its object's pose and scale); `flash` (rgb, a: amount)
    // is blended over it; `shown` is the animator to pose from, the object's own by default.
    // A character `seenThrough` shows as a pale shape where anything stands in front of it.
    // False when its model cannot be drawn (said once in the log).
    bool add(const GameObject& object, const Look& look, const glm::mat4& frame, glm::vec4 flash,
             const Animator* shown = nullptr, bool seenThrough = false);
    // Holds the pose of `object` for `seconds`, `after` seconds from this frame (AnimationPlayback::hold).
    void holdPose(const GameObject& object, float seconds, float after = 0.0f);
    // Draws what was queued; returns the draw calls made. Forgets the objects not seen this frame.
    int draw(const glm::mat4& viewProjection, const SceneLight& light);

    // The model of that name, loaded on first use (nullptr when it cannot be).
    const SkinnedModel* model(const std::string& name);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::desktop
