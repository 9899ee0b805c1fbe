// The two boss level scenes played from a save: what the player finds, the
// director's timeline, the dog and its skill button, and the saved win.
#include <string>
#include <vector>

#include "BossFixture.h"
#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "platform/SceneLoader.h"
#include "player/PlayerController.h"

using namespace platform;
using boss_testing::BossTest;
using boss_testing::kFramesPerSecond;
using fistfall::GameControl;
using fistfall::PreferenceStore;

namespace {

struct Level {
    int number;
    const char* file;
    // Progress that makes this boss level the next one to play: 3 cleared for level 4, 7 for level
    // 8.
    int levelsClearedBefore;
};
const std::vector<Level> kLevels{{4, "level4.json", 3}, {8, "level8.json", 7}};

std::string scenePath(const World& world, const char* file) {
    return world.assetsDir() + "/scenes/" + file;
}

// A save file holding the first `cleared` levels and a kill count, read as a new process reads it.
void saveProgress(int cleared, int killCount) {
    // Keys count from level1clear, so 3 writes level1clear to level3clear, and 0 writes none of
    // them.
    for (int level = 1; level <= cleared; ++level) {
        PreferenceStore::SetBool("level" + std::to_string(level) + "clear", true);
    }
    PreferenceStore::SetInt("killcount", killCount);
    PreferenceStore::Flush();
    // Has to follow the flush: what is read after the reset comes from the file, so values not yet
    // written would be lost.
    PreferenceStore::reset();
}

class BossLevelTest : public BossTest {
  protected:
    // The save is written between the fresh start and the scene load, so the level finds its
    // progress in place as it starts. 33 is the kill count the win test expects to read back
    // unchanged.
    void play(const Level& level, int cleared) {
        freshStart("boss_levels");
        saveProgress(cleared, 33);
        newWorld();
        world().loadSceneFileNow(scenePath(world(), level.file));
    }
    // A lethal blow, as the player's last hit would land it.
    void finishTheBoss(const Level& level) {
        GameObject& boss = object("Boss");
        if (level.number == 4) {
            // A shotgun bullet takes 5 from this boss when it is not stunned, so 4 health falls
            // below zero with one hit.
            boss.getBehaviour<fistfall::BossLevel1>()->health = 4.0f;
            clone("PlayerShotgunBullet", boss.transform().position() + Vec3(0.0f, 1.3f, 0.0f));
        } else {
            // Past its last take-off and landed: a spear finishes it.
            fistfall::BossLevel2::phase = 3;
            // Phase and health are static on this boss, unlike the first one's health. Five
            // matches what a spear takes in the flying mount test, 150 down to 145, so one throw
            // is enough.
            fistfall::BossLevel2::health = 5.0f;
            volume("PlayerSpearThrow", boss.transform().position() + Vec3(0.0f, 0.8f, 0.0f), Vec3(0.5f));
        }
    }
};

TEST_F(BossLevelTest, BothBossLevelsLoadWithEveryReferenceTheirBehavioursNeed) {
    for (const Level& level : kLevels) {
        freshStart("boss_levels");
        newWorld();
        const auto faults = world().checkScene(scenePath(world(), level.file));
        // ADD_FAILURE does not stop the test, so one run lists the faults of both scenes.
        for (const auto& fault : faults) {
            ADD_FAILURE() << level.file << ": " << fault.text;
        }
    }
}

TEST_F(BossLevelTest, ABossLevelFromAFreshSaveIsWonAndRecordedWithTheKillCountAsItWasFound) {
    for (const Level& level : kLevels) {
        play(level, level.levelsClearedBefore);
        const std::string key = "level" + std::to_string(level.number) + "clear";
        seconds(0.6f);
        EXPECT_TRUE(fistfall::PlayerController::stopMoving) << level.file;
        EXPECT_FALSE(object("DialogueBox/Box/Name").widget()->text.empty()) << level.file << ": the opening";
        // Brings the level to 6.6 s, just past the wake-up at 6.5 s.
        seconds(6.0f);
        EXPECT_FALSE(fistfall::PlayerController::stopMoving) << level.file;
        // Taking the first behaviour avoids naming a type that differs between the levels; it
        // relies on the boss behaviour being first on its object.
        EXPECT_TRUE(object("Boss").behaviours().front()->enabled()) << level.file << ": the boss is awake";
        EXPECT_FALSE(object("WinMenu").activeSelf()) << level.file;
        finishTheBoss(level);
        // Longer than the 2 s that pass between the boss's death and the win.
        seconds(2.5f);
        EXPECT_TRUE(object("WinMenu").activeSelf()) << level.file;
        // Dropping the values in memory makes the next checks read the saved file.
        PreferenceStore::reset();
        EXPECT_TRUE(PreferenceStore::GetBool(key)) << level.file;
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), 33) << level.file;
    }
}

TEST_F(BossLevelTest, TheDogFightsBesideThePlayerOnceLevel5IsClearedAndItsSkillOnceLevel8Is) {
    struct Case {
        const Level& level;
        int cleared;
        bool dog, skill;
    };
    // The counts lie around both thresholds: 3 and 5 for the dog, 7 and 8 for its skill. Level 4
    // with 5 or 9 cleared is a replay, which shows that saved progress decides and not the level
    // being played.
    const std::vector<Case> cases{
        {kLevels[0], 3, false, false}, {kLevels[0], 5, true, false}, {kLevels[1], 7, true, false},
        {kLevels[1], 8, true, true},   {kLevels[0], 9, true, true},
    };
    for (const Case& c : cases) {
        play(c.level, c.cleared);
        frames(1);
        GameObject& dog = object("Player/PetDog");
        EXPECT_EQ(dog.activeSelf(), c.dog) << c.level.file << " with " << c.cleared << " cleared";
        EXPECT_EQ(object("Canvas/SkillButton").activeSelf(), c.skill)
            << c.level.file << " with " << c.cleared;
        if (c.skill) {
            const GameObject& skillButton = object("Canvas/SkillButton");
            // The assertion stops the test before front() is called on an empty list.
            ASSERT_FALSE(skillButton.widget()->onClick.empty());
            // Runs the action bound in the scene, so the button's wiring is tested along with the
            // skill.
            world().invoke(skillButton.widget()->onClick.front());
            EXPECT_TRUE(object("Player/PetDog/DogSkill").activeSelf()) << c.level.file;
        }
    }
}

TEST_F(BossLevelTest, ASpearThrownThroughTheFlyingMountCountsOneHit) {
    play(kLevels[1], 7);
    seconds(7.0f);
    auto& mount = *object("Boss").getBehaviour<fistfall::BossLevel2>();
    fistfall::BossLevel2::health = 150.0f;
    seconds(4.5f);
    // Stops here if the mount is not in the air, 11.5 s into the level, since a hit on a grounded
    // boss would say nothing about the flying count.
    ASSERT_TRUE(fistfall::BossLevel2::isFlying);
    GameObject& spear = object("Spear");
    spear.setActive(true);
    // Starts 3 units below the mount and rises at 30 units a second, so it gets there in about a
    // tenth of a second and has time to pass through.
    spear.transform().setPosition(mount.transform().position() + Vec3(0.0f, -3.0f, 0.0f));
    spear.transform().setRotation(quatFromEuler({-90.0f, 0.0f, 0.0f}));
    spear.rigidBody()->setVelocity({0.0f, 30.0f, 0.0f});
    seconds(0.5f);
    // The spear moves about 0.6 units a step and can overlap the mount for several steps; that
    // still has to count as one hit and cost 5 health once.
    EXPECT_EQ(mount.numOfHitWhenFlying, 1);
    EXPECT_FLOAT_EQ(fistfall::BossLevel2::health, 145.0f);
}

} // namespace
