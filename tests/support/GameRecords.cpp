/*
 * Reads back the results of a played run, from the live world and from files on disk. The dead are
 * found by asking each object for the enemy behaviours in turn and adding up their isDead flags.
 */
#include "GameRecords.h"

#include <fstream>
#include <sstream>

#include "bosses/BossLevel2.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"

namespace testing_support {

int countedDeadEnemies(const platform::World& world) {
    int dead = 0;
    for (const platform::GameObject* o : world.allObjects()) {
        // The else-if chain lets an object add at most one, through the first behaviour found on
        // it. A new enemy type needs its own branch here, or its deaths are left out of the total.
        if (auto* e = o->getBehaviour<fistfall::EnemyBasic>()) {
            dead += e->isDead ? 1 : 0;
        } else if (auto* a = o->getBehaviour<fistfall::EnemyBasicAnimal>()) {
            dead += a->isDead ? 1 : 0;
        } else if (auto* c = o->getBehaviour<fistfall::EnemyBasicCharger>()) {
            dead += c->isDead ? 1 : 0;
        } else if (auto* s = o->getBehaviour<fistfall::EnemyShooter>()) {
            dead += s->isDead ? 1 : 0;
        } else if (auto* t = o->getBehaviour<fistfall::EnemyThrower>()) {
            dead += t->isDead ? 1 : 0;
        } else if (auto* b = o->getBehaviour<fistfall::BossLevel2>()) {
            dead += b->isDead ? 1 : 0;
        }
    }
    return dead;
}

std::string fileText(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testing_support
