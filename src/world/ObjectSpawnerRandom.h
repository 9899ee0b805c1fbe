#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Clones a randomly drawn template at its own pose, again and again, after a
// random wait each time.
class ObjectSpawnerRandom : public platform::Behaviour {
  public:
    std::vector<platform::TemplateRef> spawnObjects = std::vector<platform::TemplateRef>(4);
    int randomizeObjects = 0;
    float randomizeTime = 0.0f;
    float TimeA = 0.0f;
    float TimeB = 0.0f;
    bool isSpawningObject = false;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence SpawningObject();

  private:
    void Randomize();
};

} // namespace fistfall
