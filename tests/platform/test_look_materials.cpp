// A look names the kind of surface it is made of; the scene check refuses a
// kind the engine does not know, and every shipped scene uses known ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "platform/LookMaterial.h"
#include "platform/SceneLoader.h"
#include "platform/World.h"

namespace {

using platform::LookMaterial;

// Each kind goes through a real scene load twice: "Bare" leaves its colour out and must take the
// kind's own, while "Painted" gives one and must keep it. The empty case proves that the key is
// optional and means plain.
TEST(LookMaterials, EachNamedKindLoadsAndALookWithoutColourTakesTheKinds) {
    struct Case {
        std::string material; // empty: the key left out
        LookMaterial expected;
    };
    const std::vector<Case> cases{{"", LookMaterial::Plain},        {"plain", LookMaterial::Plain},
                                  {"ground", LookMaterial::Ground}, {"wall", LookMaterial::Wall},
                                  {"water", LookMaterial::Water},   {"void", LookMaterial::Void}};
    for (const Case& c : cases) {
        // The fragment carries its own leading comma, so the JSON stays valid with or without it:
        // "wall" adds a material pair after the shape or colour, and an empty name adds nothing.
        const std::string key = c.material.empty() ? "" : R"(, "material": ")" + c.material + "\"";
        const std::string path = testing_support::writeTempFile(
            "material.json",
            R"({"objects": [{"name": "Bare", "look": {"shape": "box")" + key +
                R"(}}, {"name": "Painted", "look": {"shape": "plane", "color": [0.1, 0.2, 0.3])" + key +
                "}}]}");
        platform::World world;
        world.loadSceneFileNow(path);
        const platform::Look* bare = world.find("Bare")->look();
        const platform::Look* painted = world.find("Painted")->look();
        EXPECT_EQ(bare->material, c.expected) << c.material;
        EXPECT_EQ(bare->color, platform::lookMaterialInfo(c.expected).colour) << c.material;
        EXPECT_EQ(painted->material, c.expected) << c.material;
        // The file gives three numbers, so the fourth component, 1.0, is filled in by the loader.
        EXPECT_EQ(painted->color, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f)) << "an authored colour wins";
    }
}

TEST(LookMaterials, KindsHaveDistinctNamesAndColours) {
    std::set<std::string> names;
    for (const auto& info : platform::lookMaterials()) {
        // insert reports false in second when the name is already in the set, so two kinds sharing
        // a name fail here.
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_EQ(platform::lookMaterialNamed(info.name), info.material);
        // Addresses are compared, not values: the lookup must hand back the very table entry being
        // walked, for each kind.
        EXPECT_EQ(&platform::lookMaterialInfo(info.material), &info);
    }
    EXPECT_EQ(platform::lookMaterialNamed("Ground"), std::nullopt) << "names are exact";
    // The order and the "or" are part of the contract, because the scene check quotes this same
    // text in its message.
    EXPECT_EQ(platform::lookMaterialNames(), "plain, ground, wall, water or void");
    // A void is darker than anything a level could stand on.
    const auto brightness = [](glm::vec4 c) { return c.x + c.y + c.z; };
    // Brightness is the plain sum of red, green and blue, leaving out alpha; the void must stay
    // under 30% of the ground's sum.
    EXPECT_LT(brightness(platform::lookMaterialInfo(LookMaterial::Void).colour),
              brightness(platform::lookMaterialInfo(LookMaterial::Ground).colour) * 0.3f);
}

// The same kind of mistake surfaces in two ways: checkScene returns it as a fault marked
// loadError, while loading the file throws SceneError.
TEST(LookMaterials, TheSceneCheckNamesAnUnknownKindWithTheKnownOnes) {
    const std::string path = testing_support::writeTempFile(
        "lava.json", R"({"objects": [{"name": "Floor", "look": {"shape": "box", "material": "lava"}}]})");
    platform::World world;
    const std::vector<platform::SceneFault> faults = world.checkScene(path);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(faults[0].loadError);
    for (const std::string mention : {"object 'Floor'", "'look'", "'material'",
                                      "expected plain, ground, wall, water or void, got \"lava\""}) {
        EXPECT_NE(faults[0].text.find(mention), std::string::npos) << faults[0].text;
    }
    // A number is no kind either.
    const std::string numbered = testing_support::writeTempFile(
        "numbered.json", R"({"objects": [{"name": "Floor", "look": {"material": 3}}]})");
    EXPECT_THROW(world.loadSceneFileNow(numbered), platform::SceneError);
}

TEST(LookMaterials, ShippedLevelsStandOnGroundAndTheTrainingPitIsAVoid) {
    // Every shipped file loads (an unknown kind would fail it); the floors and the pit
    // say what they are made of, so levels written later can follow them.
    namespace fs = std::filesystem;
    const std::string assets = FISTFALL_ASSETS_DIR;
    int grounds = 0;
    int voids = 0;
    for (const auto& entry : fs::directory_iterator(assets + "/scenes")) {
        // This file lists the scenes and is not a scene itself.
        if (entry.path().filename() == "build.json") {
            continue;
        }
        platform::World world;
        const std::vector<platform::SceneFault> faults = world.checkScene(entry.path().string());
        for (const auto& fault : faults) {
            // Faults that do not stop a load are let through here; this test is about files that
            // cannot load.
            EXPECT_FALSE(fault.loadError) << fault.text;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each file adds at most one, however many matches it holds. The match is on raw text, so
        // it depends on the single space after the colon.
        grounds += text.find("\"material\": \"ground\"") != std::string::npos ? 1 : 0;
        voids += text.find("\"material\": \"void\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(grounds, 5);
    EXPECT_GE(voids, 1);
    platform::World world;
    world.loadSceneFileNow(assets + "/scenes/training.json");
    EXPECT_EQ(world.find("Pit")->look()->material, LookMaterial::Void);
}

} // namespace
