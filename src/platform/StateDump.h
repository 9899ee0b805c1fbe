#pragma once
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform {

class World;

// One object's state: activation, tag, pose, behaviour fields, animator (parameters, the
// frame of each trigger's last firing, playback speed), collider, widget.
Json dumpObject(const GameObject& object);
// The whole world: frame, time, scene, class-wide values, axes and the named
// objects (every object when `paths` is empty). Unknown paths throw SceneError.
Json dumpWorld(World& world, const std::vector<std::string>& paths);

} // namespace platform
