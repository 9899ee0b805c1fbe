/*
 * Registers the two probe behaviours and prepares the player scene for each test. SetUp resets
 * state through freshStart before loading, and loadScene then refreshes the cached pointers and
 * lets the player settle. The stick helpers send pointer events to the world, which the tests
 * follow with frames.
 */
#include "PlayerFixture.h"

#include "platform/Registry.h"
#include "player/Joystick.h"

namespace player_testing {

namespace {
const platform::BehaviourType<TickProbe> probeType{"TestTickProbe",
                                                   {platform::field("body", &TickProbe::body)}};
const platform::BehaviourType<TriggerCounter> counterType{"TestTriggerCounter", {}};
} // namespace

void PlayerTest::SetUp() {
    freshStart("player");
    loadScene();
}

void PlayerTest::loadScene() {
    loadTestScene("player/player.json");
    player = world.findPath("Player");
    ASSERT_NE(player, nullptr);
    pc = player->getBehaviour<fistfall::PlayerController>();
    ASSERT_NE(pc, nullptr);
    // Creation steps, then the capsule settles on the floor.
    frames(3);
    const platform::Vec3 rest =
        world.findPath("Canvas/Joystick")->getBehaviour<fistfall::Joystick>()->m_StartPos;
    stickRest = {rest.x, rest.y};
}

void PlayerTest::holdStick(platform::Vec2 offset) {
    // Press, drag and release share pointer id 1, so releaseStick ends the touch begun here.
    world.pointerDown(1, stickRest);
    world.pointerDrag(1, stickRest + offset);
}

void PlayerTest::releaseStick() {
    world.pointerUp(1, stickRest);
}

platform::Vec3 PlayerTest::lastPush() const {
    const auto* before = world.findPath("ProbeBefore")->getBehaviour<TickProbe>();
    const auto* after = world.findPath("ProbeAfter")->getBehaviour<TickProbe>();
    // Subtracting the earlier probe's reading leaves out whatever changed the velocity before the
    // player's tick, such as the previous step.
    return after->velocity - before->velocity;
}

int PlayerTest::countTagged(const std::string& tag) const {
    int count = 0;
    for (const platform::GameObject* o : world.allObjects()) {
        count += o->activeInHierarchy() && o->compareTag(tag) ? 1 : 0;
    }
    return count;
}

} // namespace player_testing
