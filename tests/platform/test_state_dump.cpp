// What the state dump says of an animator: its parameters, when each trigger
// last fired, and its playback speed (which the bosses drive).
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/StateDump.h"
#include "platform/World.h"

namespace {

using namespace platform;

TEST(StateDump, AnimatorShowsItsSpeedAndTheFrameOfEachTriggersLastFiring) {
    const std::string path = testing_support::writeTempFile("animated.json", R"({"objects": [
        {"name": "Boss", "animator": {"speed": 0.25, "parameters": {"IsFlying": false}}}]})");
    World world;
    world.loadSceneFileNow(path);
    Animator& animator = *world.find("Boss")->animator();
    EXPECT_EQ(dumpObject(*world.find("Boss"))["animatorSpeed"], 0.25);

    testing_support::runFrames(world, 3);
    animator.setTrigger("Attack");
    animator.resetTrigger("Skill"); // known, never fired
    testing_support::runFrames(world, 4);
    animator.setTrigger("Attack");
    animator.speed = 0.6f;
    const Json dump = dumpWorld(world, {"Boss"})["objects"]["Boss"];
    EXPECT_EQ(dump["animatorSpeed"], 0.6);
    EXPECT_EQ(dump["animator"]["Attack"], (Json{{"fired", 2}, {"frame", 7}}));
    EXPECT_EQ(dump["animator"]["Skill"], (Json{{"fired", 0}}));
    EXPECT_EQ(dump["animator"]["IsFlying"], false);

    // A clone plays at its original's speed.
    GameObject* copy = world.instantiate(*world.find("Boss"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dumpObject(*copy)["animatorSpeed"], 0.6);
}

// The animator remembers which text found a parameter last; the same text object
// holding another name, or a clone's own list, must still go by the name.
TEST(StateDump, AnimatorParametersGoByNameWhateverTextObjectNamesThem) {
    const std::string path = testing_support::writeTempFile("named.json", R"({"objects": [
        {"name": "Body", "animator": {"parameters": {"IsRunning": false}}}]})");
    World world;
    world.loadSceneFileNow(path);
    Animator& animator = *world.find("Body")->animator();
    std::string name = "IsRunning";
    animator.setBool(name, true);
    name = "IsJumping"; // the same object, another name
    animator.setBool(name, false);
    animator.setFloat(std::string("IsRunning") + "", 1.0f); // a new object, a known name
    GameObject* copy = world.instantiate(*world.find("Body"));
    ASSERT_NE(copy, nullptr);
    copy->animator()->setBool(name, true);
    const Json dump = dumpWorld(world, {"Body"})["objects"]["Body"]["animator"];
    EXPECT_EQ(dump.size(), 2u);
    EXPECT_TRUE(animator.getBool("IsRunning"));
    EXPECT_FALSE(animator.getBool("IsJumping"));
    EXPECT_TRUE(copy->animator()->getBool("IsJumping"));
    EXPECT_TRUE(copy->animator()->getBool("IsRunning"));
    EXPECT_EQ(copy->animator()->parameters().size(), 2u);
}

} // namespace
