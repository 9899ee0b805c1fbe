/*
 * Gives each game test its own world, start values and data folder, then takes the folder away
 * again. A test calls freshStart before loading a scene, so that the scene starts from the
 * restored values.
 */
#include "SceneFixture.h"

#include <system_error>

#include "../platform/TestSupport.h"
#include "core/PreferenceStore.h"
#include "platform/Registry.h"

namespace testing_support {

SceneTest::SceneTest() : world_(std::make_unique<platform::World>()) {}

void SceneTest::freshStart(const std::string& folderName) {
    platform::StaticRegistry::instance().restoreStartValues();
    folder_ = freshFolder(folderName);
    fistfall::PreferenceStore::setDataFolder(folder_.string());
}

platform::World& SceneTest::newWorld() {
    // The old world is destroyed here, so references taken from it earlier, objects included, must
    // not be used afterwards.
    world_ = std::make_unique<platform::World>();
    return *world_;
}

void SceneTest::loadTestScene(const std::string& dataFile) {
    world_->loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/" + dataFile);
}

void SceneTest::loadTestScene(int buildIndex) {
    world_->loadSceneNow(buildIndex);
}

void SceneTest::loadAssetScene(const std::string& file) {
    world_->loadSceneFileNow(world_->assetsDir() + "/scenes/" + file);
}

void SceneTest::TearDown() {
    fistfall::PreferenceStore::setDataFolder("");
    if (!folder_.empty()) {
        // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

} // namespace testing_support
