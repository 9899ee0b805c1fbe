#pragma once
// Placing the family's members in the enemy arena and reading what every death changed.
#include <ostream>

#include "EnemyFixture.h"
#include "core/GameControl.h"
#include "story/Level1Script.h"
#include "story/Level2Script.h"
#include "story/Level3Script.h"
#include "story/Level5Script.h"

namespace enemy_testing {

// A clone of a member's template facing `yaw`, its `player` set to the stand-in.
template <class B>
B* placeMember(EnemyTest& t, const char* templateName, platform::Vec3 at, float yaw = -90.0f) {
    platform::GameObject* object = t.clone(templateName, at, platform::quatFromYaw(yaw));
    EXPECT_NE(object, nullptr) << templateName;
    B* member = object ? object->getBehaviour<B>() : nullptr;
    EXPECT_NE(member, nullptr) << templateName;
    if (member) {
        member->player = platform::ObjectRef(t.player);
    }
    return member;
}

struct KillCounters {
    int kill, level, level1, level2, level3, level5;
    bool operator==(const KillCounters&) const = default;
};

inline KillCounters killCounters() {
    return {fistfall::GameControl::killCount,        fistfall::GameControl::levelKillCount,
            fistfall::Level1Script::level1KillCount, fistfall::Level2Script::level2KillCount,
            fistfall::Level3Script::level3KillCount, fistfall::Level5Script::level5KillCount};
}

inline std::ostream& operator<<(std::ostream& out, const KillCounters& c) {
    return out << "{kill " << c.kill << ", level " << c.level << ", 1: " << c.level1 << ", 2: " << c.level2
               << ", 3: " << c.level3 << ", 5: " << c.level5 << "}";
}

} // namespace enemy_testing
