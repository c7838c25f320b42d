// The rules by which the stage content scales its enemies and waves with the difficulty.
#pragma once

#include <algorithm>
#include <cstdint>

#include "projects/game/stage/Stage.h"

namespace content {

// Enemy weapon damage is capped at this.
constexpr std::int32_t MaxWeaponDamage = 8;
// Weapon and spawn intervals shrink linearly with the difficulty and reach 0 and below at high
// ones; they are kept as their formulas give them. What bounds the fire there is the update: an
// enemy's weapon fires at most one volley per update (its timer restarts from 0 after a volley,
// whatever the interval) and a wave spawns at most once per update, so a frame never loops.
// The shortest time a flight path's segment may take. Segment times shrink with the difficulty
// too; at 0 the path's point would divide by it, below 0 the path runs backwards out of the field.
constexpr float MinPathSeconds = 0.5f;

// The difficulty of the current stage (0-based); 0 without a stage.
inline std::int32_t StageDifficulty() { return g_Stage ? g_Stage->difficulty : 0; }

inline std::int32_t CapDamage(std::int32_t damage) { return std::min(damage, MaxWeaponDamage); }

inline float PathSeconds(float seconds) { return std::max(seconds, MinPathSeconds); }

}  // namespace content
