#pragma once
// Which music loop the scene in play calls for, and how loud: the menu's, a
// fight's, a boss's, or the closing pages'; lowered while someone talks so the
// words carry. Loops are names under assets/audio (make_music.py makes them).
#include <string>
#include <vector>

#include "platform/Ref.h"

namespace platform {
class World;
}

namespace fistfall {

struct MusicChoice {
    std::string clip;
    float level = 0.0f;
    float fadeSeconds = 0.0f; // a new loop crossfades slowly; a level change is quicker
};

class SceneMusic {
  public:
    static constexpr float kLevel = 0.35f;         // under the effects, which peak near 0.9
    static constexpr float kUnderDialogue = 0.12f; // words first
    static constexpr float kSceneFadeSeconds = 1.5f;
    static constexpr float kDuckSeconds = 0.4f;

    // `sceneChanged`: a new scene is in; its objects are looked at once, then only held.
    MusicChoice choose(platform::World& world, bool sceneChanged);

  private:
    void look(platform::World& world);

    std::string sceneLoop_;
    std::string playing_;
    platform::ObjectRef dialogueBox_;             // its animator's "IsOpen" is the box showing
    std::vector<platform::ObjectRef> storyPages_; // while one shows, the closing loop plays
    bool looked_ = false;
};

} // namespace fistfall
