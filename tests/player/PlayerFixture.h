#pragma once
// A small training ground for the player's behaviours: a floor, a pad, a car,
// an enemy and a destroyer far apart, and probes that read the player's
// velocity just before and just after its physics tick.
#include <gtest/gtest.h>

#include <string>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "platform/World.h"
#include "player/PlayerController.h"

namespace player_testing {

// One frame is exactly one physics step, so "per tick" and "per frame" agree.
inline constexpr double kStep = 0.02;

// Records the body's velocity at its own physics tick.
class TickProbe : public platform::Behaviour {
  public:
    platform::Ref<platform::RigidBody> body;
    platform::Vec3 velocity{0.0f};
    void onPhysicsTick() override { velocity = body->velocity(); }
};

// Counts trigger volumes that enter this object's collider.
class TriggerCounter : public platform::Behaviour {
  public:
    int enters = 0;
    void onTriggerEnter(const platform::Collision&) override { ++enters; }
};

class PlayerTest : public testing_support::SceneTest {
  public:
    void SetUp() override;
    void loadScene();
    void frames(int count) { testing_support::runFrames(world, count, kStep); }
    // Finger on the stick, pushed by `offset` pixels; takes effect next frame.
    void holdStick(platform::Vec2 offset);
    void releaseStick();
    // What the player's own physics tick added to the velocity in the last step.
    platform::Vec3 lastPush() const;
    platform::Animator& animator() const { return *player->animator(); }
    int fired(const std::string& trigger) const { return animator().triggerCount(trigger); }
    int countTagged(const std::string& tag) const;

    platform::World& world = currentWorld();
    platform::GameObject* player = nullptr;
    fistfall::PlayerController* pc = nullptr;
    platform::Vec2 stickRest{0.0f};
};

} // namespace player_testing
