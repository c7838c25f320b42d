// The parts every stage's boss is made of: enemies on their own fixed movers above the field,
// which the boss wave moves each frame to where the boss is.
#pragma once

#include <cstddef>
#include <cstdint>

class Collider;
class Controller;
class Enemy;
class ModelVisual;
class Visual;

namespace content {

// The height at which boss parts stand before their wave first moves them.
constexpr float BossPartStartZ = 600.0f;

// A boss part's look: the model playing "IDLE" from `startTime` at `scale`, with `texture` (null:
// whatever is bound when it draws).
ModelVisual* BossPartVisual(const char* model, const char* texture, float startTime, float scale = 1.0f);
// A boss part on a FixedMover (0, 0, BossPartStartZ), in the Enemies list.
Enemy* BuildBossPart(Visual* visual, Controller* controller, Collider* collider, std::int32_t hp, std::int32_t weapons);
// Puts a part built by BuildBossPart at (x, y, z).
void MoveBossPart(Enemy* part, float x, float y, float z);
// What a boss wave deals the parts that outlive its main part (unscored), so that none does.
constexpr std::int32_t PartFinishDamage = 100000;
// Deals PartFinishDamage to every part of `parts` that is still present with hit points left.
void FinishBossParts(Enemy* const* parts, std::size_t count);

}  // namespace content
