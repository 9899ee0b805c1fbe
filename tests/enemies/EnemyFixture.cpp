/*
 * Builds the arena in which the enemy tests run and answers questions about it. SetUp replaces the
 * world and looks up the player and enemy again, so pointers and tuning from before a call no
 * longer apply. The other methods place objects in that world, and mostSeen steps it frame by
 * frame while countNamed takes the census.
 */
#include "EnemyFixture.h"

#include <algorithm>

#include "platform/Registry.h"

namespace enemy_testing {

namespace {
const platform::BehaviourType<HitLog> hitLogType{"EnemyTestHitLog", {}};
} // namespace

int HitLog::count(const std::string& tag) const {
    return static_cast<int>(std::count(entered.begin(), entered.end(), tag));
}

void EnemyTest::SetUp() {
    freshStart("enemies");
    newWorld();
    loadTestScene("enemies/arena.json");
    player = world().findPath("Player");
    enemyObject = world().findPath("Enemy");
    // A failed ASSERT leaves SetUp alone; a test that calls SetUp itself carries on.
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemyObject, nullptr);
    enemy = enemyObject->getBehaviour<fistfall::EnemyBasic>();
    ASSERT_NE(enemy, nullptr);
}

platform::GameObject& EnemyTest::volume(const std::string& tag, platform::Vec3 position,
                                        platform::Vec3 size) {
    platform::ShapeDesc box;
    box.size = size;
    platform::GameObject& object =
        testing_support::placedCollider(world(), tag + "Volume", box, position, true);
    object.setTag(tag);
    return object;
}

platform::GameObject* EnemyTest::clone(const std::string& templateName, platform::Vec3 position,
                                       const platform::Quat& rotation) {
    return world().instantiate(world().templateNamed(templateName), position, rotation);
}

int EnemyTest::countNamed(const std::string& name) const {
    int count = 0;
    for (const platform::GameObject* o : world().allObjects()) {
        count += o->name() == name ? 1 : 0;
    }
    return count;
}

int EnemyTest::mostSeen(const std::string& name, int frameCount) {
    int most = 0;
    for (int f = 0; f < frameCount; ++f) {
        frames(1);
        // An object that comes and goes within one frame is missed.
        most = std::max(most, countNamed(name));
    }
    return most;
}

} // namespace enemy_testing
