/*
 * Loads the status scene and caches the behaviours under test, then offers ways to strike or move
 * the player. A test may call load again, which replaces each cached pointer. Hits go through real
 * trigger volumes and a physics step, not through direct calls to the player's behaviours.
 */
#include "StatusFixture.h"

#include "platform/Registry.h"
#include "player/ObjectHandler.h"
#include "player/PlayerFallingRespawn.h"
#include "player/PlayerStatus.h"
#include "player/ThrowingObject.h"

namespace player_testing {

namespace {
const platform::BehaviourType<HealthProbe> probeType{"TestHealthProbe", {}};
} // namespace

void HealthProbe::onFrameTick() {
    // Health is class-wide, so the probe needs no reference to the player.
    seen.push_back(fistfall::PlayerStatus::health);
}

void StatusTest::SetUp() {
    freshStart("status");
    load();
}

void StatusTest::load() {
    loadTestScene("player/status.json");
    player = world.findPath("Player");
    ASSERT_NE(player, nullptr);
    respawn = world.findPath("Player/FallDetector")->getBehaviour<fistfall::PlayerFallingRespawn>();
    thrower = player->getBehaviour<fistfall::ThrowingObject>();
    handler = player->getBehaviour<fistfall::ObjectHandler>();
    probe = world.findPath("HealthProbe")->getBehaviour<HealthProbe>();
    ASSERT_TRUE(respawn && thrower && handler && probe);
    frames(3); // creation steps; the capsule settles on the floor
}

platform::GameObject& StatusTest::at(const std::string& path) const {
    platform::GameObject* object = world.findPath(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
}

platform::GameObject& StatusTest::volumeOnPlayer(const std::string& tag, float yaw) {
    platform::GameObject& volume = world.createObject("Hit " + tag);
    volume.setTag(tag);
    // The transform's origin is at the feet, so the box is raised 0.9 m to the chest.
    volume.transform().setPosition(player->transform().position() + platform::Vec3(0.0f, 0.9f, 0.0f));
    volume.transform().setRotation(platform::quatFromYaw(yaw));
    platform::ShapeDesc box;
    box.size = platform::Vec3(0.6f);
    volume.addCollider(box, true);
    // The volume joins the scene only once its tag, pose and collider are set.
    world.addToScene(volume);
    return volume;
}

void StatusTest::hit(const std::string& tag, float yaw) {
    platform::GameObject& volume = volumeOnPlayer(tag, yaw);
    frames(1);
    // Removing the volume lets the next hit enter afresh instead of overlapping this one.
    world.destroy(&volume);
}

void StatusTest::teleport(platform::Vec3 position) {
    player->transform().setPosition(position);
    frames(1);
}

} // namespace player_testing
