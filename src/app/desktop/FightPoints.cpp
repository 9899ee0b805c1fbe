/*
 * Picks the world position that stands for an object in a fight, or none. Pickups are recognised
 * by tag alone, while an enemy must also carry a fighter behaviour that is not dead, so a fallen
 * body drops out.
 */
#include "app/desktop/FightPoints.h"

#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"
#include "platform/GameObject.h"

namespace fistfall {

namespace {

// The fold asks for each listed type in turn; an object carrying none of them counts as not
// living.
template <typename... Fighter> bool anyLiving(const platform::GameObject& o) {
    bool living = false;
    (
        [&] {
            if (const auto* f = o.getBehaviour<Fighter>()) {
                living = living || !f->isDead;
            }
        }(),
        ...);
    return living;
}

constexpr float kChest = 0.9f; // metres above a figure's feet

} // namespace

std::optional<platform::Vec3> fightPoint(const platform::GameObject& object) {
    if (object.tag() == tags::Health || object.tag() == tags::Ammo) {
        return object.transform().position();
    }
    // The tag alone is not enough: an enemy type left out of this list yields no point.
    if (object.tag() == tags::Enemy &&
        anyLiving<EnemyBasic, EnemyBasicAnimal, EnemyBasicCharger, EnemyShooter, EnemyThrower, BossLevel1,
                  BossLevel2>(object)) {
        return object.transform().position() + platform::Vec3(0.0f, kChest, 0.0f);
    }
    return std::nullopt;
}

} // namespace fistfall
