// The player flinches at every blow that reaches them, blocked or not, and is
// pushed only by the hit rules' own shove: no second one, and no bar overhead.
#include <gtest/gtest.h>

#include "../support/SceneFixture.h"
#include "enemies/HitReaction.h"
#include "platform/World.h"
#include "player/PlayerController.h"

namespace {

class PlayerFlinch : public testing_support::SceneTest {};

TEST_F(PlayerFlinch, EachEnemyBlowFiresTheFlinchAndNothingElse) {
    struct Case {
        const char* tag;
        bool blow;
    };
    const Case cases[] = {{"EnemyBasicAttack", true},
                          {"EnemyPistolBullet", true},
                          {"Obstacle", true},
                          {"Health", false},
                          {"PlayerAttack", false}};
    for (const Case& c : cases) {
        freshStart("player-flinch");
        newWorld();
        loadTestScene(5); // opens on the fight, the player in play
        platform::World& world = currentWorld();
        for (int i = 0; i < 3; ++i) {
            world.runFrame(1.0 / 60.0);
        }
        platform::GameObject* player = world.findPath("Player");
        ASSERT_NE(player, nullptr);
        const auto* reaction = player->getBehaviour<fistfall::HitReaction>();
        ASSERT_NE(reaction, nullptr);
        platform::GameObject& volume = world.createObject("Blow");
        volume.setTag(c.tag);
        volume.transform().setPosition(player->transform().position() + platform::Vec3(0.3f, 0.9f, 0.0f));
        platform::ShapeDesc box;
        box.size = platform::Vec3(0.5f);
        volume.addCollider(box, true);
        world.addToScene(volume);
        for (int i = 0; i < 3; ++i) {
            world.runFrame(1.0 / 60.0);
        }
        const platform::Animator::Parameter* hit = player->animator()->find("Hit");
        EXPECT_EQ(hit != nullptr && hit->fired == 1, c.blow) << c.tag;
        EXPECT_EQ(reaction->hitCount, c.blow ? 1 : 0) << c.tag;
        EXPECT_FALSE(reaction->isHurt) << c.tag << ": the player's health shows in the HUD, not overhead";
        EXPECT_FALSE(reaction->isCoroKnockBack) << c.tag;
    }
}

} // namespace
