#pragma once
// The start every game test needs, as a new process would make it: every
// class-wide value at its start value, the save store on a fresh, empty data
// folder, and a world of the test's own with one scene loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/World.h"

namespace testing_support {

class SceneTest : public ::testing::Test {
  public:
    SceneTest();

    // Class-wide values back at their start values; the save store forgets its
    // table and keeps its file in a fresh, empty folder named after `folderName`.
    void freshStart(const std::string& folderName);
    // Replaces the world with a new one, so nothing of an earlier case carries over.
    platform::World& newWorld();
    // Loads a scene into the current world: a file under the tests' data folder,
    // or a scene of the build by its index.
    void loadTestScene(const std::string& dataFile);
    void loadTestScene(int buildIndex);
    // Loads a scene file under assets/scenes that the build table does not list.
    void loadAssetScene(const std::string& file);

    platform::World& currentWorld() const { return *world_; }
    const std::filesystem::path& dataFolder() const { return folder_; }

  protected:
    // The store lets go of the folder, which is removed.
    void TearDown() override;

  private:
    std::unique_ptr<platform::World> world_;
    std::filesystem::path folder_;
};

} // namespace testing_support
