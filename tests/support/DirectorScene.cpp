/*
 * Drives a level scene from a test by running frames, feeding deaths to the kill tally and
 * pressing the interaction button through a UI binding. Each step acts on the fixture's current
 * world, so a scene must be loaded first.
 */
#include "DirectorScene.h"

#include "../platform/TestSupport.h"
#include "core/PreferenceStore.h"
#include "platform/World.h"

namespace testing_support {

void DirectorScene::TearDown() {
    fistfall::PreferenceStore::reset();
    SceneTest::TearDown();
}

void DirectorScene::frames(int count) {
    runFrames(currentWorld(), count);
}

platform::GameObject& DirectorScene::at(const std::string& path) const {
    platform::GameObject* object = currentWorld().findPath(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
}

void DirectorScene::kills(int count, fistfall::KillKind kind) {
    for (int i = 0; i < count; ++i) {
        fistfall::countKill(kind);
    }
}

// A failed ASSERT only leaves this helper, so the calling test records the failure and runs on.
void DirectorScene::interact() {
    platform::UiBinding press;
    press.target = platform::ObjectRef(currentWorld().findPath("GameControl"));
    press.behaviour = "GameControl";
    press.operation = "Interact";
    ASSERT_TRUE(currentWorld().invoke(press));
}

} // namespace testing_support
