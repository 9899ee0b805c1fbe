// A killed enemy stays where it fell, lying on the floor in its dying pose,
// for as long as the level runs: never destroyed, never sunk under the ground.
#include "EnemyFixture.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/CueTable.h"
#include "platform/Math.h"
#include "platform/desktop/AnimationCues.h"

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;

namespace {

// The lowest point of the enemy's look as the renderer poses it, in world y.
float lowestDrawnPoint(const GameObject& object, std::uint64_t frame, double time) {
    const Look& look = *object.look();
    const Vec3 scale = glm::abs(object.transform().localScale());
    const float lift = desktop::lyingLiftFor(look.center * scale, look.size * scale);
    const desktop::CuePose pose =
        desktop::evaluateCues(*object.animator(), fistfall::cueTable(), desktop::CueClock{frame, time, 15},
                              look.size.y * scale.y, lift);
    const glm::mat4 frameMatrix =
        glm::translate(glm::mat4(1.0f), object.transform().position() + pose.offset) *
        glm::mat4_cast(object.transform().rotation() * quatFromEuler(pose.rotation)) *
        glm::scale(glm::mat4(1.0f), scale);
    float lowest = 1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 sign{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
        lowest = std::min(lowest, (frameMatrix * glm::vec4(look.center + sign * look.size, 1.0f)).y);
    }
    return lowest;
}

TEST_F(EnemyTest, AKilledEnemyStaysLyingWhereItFellForTheRestOfTheLevel) {
    // A model lies down through its own dying clip; a shape look through the cue, measured here.
    enemyObject->look()->model.clear();
    enemyObject->look()->shape = Look::Shape::Capsule;
    enemyObject->look()->size = Vec3(0.7f, 1.8f, 0.7f);
    enemyObject->look()->center = Vec3(0.0f, 0.9f, 0.0f);
    frames(1);
    const Vec3 fellAt = enemyObject->transform().position();
    clone("PlayerPistolBullet", fellAt + Vec3(0.0f, 1.0f, 0.0f));
    frames(1);
    ASSERT_TRUE(enemy->isDead);
    for (int second = 1; second <= 20; ++second) {
        frames(kFramesPerSecond);
        ASSERT_FALSE(enemyObject->isDestroyed()) << second << " s";
        ASSERT_TRUE(enemyObject->activeInHierarchy()) << second << " s";
        EXPECT_TRUE(animator().getBool("IsDying")) << second << " s";
        EXPECT_FALSE(enemyObject->collider()->enabled()) << second << " s";
        const Vec3 now = enemyObject->transform().position();
        EXPECT_NEAR(now.y, fellAt.y, 1e-4f) << second << " s: no sinking";
        EXPECT_NEAR(glm::length(now - fellAt), 0.0f, 0.5f) << second << " s";
        const float lowest =
            lowestDrawnPoint(*enemyObject, world().time().frameCount(), world().time().time());
        EXPECT_NEAR(lowest, fellAt.y, 0.02f) << second << " s: the drawn body rests on the floor";
    }
}

} // namespace
