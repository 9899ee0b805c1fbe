// Fights in the arena (build index 1) played through the headless runner with
// scripted touches: the player walks up to the nearest melee enemy and either
// punches it to death or stands there and takes it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

using Json = nlohmann::json;

const char* const kEnemy = "Enemies/EnemyStrike";

// The dump after `frames` frames of the arena driven by `script` (under tests/data/e2e).
Json playArena(const std::string& script, int frames, const std::string& dump) {
    const auto folder = testing_support::freshFolder("arena-" + script + "-" + std::to_string(frames));
    const std::string command = std::string(FISTFALL_BINARY) + " --headless --scene " +
                                std::string(FISTFALL_ASSETS_DIR) + "/scenes/training.json --frames " +
                                std::to_string(frames) + " --data-dir " + folder.string() + " --input " +
                                FISTFALL_TEST_DATA + "/e2e/" + script + " --dump " + dump + " 2>&1";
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

TEST(ArenaFight, ThreePunchesKillTheEnemyAndTheTallyCountsItOnce) {
    const std::string paths = std::string(kEnemy) + ",Enemies/EnemyBat,Hud/KillText";
    // Frame 199: two punches have landed, the third is pressed at frame 200.
    const Json before = playArena("punch_enemy.json", 199, paths);
    const Json& enemyBefore = before["objects"][kEnemy]["behaviours"]["EnemyBasic"];
    EXPECT_EQ(enemyBefore["health"], 1.0);
    EXPECT_EQ(enemyBefore["isDead"], false);
    EXPECT_EQ(before["statics"]["GameControl.killCount"], 0);

    // Long after, with two more punches thrown at the body.
    const Json after = playArena("punch_enemy.json", 400, paths);
    const Json& enemy = after["objects"][kEnemy];
    EXPECT_EQ(enemy["behaviours"]["EnemyBasic"]["isDead"], true);
    EXPECT_EQ(enemy["animator"]["IsDying"], true);
    EXPECT_EQ(enemy["collider"]["enabled"], false);
    EXPECT_EQ(after["statics"]["GameControl.killCount"], 1);
    EXPECT_EQ(after["statics"]["GameControl.levelKillCount"], 1);
    EXPECT_EQ(after["objects"]["Hud/KillText"]["ui"]["text"], "1");
    EXPECT_EQ(after["objects"]["Enemies/EnemyBat"]["behaviours"]["EnemyBasic"]["isDead"], false);
    EXPECT_EQ(after["statics"]["PlayerStatus.isDead"], false) << "the fight cost the player a blow at most";
}

TEST(ArenaFight, APassivePlayerIsBeatenToDeathAndTheDeathMenuFollowsThreeSecondsLater) {
    const std::string paths = "DeathMenu,Player";
    // The first frame in which the player is dead: the killing blow.
    int alive = 1;
    int dead = 1800;
    ASSERT_EQ(playArena("passive_player.json", dead, paths)["statics"]["PlayerStatus.isDead"], true);
    while (dead - alive > 1) {
        const int mid = (alive + dead) / 2;
        (playArena("passive_player.json", mid, paths)["statics"]["PlayerStatus.isDead"] == true ? dead
                                                                                                : alive) =
            mid;
    }
    const Json lastAlive = playArena("passive_player.json", dead - 1, paths);
    const Json blow = playArena("passive_player.json", dead, paths);
    const float healthBefore = lastAlive["statics"]["PlayerStatus.health"].get<float>();
    const float healthAfter = blow["statics"]["PlayerStatus.health"].get<float>();
    EXPECT_GT(healthBefore, 0.0f);
    EXPECT_FLOAT_EQ(healthBefore - healthAfter, 15.0f) << "a melee enemy's blow";
    EXPECT_EQ(healthBefore, 10.0f) << "six blows of 15 before it";
    EXPECT_EQ(blow["objects"]["Player"]["animator"]["IsDying"], true);

    // 180 frames of 1/60 s are the 3 s of the dying pose.
    EXPECT_EQ(playArena("passive_player.json", dead + 179, paths)["objects"]["DeathMenu"]["active"], false);
    const Json menu = playArena("passive_player.json", dead + 180, paths);
    EXPECT_EQ(menu["objects"]["DeathMenu"]["active"], true);
    EXPECT_EQ(menu["timeScale"], 1.0);

    // Half a second later the game stands still behind the menu.
    const Json frozen = playArena("passive_player.json", dead + 210, paths);
    const Json later = playArena("passive_player.json", dead + 400, paths);
    EXPECT_EQ(frozen["timeScale"], 0.0);
    EXPECT_EQ(later["time"], frozen["time"]);
    EXPECT_EQ(later["objects"]["Player"]["position"], frozen["objects"]["Player"]["position"]);
    EXPECT_EQ(later["objects"]["DeathMenu"]["active"], true);
}

} // namespace
