/*
 * Holds three constant tables that tie names of the game's state to what the window shows and
 * plays: animator parameters to visual cues, state changes to sound clips, and the events that
 * count as a blow. Each is built on the first call of its function and handed out by reference
 * afterwards. The parameter names come from the shared vocabulary, while clip, field and behaviour
 * names are plain strings that the compiler cannot check against the game.
 */
#include "app/desktop/CueTable.h"

#include "core/Vocabulary.h"

namespace fistfall {

using platform::desktop::Cue;
using platform::desktop::Hear;
using platform::desktop::When;
using platform::desktop::Where;
namespace p = params;

const platform::desktop::CueTable& cueTable() {
    // The table must stay static: the draw options keep its address rather than a copy, so a local
    // table would leave them pointing at a destroyed object.
    static const platform::desktop::CueTable table{
        {p::MoveSpeed, When::FloatAbove, Cue::Bob, 0.1f, 1.0f},
        {p::CombatMoveSpeed, When::FloatAbove, Cue::Bob, 0.1f, 1.0f},
        {p::IsRunning, When::BoolOn, Cue::Bob},
        {p::IsJumping, When::BoolOn, Cue::Raise},
        {p::Attack1, When::TriggerRecent, Cue::Lunge},
        {p::Attack2, When::TriggerRecent, Cue::Lunge},
        {p::Attack3, When::TriggerRecent, Cue::Lunge},
        {p::Attack4, When::TriggerRecent, Cue::Lunge},
        {p::Attack, When::TriggerRecent, Cue::Lunge},
        {p::AttackKnife, When::TriggerRecent, Cue::Lunge},
        {p::AttackSpear, When::TriggerRecent, Cue::Lunge},
        {p::AttackBat, When::TriggerRecent, Cue::Lunge},
        {p::BiteAttack, When::TriggerRecent, Cue::Lunge},
        {p::NormalAttack1, When::TriggerRecent, Cue::Lunge},
        {p::NormalAttack2, When::TriggerRecent, Cue::Lunge},
        {p::NormalAttack3, When::TriggerRecent, Cue::Lunge},
        {p::SpecialAttack1, When::TriggerRecent, Cue::Lunge},
        {p::Skill, When::TriggerRecent, Cue::Lunge},
        {p::Throw, When::TriggerRecent, Cue::Lunge},
        {p::ShootPistol, When::TriggerRecent, Cue::Recoil},
        {p::ShootShotgun, When::TriggerRecent, Cue::Recoil},
        {p::Shoot, When::TriggerRecent, Cue::Recoil},
        {p::Hit, When::TriggerRecent, Cue::Flinch},
        {p::IsHurting, When::BoolOn, Cue::HurtFlash},
        {p::IsBlocking, When::BoolOn, Cue::BlockTint},
        {p::IsStunned, When::BoolOn, Cue::Wobble},
        {p::IsDying, When::BoolOn, Cue::LieDown},
        {p::IsPistol, When::BoolOn, Cue::PistolPose},
        {p::IsShotgun, When::BoolOn, Cue::ShotgunPose},
        {p::IsCharging, When::BoolOn, Cue::Lean},
        {p::IsSitting, When::BoolOn, Cue::Sit},
        {p::IsDancing, When::BoolOn, Cue::Spin},
        {p::IsOpen, When::BoolOn, Cue::Open, 0.0f, 1.0f, 18},
    };
    return table;
}

// The player's swings and shots are the player's own audio source; these are
// the rest of the fight and the world around it.
const platform::desktop::SoundTable& soundTable() {
    constexpr Where anywhere = Where::Anywhere;
    // Two rows watch PlayerStatus.health and differ in which of the two condition slots holds
    // IsBlocking, so the guard decides between "hurt" and "block". Change them as a pair.
    static const platform::desktop::SoundTable table{
        {Hear::Steps, "", "step", 0.35f, "", "", anywhere},
        // Any enemy or boss losing health: a blow (or a bullet) landed.
        {Hear::FieldDrops, "*.health", "blow", 0.9f, "", "", anywhere},
        {Hear::StaticDrops, "BossLevel2.health", "blow", 0.9f, "", "",
         anywhere}, // the rider keeps it class-wide
        {Hear::StaticDrops, "PlayerStatus.health", "hurt", 0.9f, "", p::IsBlocking, anywhere},
        {Hear::StaticDrops, "PlayerStatus.health", "block", 0.9f, p::IsBlocking, "", anywhere},
        {Hear::TurnsOn, p::IsDying, "death", 0.9f, "", "", anywhere},
        {Hear::TriggerFired, p::Throw, "throw", 0.8f, "", "", anywhere},
        {Hear::TriggerFired, p::Shoot, "pistol", 0.6f, "", "", anywhere},
        {Hear::TurnsOn, p::IsOpen, "door", 0.8f, "", "", Where::InWorld},
        {Hear::TurnsOff, p::IsOpen, "door", 0.6f, "", "", Where::InWorld},
        {Hear::TurnsOn, p::IsOpen, "click", 0.35f, "", "", Where::OnScreen}, // the dialogue box comes in
        {Hear::TextTyped, "DialogueManager.dialogueText", "type", 0.3f, "", "", anywhere},
    };
    return table;
}

// The values fill BlowCues by position, and three of its fields are plain strings, so swapping two
// of them would still compile. The order of the combo counts too: Attack4 is the heavy blow only
// because it stands last, and a name added after it would take over that part.
const BlowCues& blowCues() {
    // A struck enemy or the player fires Hit (HitReaction); a boss only loses health.
    static const BlowCues cues{p::Hit,
                               "health",
                               {p::Attack1, p::Attack2, p::Attack3, p::Attack4},
                               p::IsBlocking,
                               {"BossLevel1", "BossLevel2"}};
    return cues;
}

} // namespace fistfall
