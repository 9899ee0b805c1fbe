/*
 * Turning, walking and the choice of attack animation for the enemy family, kept out of the header
 * because they need no member type.
 */
#include "enemies/EnemyFamily.h"

namespace fistfall::enemy_family {

void faceHorizontally(platform::Transform& transform, platform::Vec3 direction) {
    direction.y = 0.0f;
    // A zero vector gives no direction to look along.
    if (direction.x != 0.0f || direction.z != 0.0f) {
        transform.setRotation(platform::lookRotation(direction));
    }
}

void walkForward(platform::Behaviour& self, float speed) {
    self.transform().translateLocal(platform::Vec3(0.0f, 0.0f, speed * self.time().deltaTime()));
}

const std::string* weaponAttackTrigger(int enemyType, const std::string& typeZero) {
    switch (enemyType) {
    case 0:
        // This is the caller's string, not a copy, so it must outlive the returned pointer.
        return &typeZero;
    case 1:
        return &params::AttackSpear;
    case 2:
        return &params::AttackBat;
    case 3:
        return &params::AttackKnife;
    default:
        return nullptr;
    }
}

} // namespace fistfall::enemy_family
