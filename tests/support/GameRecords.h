#pragma once
// What a played run leaves behind, read the same way by every end-to-end test.
#include <filesystem>
#include <string>

#include "platform/World.h"

namespace testing_support {

// The enemies lying dead in the world whose deaths count toward "killcount".
int countedDeadEnemies(const platform::World& world);

// A file's whole text; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);

} // namespace testing_support
