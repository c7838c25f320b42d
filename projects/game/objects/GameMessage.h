// The integer vocabulary that game objects and their components talk in, and the small
// enumerations every object answers with: its group (what the collision rules see) and its list.
#pragma once

#include <cstdint>

// Messages sent through GameObject::OnMessage and the components' OnMessage. 20 and 21 are unused.
namespace GameMessage {
constexpr std::int32_t Damage = 1;         // param: amount
constexpr std::int32_t GetDamage = 2;      // result: a bullet's damage
constexpr std::int32_t GetScoreValue = 3;  // result: an enemy's score value
constexpr std::int32_t MuzzleFlash = 4;
constexpr std::int32_t Push = 5;          // data: two floats (dx, dz)
constexpr std::int32_t SetActive = 6;     // param: 0 or 1
constexpr std::int32_t RebuildShape = 7;  // param: model instance 0 or 1, data: the Visual
constexpr std::int32_t RocketFired = 8;
constexpr std::int32_t StopEmitters = 9;
constexpr std::int32_t Stop = 10;
constexpr std::int32_t GetHp = 11;
constexpr std::int32_t GetMaxHp = 12;
constexpr std::int32_t GetPosition2D = 13;  // data: two floats out (x, z)
constexpr std::int32_t GetPosition3D = 14;  // data: three floats out (x, y, z)
constexpr std::int32_t Retarget = 15;
constexpr std::int32_t Collect = 16;
constexpr std::int32_t AddRockets = 17;  // param: count
constexpr std::int32_t HealthRegenUp = 18;
constexpr std::int32_t EnergyRegenUp = 19;
constexpr std::int32_t ExtraLife = 22;
}  // namespace GameMessage

// What GameObject::GetGroup answers.
namespace ObjectGroup {
constexpr std::uint8_t Player = 1;
constexpr std::uint8_t Enemy = 2;  // every Enemy object: enemies, bosses, pickups, scenery, flashes, rockets
constexpr std::uint8_t Shot = 3;   // every Bullet
constexpr std::uint8_t Beam = 4;   // the stage-1 boss beam
}  // namespace ObjectGroup

// Index of one of the stage's seven object lists (what GameObject::GetListIndex answers).
namespace ObjectList {
constexpr std::int32_t PlayerSide = 0;  // the player and its homing rockets
constexpr std::int32_t Enemies = 1;
constexpr std::int32_t PlayerShots = 2;
constexpr std::int32_t EnemyShots = 3;
constexpr std::int32_t Pickups = 4;
constexpr std::int32_t Effects = 5;
constexpr std::int32_t Scenery = 6;
constexpr std::int32_t Count = 7;
}  // namespace ObjectList
