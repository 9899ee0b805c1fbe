// A contact sheet of every character model in its main poses: one row per
// model, one column per pose (idle, walking, then the states of its table),
// drawn in process and written to character-sheet.png in the working folder.
// The check is that each figure stands where the scene puts it, not its
// pixels. The drawing happens in a child process, so that the graphics
// driver's own leftovers at exit stay out of the leak check. Needs a display
// (CI runs it under xvfb-run); skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "PngReader.h"

#include "app/desktop/AnimationStateTable.h"
#include "platform/World.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/ModelLoader.h"
#include "platform/desktop/PngWriter.h"
#include "platform/desktop/Renderer.h"

namespace {

using namespace platform::desktop;
using platform::Vec2;
using platform::Vec3;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// Child and parent share these sizes: the sheet is drawn and written at them, and the parent
// rebuilds the projection from them to find each figure's pixels.
constexpr int kWidth = 1440;
constexpr int kHeight = 1800;
constexpr float kCell = 3.0f; // metres between figures
constexpr int kMaxColumns = 12;
// Each frame steps the world by 1/60 s, so the picture shows the scene after 1.5 s.
constexpr int kCaptureFrame = 90;
// In degrees, top to bottom. It goes into the scene's camera and into the test's own projection,
// and the pixel checks hold only while both use the same value.
constexpr float kFieldOfView = 40.0f;
const glm::vec4 kBackground{0.1f, 0.1f, 0.12f, 1.0f};

struct Pose {
    std::string label;
    Json parameters = Json::object();
    std::string trigger; // fired so that the capture falls 45% into the clip
    // Length of the triggered clip in seconds; at 0, which also stands for a clip the model lacks,
    // the trigger fires on the capture frame itself.
    float triggerClip = 0.0f;
    float speed = 1.0f;
    // Metres added to the figure's height in its cell, for states that depend on being off the
    // ground.
    float lift = 0.0f;
};

struct Cell {
    std::string name;
    Vec3 at{0.0f};
    int row = 0;
    int column = 0;
    Pose pose;
};

// Idle always comes first, then one moving pose if the table names a walk or run clip, then one
// pose for each new clip in table order. Rules that would go past kMaxColumns are dropped, so a
// row never outgrows the sheet.
std::vector<Pose> posesOf(const AnimationStateTable& table, const SkinnedModel& model) {
    std::vector<Pose> poses(1);
    poses[0].label = "idle";
    if (!table.locomotion.walk.empty() || !table.locomotion.run.empty()) {
        Pose moving;
        moving.label = "moving";
        for (const std::string& p : table.locomotion.speedParameters) {
            moving.parameters[p] = 1.0f;
        }
        poses.push_back(moving);
    }
    std::vector<std::string> clipsShown;
    for (const StateRule& rule : table.states) {
        if (static_cast<int>(poses.size()) >= kMaxColumns ||
            std::find(clipsShown.begin(), clipsShown.end(), rule.clip) != clipsShown.end()) {
            continue;
        }
        clipsShown.push_back(rule.clip);
        Pose pose;
        pose.label = rule.clip;
        switch (rule.when) {
        case StateRule::When::BoolOn:
            pose.parameters[rule.parameter] = true;
            break;
        case StateRule::When::FieldOn:
            // This continues the loop over the rules, not just the switch, so no pose is pushed
            // and no column is used up.
            continue; // a figure of the sheet has no behaviours to hold the field
        case StateRule::When::TriggerFired: {
            pose.trigger = rule.parameter;
            // Such a state needs a speed under its limit, so half the limit is used: a limit of
            // 1.0 plays at 0.5. The slower playback also makes drawSheet fire the trigger earlier.
            if (rule.startsSlowerThan > 0.0f) {
                pose.speed = rule.startsSlowerThan * 0.5f;
            }
            const int clip = model.clipIndex(rule.clip);
            pose.triggerClip = clip >= 0 ? model.clips[static_cast<std::size_t>(clip)].duration : 0.0f;
            break;
        }
        case StateRule::When::FasterThan:
            pose.speed = rule.threshold;
            for (const std::string& p : table.locomotion.speedParameters) {
                pose.parameters[p] = 1.0f;
            }
            break;
        case StateRule::When::HigherThan:
            // The extra 0.1 puts the figure clearly above the threshold rather than exactly on it.
            // The lift becomes part of Cell::at, so the pixel check looks for the figure at its
            // raised place.
            pose.lift = rule.threshold + 0.1f;
            break;
        }
        poses.push_back(pose);
    }
    return poses;
}

class CharacterSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. Skipping in SetUp keeps the test body, and so the fork,
        // from running.
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
        }
    }
};

// Runs the scene, firing each cell's trigger on time, and writes the last frame.
// Returns a process exit code; it runs in the child.
int drawSheet(const std::string& scenePath, const std::vector<Cell>& cells,
              const AnimationStateTables& tables, const std::string& output) {
    // The window is small and hidden because the sheet is drawn into the offscreen target. It is
    // declared before the renderer and the target so that it is destroyed after them.
    GlWindowOptions windowOptions;
    windowOptions.width = 64;
    windowOptions.height = 64;
    windowOptions.hidden = true;
    windowOptions.resizable = false;
    windowOptions.multisample = false;
    std::string error;
    const std::unique_ptr<GlWindow> window = GlWindow::open(windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 2;
    }
    platform::World world;
    world.loadSceneFileNow(scenePath);
    Renderer renderer;
    OffscreenTarget target(kWidth, kHeight);
    DrawOptions options;
    options.animationStates = &tables;
    for (int frame = 1; frame <= kCaptureFrame; ++frame) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Pose& pose = cells[i].pose;
            // Counts back from the capture frame by 45% of the clip's playing time. A 1 s clip at
            // speed 1 needs 27 frames and fires at frame 63; at speed 0.5 it needs 54 and fires at
            // 36.
            const int fireAt =
                kCaptureFrame - static_cast<int>(std::lround(0.45f * pose.triggerClip / pose.speed * 60.0f));
            // Clips too long to fit fire at frame 2, after the world has run one frame, and are
            // then caught earlier than 45%.
            if (!pose.trigger.empty() && frame == std::max(2, fireAt)) {
                world.find("Cell" + std::to_string(i))->animator()->setTrigger(pose.trigger);
            }
        }
        world.runFrame(1.0 / 60.0);
        target.bind();
        renderer.draw(world, Vec2(kWidth, kHeight), options);
    }
    writePng(output, kWidth, kHeight, target.readRgb());
    return 0;
}

// Builds a scene with one object per model and pose, has a forked child draw it to a PNG, then
// reads the PNG back and counts the pixels that differ from the background around each expected
// place.
TEST_F(CharacterSheet, EveryModelStandsInItsCellInEachOfItsMainPoses) {
    const std::string assets = FISTFALL_ASSETS_DIR;
    const AnimationStateTables& tables = fistfall::animationStates(assets);
    ASSERT_GE(tables.size(), 10u);

    // Rows top down; a model that flies goes first, so its raised pose has the sky above the sheet.
    std::vector<std::string> names;
    for (const auto& [name, table] : tables) {
        const bool flies = std::any_of(table.states.begin(), table.states.end(), [](const StateRule& r) {
            return r.when == StateRule::When::HigherThan;
        });
        names.insert(flies ? names.begin() : names.end(), name);
    }
    std::vector<Cell> cells;
    Json objects = Json::array();
    // The eye must stay the first object: its position is a placeholder, overwritten through
    // objects[0] once the number of rows is known.
    objects.push_back({{"name", "Eye"},
                       {"position", {0.0f, 0.0f, 0.0f}},
                       {"camera",
                        {{"fieldOfView", kFieldOfView},
                         {"near", 1.0f},
                         {"far", 300.0f},
                         {"background", {kBackground.x, kBackground.y, kBackground.z}}}}});
    for (std::size_t row = 0; row < names.size(); ++row) {
        const SkinnedModel model = loadModel(assets + "/models/" + names[row] + ".glb");
        const std::vector<Pose> poses = posesOf(tables.at(names[row]), model);
        for (std::size_t column = 0; column < poses.size(); ++column) {
            Cell cell;
            cell.row = static_cast<int>(row);
            cell.column = static_cast<int>(column);
            cell.pose = poses[column];
            cell.name = names[row] + " " + poses[column].label;
            // Columns are centred on x = 0, so column 0 stands at -16.5 and column 11 at 16.5;
            // each row is 3 m below the last.
            cell.at = Vec3((static_cast<float>(column) - 0.5f * (kMaxColumns - 1)) * kCell,
                           -static_cast<float>(row) * kCell + cell.pose.lift, 0.0f);
            // The number is the cell's index, taken before the push below; drawSheet finds the
            // figure by this name to fire its trigger.
            Json object{{"name", "Cell" + std::to_string(cells.size())},
                        {"position", {cell.at.x, cell.at.y, cell.at.z}},
                        {"rotation", {0.0f, 215.0f, 0.0f}},
                        {"look", {{"model", names[row]}, {"tint", {0.3f, 0.55f, 0.85f}}}},
                        {"animator", {{"speed", cell.pose.speed}, {"parameters", cell.pose.parameters}}}};
            objects.push_back(object);
            cells.push_back(cell);
        }
    }
    // The eye looks along +Z at the middle of the sheet.
    const float middleY = -0.5f * static_cast<float>(names.size() - 1) * kCell + 1.0f;
    // Half the height of the rows plus a 1.5 m margin. Ten rows give 16.5, and the eye then stands
    // about 45.3 m back to fit that into its half angle of 20 degrees.
    const float halfHeight = 0.5f * static_cast<float>(names.size()) * kCell + 1.5f;
    const float distance = halfHeight / std::tan(glm::radians(kFieldOfView * 0.5f));
    objects[0]["position"] = {0.0f, middleY, -distance};

    const fs::path scene =
        fs::temp_directory_path() / ("fistfall-sheet-" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the scene is fully on disk
    // before the child reads it.
    std::ofstream(scene) << Json{{"name", "Sheet"}, {"objects", objects}}.dump();
    const std::string output = (fs::current_path() / "character-sheet.png").string();
    // Without this, a sheet left by an earlier run could be read in place of a new one.
    fs::remove(output);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stays 3 if drawSheet throws; drawSheet itself returns 2 when no window opens and 0 on
        // success.
        int code = 3;
        try {
            code = drawSheet(scene.string(), cells, tables, output);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "drawing the sheet failed: %s\n", e.what());
        }
        // _exit does not flush stdio, so buffered messages would be lost without this.
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Comes after the wait, as the child reads the scene, and before the assertion, so a failed
    // drawing leaves no scene behind.
    fs::remove(scene);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sheet was not drawn";
    const png_test::Image image = png_test::readFile(output);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    // The sky behind the sheet shades by height, so each pixel row's own background is its
    // commonest colour (figures cover a small part of any row).
    std::vector<png_test::Image::Pixel> rowBackground(kHeight);
    // Colours are packed into one integer as a map key, and the leader is updated while counting,
    // so no second pass is needed.
    for (int y = 0; y < kHeight; ++y) {
        std::map<int, int> counts;
        int best = 0;
        for (int x = 0; x < kWidth; ++x) {
            const png_test::Image::Pixel p = image.at(x, y);
            const int key = (p.r << 16) | (p.g << 8) | p.b;
            if (++counts[key] > best) {
                best = counts[key];
                rowBackground[y] = p;
            }
        }
    }
    // A pixel belongs to a figure when at least one channel is more than 20 away from its row's
    // background; smaller differences are ignored.
    auto figure = [&](int x, int y) {
        const png_test::Image::Pixel p = image.at(x, y);
        const png_test::Image::Pixel b = rowBackground[y];
        return std::abs(p.r - b.r) > 20 || std::abs(p.g - b.g) > 20 || std::abs(p.b - b.b) > 20;
    };
    // Must match the Eye object's field of view and its near and far distances, or the boxes below
    // would miss the figures.
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(kFieldOfView), static_cast<float>(kWidth) / kHeight, 1.0f, 300.0f);
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), Vec3(0.0f, -middleY, distance));
    // Device units run from -1 to 1 with y up, while image rows count down, hence the flipped y.
    // The point the eye looks at lands on pixel (720, 900).
    auto toScreen = [&](Vec3 p) {
        const glm::vec4 clip = projection * view * glm::vec4(p, 1.0f);
        return Vec2((clip.x / clip.w * 0.5f + 0.5f) * kWidth, (0.5f - clip.y / clip.w * 0.5f) * kHeight);
    };
    // Searches a box one cell wide, from 0.3 m below the given point to 2.7 m above it. Only
    // pixels inside the image are read, but the returned area is that of the whole box. With no
    // hits the centre stays at zero.
    auto inspect = [&](Vec3 at, int& hits, Vec2& centre) {
        const Vec2 a = toScreen(at + Vec3(-0.5f * kCell, -0.3f, 0.0f));
        const Vec2 b = toScreen(at + Vec3(0.5f * kCell, kCell - 0.3f, 0.0f));
        hits = 0;
        centre = Vec2(0.0f);
        for (int y = std::max(0, static_cast<int>(b.y)); y < std::min(kHeight, static_cast<int>(a.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(kWidth, static_cast<int>(b.x));
                 ++x) {
                if (figure(x, y)) {
                    ++hits;
                    centre += Vec2(static_cast<float>(x), static_cast<float>(y));
                }
            }
        }
        if (hits > 0) {
            centre /= static_cast<float>(hits);
        }
        return std::fabs(b.x - a.x) * std::fabs(a.y - b.y);
    };
    for (const Cell& cell : cells) {
        int hits = 0;
        Vec2 centre;
        const float area = inspect(cell.at, hits, centre);
        // At ten rows a box is about 164 pixels square, so a figure needs some 268 pixels to count
        // as present.
        EXPECT_GT(static_cast<float>(hits), 0.01f * area) << cell.name << " is missing from its cell";
        const Vec2 foot = toScreen(cell.at);
        // Only the sideways offset is checked, with 0.3 of a cell allowed, since a figure's middle
        // lies well above its feet.
        const float cellPixels = toScreen(cell.at + Vec3(kCell, 0.0f, 0.0f)).x - foot.x;
        EXPECT_LT(std::fabs(centre.x - foot.x), 0.3f * cellPixels) << cell.name << " stands off its place";
    }
    // Where no figure stands, nothing is drawn: a row's spare cells past its last pose.
    int emptyChecked = 0;
    for (std::size_t row = 0; row < names.size(); ++row) {
        int used = 0;
        for (const Cell& cell : cells) {
            used += cell.row == static_cast<int>(row) ? 1 : 0;
        }
        // Poses fill a row from the left, so if any cell is spare the last column is, and that is
        // the one inspected.
        if (used < kMaxColumns) {
            int hits = 0;
            Vec2 centre;
            const Vec3 spare((static_cast<float>(kMaxColumns - 1) - 0.5f * (kMaxColumns - 1)) * kCell,
                             -static_cast<float>(row) * kCell, 0.0f);
            inspect(spare, hits, centre);
            EXPECT_EQ(hits, 0) << names[row] << " has something drawn in an empty cell";
            ++emptyChecked;
        }
    }
    // Fails if every row were full, as the emptiness check would then have tested nothing.
    EXPECT_GT(emptyChecked, 0);
}

} // namespace
#endif
