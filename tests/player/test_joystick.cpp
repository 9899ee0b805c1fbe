// The on-screen stick, driven by pointer events as a finger would drive it.
#include <gtest/gtest.h>

#include "../platform/TestSupport.h"
#include "player/Joystick.h"

using namespace platform;
using fistfall::AxisOption;
using fistfall::Joystick;

namespace {

// Each test starts from the demo scene with one frame already run. Events sent through the World
// are judged by what the next runFrame leaves in the knob's position, the input axes and the
// static Joystick::isWalking.
class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Statics such as Joystick::isWalking outlive a World, so they are put back before the
        // scene loads. Otherwise a test that ends with walking set would leak into the next one.
        StaticRegistry::instance().restoreStartValues();
        world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
        knob = world.findPath("Canvas/Joystick");
        ASSERT_NE(knob, nullptr);
        stick = knob->getBehaviour<Joystick>();
        world.runFrame(testing_support::kFrame);
        rest = Vec2(stick->m_StartPos.x, stick->m_StartPos.y);
    }
    // Presses at the rest point and drags by the offset in the same frame. Finger 1 stays down
    // afterwards, so a caller that wants the knob back at rest must lift it.
    void dragBy(Vec2 offset) {
        world.pointerDown(1, rest);
        world.pointerDrag(1, rest + offset);
        world.runFrame(testing_support::kFrame);
    }
    Vec2 knobOffset() const {
        const Vec3 p = knob->transform().position();
        return Vec2(p.x, p.y) - rest;
    }

    World world;
    GameObject* knob = nullptr;
    Joystick* stick = nullptr;
    Vec2 rest{0.0f};
};

TEST_F(JoystickTest, DragsGiveAxesWithinTheRadius) {
    struct Case {
        Vec2 drag;
        Vec2 knob;
        float horizontal;
        float vertical;
    };
    // The radius is 50. (120, 0) is cut to (50, 0) and gives 50/50 = 1. (30, 40) has length 50, so
    // it stays and gives 30/50 and 40/50. (300, 400) has length 500 and is scaled by 0.1.
    const std::vector<Case> cases{
        {{120, 0}, {50, 0}, 1.0f, 0.0f},  // beyond the radius: clamped to it
        {{30, 40}, {30, 40}, 0.6f, 0.8f}, // exactly (0.6, 0.8)
        {{-30, -40}, {-30, -40}, -0.6f, -0.8f}, {{0.7f, 0}, {0, 0}, 0.0f, 0.0f}, // truncated to a whole pixel
        {{300, 400}, {30, 40}, 0.6f, 0.8f}, // direction kept when clamped
    };
    for (const Case& c : cases) {
        dragBy(c.drag);
        EXPECT_EQ(knobOffset(), c.knob) << c.drag.x << "," << c.drag.y;
        EXPECT_FLOAT_EQ(world.input().axis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(world.input().axis("Vertical"), c.vertical);
        EXPECT_TRUE(Joystick::isWalking) << "every drag sets walking, even one truncated to nothing";
        world.pointerUp(1, rest + c.drag);
        world.runFrame(testing_support::kFrame);
    }
}

TEST_F(JoystickTest, LiftingAnywhereReturnsToRestAndPressingAloneDoesNothing) {
    dragBy({30, 40});
    world.pointerUp(1, {900, 600});
    world.runFrame(testing_support::kFrame);
    EXPECT_EQ(knobOffset(), Vec2(0, 0));
    EXPECT_EQ(world.input().axis("Horizontal"), 0.0f);
    EXPECT_EQ(world.input().axis("Vertical"), 0.0f);
    EXPECT_FALSE(Joystick::isWalking);

    world.pointerDown(2, rest);
    world.runFrame(testing_support::kFrame);
    EXPECT_FALSE(Joystick::isWalking);
    EXPECT_EQ(world.input().axis("Horizontal"), 0.0f);
}

// Of the drag (30, 40) only x counts: the axis is 30/50 = 0.6, and the knob goes from (640, 360)
// to (670, 360).
TEST_F(JoystickTest, OnlyHorizontalMovesSidewaysAndNeverRegistersVertical) {
    const std::string path = testing_support::writeTempFile("stick.json", R"({"objects": [
        {"name": "Canvas", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]}, "children": [
          {"name": "Knob", "position": [0, 0, 0], "ui": {"type": "image", "size": [80, 80]},
           "behaviours": [{"type": "Joystick", "fields": {"axesToUse": 1, "verticalAxisName": "Up"}}]}]}]})");
    World local;
    local.loadSceneFileNow(path);
    local.runFrame(testing_support::kFrame);
    local.pointerDown(1, {640, 360});
    local.pointerDrag(1, {670, 400});
    local.runFrame(testing_support::kFrame);
    EXPECT_FLOAT_EQ(local.input().axis("Horizontal"), 0.6f);
    EXPECT_FALSE(local.input().hasAxis("Up"));
    const Vec3 p = local.findPath("Canvas/Knob")->transform().position();
    EXPECT_EQ(Vec2(p.x, p.y), Vec2(670, 360));
}

TEST_F(JoystickTest, DisablingRemovesTheAxesAndKeepsWalking) {
    dragBy({30, 0});
    // The finger is still down, so the axis is in use when it is removed. Reading a removed axis
    // gives 0.
    stick->setEnabled(false);
    EXPECT_FALSE(world.input().hasAxis("Horizontal"));
    EXPECT_EQ(world.input().axis("Horizontal"), 0.0f);
    EXPECT_TRUE(Joystick::isWalking);
}

} // namespace

namespace {

TEST(JoystickFirstFrame, ADragInTheVeryFirstFrameFindsTheStickSetUp) {
    StaticRegistry::instance().restoreStartValues();
    World world;
    world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
    // No frame has run yet, so the rest point comes from the transform and not from m_StartPos.
    const Vec3 rest = world.findPath("Canvas/Joystick")->transform().position();
    world.pointerDown(1, {rest.x, rest.y});
    world.pointerDrag(1, {rest.x + 50, rest.y});
    world.runFrame(testing_support::kFrame);
    EXPECT_FLOAT_EQ(world.input().axis("Horizontal"), 1.0f);
}

} // namespace
