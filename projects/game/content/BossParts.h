// The parts every stage's boss is made of: enemies on their own fixed movers above the field,
// which the boss wave moves each frame to where the boss is.
#pragma once

#include <cstddef>
#include <cstdint>

class Collider;
class Controller;
class Enemy;
class GameObject;
class ModelVisual;
class Visual;
struct WaveResult;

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
// Whether the main part or any of `parts` is still in play.
bool BossPartsLeft(const Enemy* main, Enemy* const* parts, std::size_t count);
// A boss wave's result: (0, -1) while parts are left; then (1, 0), the stage's last wave done.
WaveResult* BossWaveResult(WaveResult* out, bool partsLeft);
// Forgets a removed member of the wave: its slot among `parts` goes null; when it is `main`,
// `main` does too and it is no longer the current boss.
void ForgetBossPart(const GameObject* member, Enemy*& main, Enemy** parts, std::size_t count);

}  // namespace content
