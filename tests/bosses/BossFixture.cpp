/*
 * Helpers for the boss tests that build a world from an arena, place tagged trigger volumes, clone
 * templates and look objects up. The lookups and placements act on the current world, so one has
 * to be created first.
 */
#include "BossFixture.h"

namespace boss_testing {

void BossTest::start(const std::string& arena) {
    freshStart("bosses");
    newWorld();
    loadTestScene(arena);
}

platform::GameObject& BossTest::volume(const std::string& tag, platform::Vec3 position, platform::Vec3 size) {
    platform::ShapeDesc box;
    box.size = size;
    // Named after the tag with "Volume" added, so a volume tagged Player is called PlayerVolume
    // and differs from the arena's own Player.
    platform::GameObject& made =
        testing_support::placedCollider(world(), tag + "Volume", box, position, true);
    made.setTag(tag);
    return made;
}

platform::GameObject* BossTest::clone(const std::string& templateName, platform::Vec3 position,
                                      const platform::Quat& rotation) {
    return world().instantiate(world().templateNamed(templateName), position, rotation);
}

int BossTest::countNamed(const std::string& name) const {
    int count = 0;
    for (const platform::GameObject* o : world().allObjects()) {
        count += o->name() == name ? 1 : 0;
    }
    return count;
}

platform::GameObject& BossTest::object(const std::string& path) const {
    platform::GameObject* found = world().findPath(path);
    // Throwing ends the test with the missing path in its message, and lets callers use the
    // reference unchecked.
    if (!found) {
        throw std::runtime_error("no object " + path);
    }
    return *found;
}

enemy_testing::HitLog& BossTest::playerHits() const {
    return *object("Player").getBehaviour<enemy_testing::HitLog>();
}

} // namespace boss_testing
