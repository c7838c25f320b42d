// The rules by which the stage content scales its enemies and waves with the difficulty.
#pragma once

#include <algorithm>
#include <cstdint>

#include "projects/game/stage/Stage.h"

namespace content {

// Enemy weapon damage is capped at this.
constexpr std::int32_t MaxWeaponDamage = 8;
// The shortest time between two volleys of one weapon. Intervals shrink linearly with the
// difficulty and would reach 0 and below at high ones, where a weapon would fire in every
// frame, as often as the frame rate allows; they stop here instead.
constexpr float MinWeaponInterval = 0.05f;
// The shortest time a flight path's segment may take. Segment times shrink with the difficulty
// too; at 0 the path's point would divide by it, below 0 the path runs backwards out of the field.
constexpr float MinPathSeconds = 0.5f;

// The difficulty of the current stage (0-based); 0 without a stage.
inline std::int32_t StageDifficulty() { return g_Stage ? g_Stage->difficulty : 0; }

inline std::int32_t CapDamage(std::int32_t damage) { return std::min(damage, MaxWeaponDamage); }

inline float WeaponInterval(float seconds) { return std::max(seconds, MinWeaponInterval); }

inline float PathSeconds(float seconds) { return std::max(seconds, MinPathSeconds); }

}  // namespace content
