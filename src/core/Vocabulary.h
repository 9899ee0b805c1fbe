/*
 * Defines the shared strings as constants in four groups: object tags, animator parameters, input
 * names and object names. A misspelt constant fails to compile, while a misspelt literal would
 * simply match nothing at run time. Being inline, each constant is one object for the whole
 * program, however many sources include the header. Tags and parameters repeat their identifier as
 * the value, but several inputs and names do not, so look at the value there.
 */
#pragma once
// The names scenes and behaviours share: tags, animator parameters and input
// names. Exact, case-sensitive strings; behaviours use only these constants.
#include <string>

namespace fistfall {

namespace tags {
inline const std::string Untagged = "Untagged";
inline const std::string Player = "Player";
inline const std::string Enemy = "Enemy";
inline const std::string Ground = "Ground";
inline const std::string Border = "Border";
inline const std::string Car = "Car";
inline const std::string Pit = "Pit";
// The numbers are spelled out as words, unlike the digits in Attack1 to Attack4, so joining
// "Respawn" and a digit does not give one of these tags.
inline const std::string RespawnOne = "RespawnOne";
inline const std::string RespawnTwo = "RespawnTwo";
inline const std::string RespawnThree = "RespawnThree";
inline const std::string EnemyEdge = "EnemyEdge";
inline const std::string PlayerAttack = "PlayerAttack";
inline const std::string PlayerPistolBullet = "PlayerPistolBullet";
inline const std::string PlayerShotgunBullet = "PlayerShotgunBullet";
inline const std::string PlayerSpearThrow = "PlayerSpearThrow";
inline const std::string DogSkill = "DogSkill";
inline const std::string EnemyBasicAttack = "EnemyBasicAttack";
inline const std::string EnemyBasicKnife = "EnemyBasicKnife";
inline const std::string EnemyBasicSpear = "EnemyBasicSpear";
inline const std::string EnemyChargerAttack = "EnemyChargerAttack";
inline const std::string EnemyPistolBullet = "EnemyPistolBullet";
inline const std::string EnemyThrowObjectRock = "EnemyThrowObjectRock";
inline const std::string EnemySeaMonster = "EnemySeaMonster";
inline const std::string Obstacle = "Obstacle";
inline const std::string Health = "Health";
inline const std::string Ammo = "Ammo";
inline const std::string BossBorder = "BossBorder";
// This value is also the beginning of BossAttackBorderReflect, as Enemy is of EnemyEdge. Compare
// whole strings; a prefix test would take one tag for the other.
inline const std::string BossAttackBorder = "BossAttackBorder";
inline const std::string BossAttackBorderReflect = "BossAttackBorderReflect";
inline const std::string PlayerTarget = "PlayerTarget";
inline const std::string ProjectileDestroyer = "ProjectileDestroyer";
inline const std::string SpawnedObjectEnd = "SpawnedObjectEnd";
inline const std::string HandleTrigger = "HandleTrigger";
} // namespace tags

namespace params {
inline const std::string MoveSpeed = "MoveSpeed";
inline const std::string CombatMoveSpeed = "CombatMoveSpeed";
inline const std::string IsJumping = "IsJumping";
inline const std::string IsDying = "IsDying";
inline const std::string IsStunned = "IsStunned";
inline const std::string IsBlocking = "IsBlocking";
inline const std::string IsPistol = "IsPistol";
inline const std::string IsShotgun = "IsShotgun";
inline const std::string IsCharging = "IsCharging";
inline const std::string IsCombat = "IsCombat";
inline const std::string IsSitting = "IsSitting";
inline const std::string IsWaiting = "IsWaiting";
inline const std::string IsRunning = "IsRunning";
inline const std::string IsDancing = "IsDancing";
inline const std::string IsHurting = "IsHurting";
// Fired when a blow lands on a character (its flinch).
inline const std::string Hit = "Hit";
inline const std::string IsOpen = "IsOpen";
inline const std::string Attack1 = "Attack1";
inline const std::string Attack2 = "Attack2";
inline const std::string Attack3 = "Attack3";
inline const std::string Attack4 = "Attack4";
inline const std::string ShootPistol = "ShootPistol";
inline const std::string ShootShotgun = "ShootShotgun";
inline const std::string Throw = "Throw";
// A parameter of its own beside Attack1 to Attack4, AttackKnife, AttackSpear and AttackBat.
// Setting one of them does not set another, since the strings differ.
inline const std::string Attack = "Attack";
inline const std::string AttackKnife = "AttackKnife";
inline const std::string AttackSpear = "AttackSpear";
inline const std::string AttackBat = "AttackBat";
inline const std::string BiteAttack = "BiteAttack";
inline const std::string Shoot = "Shoot";
inline const std::string NormalAttack1 = "NormalAttack1";
inline const std::string NormalAttack2 = "NormalAttack2";
inline const std::string NormalAttack3 = "NormalAttack3";
inline const std::string SpecialAttack1 = "SpecialAttack1";
inline const std::string Skill = "Skill";
} // namespace params

namespace inputs {
inline const std::string Horizontal = "Horizontal";
inline const std::string Vertical = "Vertical";
// The value is the name of the key, not the character it types, so a blank " " would not equal it.
inline const std::string JumpKey = "space";
// Holds the same value as RideEndKey but is a separate constant, so changing one leaves the other
// on "a". Code that checks both sees them answer to the same press.
inline const std::string DogBiteKey = "a";
// The same key: a shortcut to the closing ride of level 9.
inline const std::string RideEndKey = "a";
inline const std::string DoorKey = "e";
} // namespace inputs

// Objects looked up by name.
namespace names {
inline const std::string InteractionUI = "InteractionUI";
// Here the value differs from the identifier: the lookup needs "Door_01", and an object renamed in
// a scene needs the same change here.
inline const std::string DoorAnimator = "Door_01";
} // namespace names

} // namespace fistfall
