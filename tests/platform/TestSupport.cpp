/*
 * Gives tests temporary folders and files, runs a world for a number of frames and places single
 * colliders.
 */
#include "TestSupport.h"

#include <fstream>
#include <unistd.h>

namespace testing_support {

std::filesystem::path freshFolder(const std::string& name) {
    // The process number keeps test programs running at the same time out of each other's folders.
    const auto path =
        std::filesystem::temp_directory_path() / ("fistfall-test-" + std::to_string(::getpid()) + "-" + name);
    // Deletes what an earlier call with the same name left, so earlier paths under that name
    // become invalid.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::string writeTempFile(const std::string& name, const std::string& text) {
    const auto path = freshFolder(name) / name;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

void runFrames(platform::World& world, int frames, double frameTime) {
    for (int i = 0; i < frames; ++i) {
        world.runFrame(frameTime);
    }
}

platform::GameObject& placedCollider(platform::World& world, const std::string& name,
                                     platform::ShapeDesc shape, platform::Vec3 position, bool trigger) {
    platform::GameObject& object = world.createObject(name);
    object.transform().setPosition(position);
    object.addCollider(shape, trigger);
    world.addToScene(object);
    return object;
}

} // namespace testing_support
