// The roster (build index 3) played through the headless runner: the player
// takes the pistol and shoots down the lane, one member after another.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

using Json = nlohmann::json;

// Every member that can die, with the behaviour that dies.
const std::vector<std::pair<std::string, std::string>> kMembers{
    {"Roster/Walker", "EnemyBasic"},
    {"Roster/AnimalBite", "EnemyBasicAnimal"},
    {"Roster/Shooter", "EnemyShooter"},
    {"Roster/Thrower", "EnemyThrower"},
    {"Roster/AnimalCharge", "EnemyBasicAnimal"},
    {"Roster/Charger", "EnemyBasicCharger"},
    {"Roster/Jumper", "EnemyBasic"},
};

// Plays the roster in a child process for the given number of frames and returns its final dump.
// The folder is named after the frame count, so runs of different lengths do not share a save.
Json playRoster(int frames) {
    std::string paths = "Hud/KillText,Roster/Runner";
    for (const auto& [path, behaviour] : kMembers) {
        paths += "," + path;
    }
    const auto folder = testing_support::freshFolder("roster-" + std::to_string(frames));
    const std::string command = std::string(FISTFALL_BINARY) + " --headless --scene " +
                                std::string(FISTFALL_ASSETS_DIR) + "/scenes/roster.json --frames " +
                                std::to_string(frames) + " --data-dir " + folder.string() + " --input " +
                                FISTFALL_TEST_DATA + "/e2e/roster_pistol.json --dump " + paths + " 2>&1";
    // The deleter closes the pipe if an exception leaves the function. On the normal path
    // release() below hands it over, so that pclose runs once and its exit status can be read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
    const int status = pclose(pipe.release());
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    return Json::parse(output, nullptr, false);
}

TEST(RosterFight, ThePlayerShootsDownOneOfEachMemberAndEveryKillCountsOnce) {
    // The baseline: 19 frames in, everybody is still alive and nothing is counted, so the deaths
    // below must come from the play that follows.
    const Json before = playRoster(19);
    EXPECT_EQ(before["statics"]["GameControl.killCount"], 0);
    for (const auto& [path, behaviour] : kMembers) {
        EXPECT_EQ(before["objects"][path]["behaviours"][behaviour]["isDead"], false) << path;
    }

    // The first length is long enough for all the kills. The second plays 120 frames more and
    // expects the same numbers, which would expose a body counted again while it lies there.
    for (const int frames : {300, 420}) {
        const Json after = playRoster(frames);
        const Json& statics = after["statics"];
        const int killed = static_cast<int>(kMembers.size());
        EXPECT_EQ(statics["GameControl.killCount"], killed) << frames;
        EXPECT_EQ(statics["GameControl.levelKillCount"], killed) << frames;
        EXPECT_EQ(statics["Level3Script.level3KillCount"], killed) << frames;
        // With seven members this counter must read 5, because two of the kills do not add to it.
        EXPECT_EQ(statics["Level5Script.level5KillCount"], killed - 2)
            << frames << ": the shooter and the thrower";
        EXPECT_EQ(after["objects"]["Hud/KillText"]["ui"]["text"], std::to_string(killed)) << frames;
        // Seven shots; the shooter, hit by the fourth, refilled the pistol to 12.
        EXPECT_EQ(statics["GameControl.pistolAmmo"], 9) << frames;
        EXPECT_EQ(statics["PlayerStatus.isDead"], false) << frames;
        for (const auto& [path, behaviour] : kMembers) {
            const Json& member = after["objects"][path];
            EXPECT_EQ(member["behaviours"][behaviour]["isDead"], true) << path;
            EXPECT_EQ(member["behaviours"][behaviour]["isDeadTrigger"], true) << path;
            EXPECT_EQ(member["animator"]["IsDying"], true) << path;
            // A dead member's collider must be off as well, not just its flags set.
            EXPECT_EQ(member["collider"]["enabled"], false) << path;
        }
        // The runner is not in kMembers, so it is neither shot nor counted; its path is added to
        // the dump only for this check.
        EXPECT_EQ(after["objects"]["Roster/Runner"]["behaviours"]["RunAndJumpFromPlayer"]["isCoroOn"], false)
            << "the player never came near the runner";
    }
}

} // namespace
