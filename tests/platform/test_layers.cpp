// The folders of src/ stand in layers: a folder includes only itself and the
// folders of lower layers, so no two folders include each other, even through a
// third. The engine, at the bottom, also names none of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; folders of one layer do not include each other. A folder's own
// subfolders (platform/desktop, app/web) belong to it.
const std::vector<std::set<std::string>> kLayers{
    {"platform"}, {"core"}, {"menus", "world", "player"}, {"enemies"}, {"story"}, {"bosses", "companion"},
    {"camera"},   {"app"},
};

struct Include {
    std::string from; // the including folder
    std::string header;
    std::string where; // file:line: text
};

std::vector<Include> everyInclude(const fs::path& src, int& files) {
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        ++files;
        const std::string folder = fs::relative(entry.path(), src).begin()->string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (std::regex_search(line, match, include)) {
                out.push_back({folder, match[1].str(),
                               entry.path().string() + ":" + std::to_string(number) + ": " + line});
            }
        }
    }
    return out;
}

int layerOf(const std::string& folder) {
    for (std::size_t i = 0; i < kLayers.size(); ++i) {
        if (kLayers[i].count(folder) != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(Layers, EveryIncludeOfSrcGoesToItsOwnFolderOrALowerLayer) {
    const fs::path src(FISTFALL_SOURCE_DIR);
    ASSERT_TRUE(fs::is_directory(src)) << src;
    for (const auto& entry : fs::directory_iterator(src)) {
        if (entry.is_directory()) {
            EXPECT_GE(layerOf(entry.path().filename().string()), 0)
                << entry.path() << ": a new folder needs its place in the layers";
        }
    }
    int files = 0;
    for (const Include& include : everyInclude(src, files)) {
        const auto slash = include.header.find('/');
        if (slash == std::string::npos) {
            continue; // beside the including file: its own folder
        }
        const std::string to = include.header.substr(0, slash);
        if (to == include.from) {
            continue;
        }
        const int fromLayer = layerOf(include.from);
        const int toLayer = layerOf(to);
        EXPECT_GE(toLayer, 0) << include.where << ": no such folder";
        EXPECT_LT(toLayer, fromLayer) << include.where << ": " << include.from << " may not include " << to;
    }
    EXPECT_GT(files, 200);
}

TEST(Layers, TheEngineNamesNoneOfTheGame) {
    const fs::path engine = fs::path(FISTFALL_SOURCE_DIR) / "platform";
    ASSERT_TRUE(fs::is_directory(engine)) << engine;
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
            EXPECT_FALSE(std::regex_search(line, gameName))
                << entry.path().string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 20);
}

} // namespace
