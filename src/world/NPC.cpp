/*
 * Picks one animator flag from npcType at creation and leaves it set, with no per-frame work.
 */
#include "world/NPC.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void NPC::onCreate() {
    anim = platform::Ref<platform::Animator>(&object());
    // npcType is read only here, so changing it later does not change the pose; a type of 5, say,
    // sets no flag.
    switch (npcType) {
    case 0:
        anim->setBool(params::IsDancing, true);
        break;
    case 1:
        anim->setBool(params::IsDying, true);
        break;
    case 2:
        anim->setBool(params::IsHurting, true);
        break;
    default:
        break; // any other type keeps the animator's own pose
    }
}

namespace {
const platform::BehaviourType<NPC> type{"NPC",
                                        {
                                            platform::field("npcType", &NPC::npcType),
                                            platform::state("anim", &NPC::anim),
                                        },
                                        {},
                                        {platform::Part::Animator}};
} // namespace

} // namespace fistfall
