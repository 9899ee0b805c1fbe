#pragma once
// Small helpers shared by the engine and game tests.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/World.h"

namespace testing_support {

inline constexpr double kFrame = 1.0 / 60.0;

// A fresh, empty folder under the system's temporary folder.
std::filesystem::path freshFolder(const std::string& name);
// Writes `text` to a file in a fresh folder and returns its path.
std::string writeTempFile(const std::string& name, const std::string& text);
void runFrames(platform::World& world, int frames, double frameTime = kFrame);
// A placed object with one collider, already in play.
platform::GameObject& placedCollider(platform::World& world, const std::string& name,
                                     platform::ShapeDesc shape, platform::Vec3 position, bool trigger);

} // namespace testing_support
