// The engine knows nothing of the game: nothing under src/platform (the window
// front end included) includes a header from outside it or names the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Layers, TheEngineIncludesOnlyItselfAndNamesNoneOfTheGame) {
    const fs::path engine = fs::path(FISTFALL_SOURCE_DIR) / "platform";
    ASSERT_TRUE(fs::is_directory(engine)) << engine;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    // The game's namespace and its shared names (tags, animator parameters, inputs).
    const std::regex gameName(R"(\bfistfall::|\b(tags|params|inputs|names)::)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(engine)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where = entry.path().string() + ":" + std::to_string(number) + ": " + line;
            std::smatch match;
            if (std::regex_search(line, match, include)) {
                EXPECT_EQ(match[1].str().rfind("platform/", 0), 0u) << where;
            }
            EXPECT_FALSE(std::regex_search(line, gameName)) << where;
        }
    }
    EXPECT_GT(files, 20);
}

} // namespace
