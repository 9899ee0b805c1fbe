// The example in docs/scene-format.md must stay a scene that loads and runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "platform/World.h"

namespace {

// The example is cut from the document at run time, written to a temporary file and loaded like
// any scene, so an edit to the document is tested without a copy to keep in step.
TEST(SceneFormatDoc, TheExampleSceneLoadsAndRuns) {
    std::ifstream in(std::string(FISTFALL_ASSETS_DIR) + "/../docs/scene-format.md");
    ASSERT_TRUE(in) << "docs/scene-format.md";
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::size_t section = doc.find("## A scene");
    ASSERT_NE(section, std::string::npos);
    // Searching from the heading skips any JSON block that stands earlier in the document.
    const std::size_t open = doc.find("```json\n", section);
    ASSERT_NE(open, std::string::npos);
    // The opening fence is 8 characters long: three backticks, "json" and the newline.
    const std::size_t start = open + 8;
    const std::size_t end = doc.find("```", start);
    const std::string path = testing_support::writeTempFile("example.json", doc.substr(start, end - start));
    platform::World world;
    world.loadSceneFileNow(path);
    testing_support::runFrames(world, 30);
    EXPECT_NE(world.find("Enemy1"), nullptr);
    EXPECT_NE(world.findPath("Canvas/UseButton"), nullptr);
}

} // namespace
