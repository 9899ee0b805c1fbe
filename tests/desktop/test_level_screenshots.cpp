// The openings of levels 3 and 5 at 1280x720, drawn by the built game: level 3
// opens on its conversation with only the fists' buttons, level 5 opens on the
// fight with the guns' buttons and no conversation yet. Needs a display (CI runs
// it under xvfb-run); skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "PngReader.h"

namespace {

namespace fs = std::filesystem;

struct Rect {
    int x0, y0, x1, y1; // window pixels, y down, inclusive-exclusive
};

// Where the widgets stand at the 1280x720 reference size.
constexpr Rect kDialogueBox{360, 120, 920, 240};
constexpr Rect kSpeaker{375, 122, 480, 155}; // "You"
constexpr Rect kPunchButton{1105, 550, 1245, 690};
constexpr Rect kFireButton{1135, 435, 1235, 525};
constexpr Rect kStickBase{65, 505, 235, 675};

// The share of sampled pixels in a rectangle that pass a test.
template <class Test> double share(const png_test::Image& image, Rect in, Test test) {
    int hits = 0;
    int all = 0;
    for (int y = in.y0; y < in.y1; y += 2) {
        for (int x = in.x0; x < in.x1; x += 2) {
            hits += test(image.at(x, y)) ? 1 : 0;
            ++all;
        }
    }
    return static_cast<double>(hits) / all;
}

bool dark(png_test::Image::Pixel p) {
    return (p.r + p.g + p.b) / 3 < 45;
}
bool speakerGold(png_test::Image::Pixel p) {
    return p.r > 200 && p.g > 150 && p.b < 140;
}
bool punchRed(png_test::Image::Pixel p) {
    return p.r > 170 && p.g < 110 && p.b < 100;
}
bool fireOrange(png_test::Image::Pixel p) {
    return p.r > 180 && p.g > 110 && p.g < 170 && p.b < 80;
}
bool pale(png_test::Image::Pixel p) {
    return std::min({p.r, p.g, p.b}) > 130;
}

class LevelOpening : public ::testing::Test {
  protected:
    fs::path folder;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
        }
        folder = fs::temp_directory_path() / ("fistfall-level-shot-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }
    png_test::Image shoot(const std::string& scene, int frames) {
        const std::string file = (folder / "opening.png").string();
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(FISTFALL_BINARY) +
                                    " --screenshot " + file + " --scene " + std::string(FISTFALL_ASSETS_DIR) +
                                    "/scenes/" + scene + " --frames " + std::to_string(frames) +
                                    " --size 1280x720 --data-dir " + (folder / "data").string() + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        std::array<char, 512> buffer{};
        while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) {
            output += buffer.data();
        }
        EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << output;
        return png_test::readFile(file);
    }
};

TEST_F(LevelOpening, LevelThreeOpensOnItsConversationWithTheFistsAlone) {
    // 1.5 s in: the freeze's conversation has slid in and is being typed.
    const png_test::Image image = shoot("level3.json", 90);
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    EXPECT_GT(share(image, kDialogueBox, dark), 0.6) << "the dialogue box's panel";
    EXPECT_GT(share(image, kSpeaker, speakerGold), 0.03) << "the speaker's name";
    EXPECT_GT(share(image, kPunchButton, punchRed), 0.8);
    EXPECT_GT(share(image, kStickBase, pale), 0.5) << "the stick";
    EXPECT_LT(share(image, kFireButton, fireOrange), 0.05) << "no gun in level 3";
}

TEST_F(LevelOpening, LevelFiveOpensOnTheFightWithTheGunsAndNoConversation) {
    const png_test::Image image = shoot("level5.json", 90);
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    EXPECT_LT(share(image, kDialogueBox, dark), 0.1) << "no conversation before the third kill";
    EXPECT_GT(share(image, kPunchButton, punchRed), 0.8);
    EXPECT_GT(share(image, kFireButton, fireOrange), 0.8);
    EXPECT_GT(share(image, kStickBase, pale), 0.5) << "the stick";
}

} // namespace
#endif
