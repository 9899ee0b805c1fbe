// Every level opens with its follow camera already framing the player: the
// camera is authored at its rest point, so the first drawn frame shows the
// player from the intended distance instead of gliding in from elsewhere.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "../support/SceneFixture.h"
#include "camera/CameraFollow.h"
#include "camera/CameraFollowBoss.h"
#include "platform/World.h"

namespace {

using platform::Vec3;

class CameraFirstFrame : public testing_support::SceneTest {};

struct Framing {
    const platform::GameObject* camera = nullptr;
    const platform::GameObject* target = nullptr;
    Vec3 offset{0.0f};
};

Framing framingOf(const platform::World& world) {
    for (const platform::GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy()) {
            continue;
        }
        if (const auto* follow = o->getBehaviour<fistfall::CameraFollow>()) {
            return {o, follow->target.get(), follow->offset};
        }
        if (const auto* boss = o->getBehaviour<fistfall::CameraFollowBoss>()) {
            return {o, boss->target.get(), boss->offset};
        }
    }
    return {};
}

TEST_F(CameraFirstFrame, EveryLevelOpensFramedOnThePlayer) {
    struct Case {
        std::string scene;
        int buildIndex; // -1: a scene file outside the build table
    };
    std::vector<Case> cases;
    std::ifstream file(std::string(FISTFALL_ASSETS_DIR) + "/scenes/build.json");
    const nlohmann::json scenes = nlohmann::json::parse(file).at("scenes");
    for (int index = 1; index < static_cast<int>(scenes.size()); ++index) {
        if (scenes[index].is_string()) {
            cases.push_back({scenes[index].get<std::string>(), index});
        }
    }
    for (const char* extra : {"training.json", "workshop.json", "roster.json"}) {
        cases.push_back({extra, -1});
    }
    ASSERT_GE(cases.size(), 6u);
    for (const Case& c : cases) {
        freshStart("camera-first-frame");
        newWorld();
        if (c.buildIndex >= 0) {
            loadTestScene(c.buildIndex);
        } else {
            loadAssetScene(c.scene);
        }
        platform::World& world = currentWorld();
        world.runFrame(1.0 / 60.0); // the first frame drawn is drawn after this one has run
        const Framing framing = framingOf(world);
        ASSERT_NE(framing.camera, nullptr) << c.scene;
        ASSERT_NE(framing.target, nullptr) << c.scene;
        const Vec3 camera = framing.camera->transform().position();
        const Vec3 rest = framing.target->transform().position() - framing.offset;
        EXPECT_LT(glm::length(camera - rest), 0.1f)
            << c.scene << ": the camera starts " << glm::length(camera - rest)
            << " m from where it frames the player";
        EXPECT_GT(glm::length(camera - framing.target->transform().position()), 3.0f)
            << c.scene << ": not inside the player";
    }
}

} // namespace
