// The mid-boss wave that every stage shares: one enemy built by the stage's builder, listed at
// the tail of the Enemies list and made the current boss, fought until it is gone; then the wave
// names its successor among the stage's ordinary waves. Also the parts every stage's mid-boss is
// made of.
#pragma once

#include <cstdint>

#include "projects/game/waves/Wave.h"

class Collider;
class Controller;
class Enemy;
class ModelVisual;
class Mover;

namespace content {

class MidBossWave : public Wave {
public:
    Enemy* boss = nullptr;  // in the Enemies list; null once removed
    std::uint8_t done = 0;  // set when the mid-boss is gone

    // Builds the mid-boss with `build` and puts it into play. Without a stage nothing is built and
    // the wave is done at once (there is nothing to fight).
    MidBossWave(Enemy* (*build)(), std::int32_t waveCount);
    // (1, successor) once the mid-boss is gone, else (0, -1).
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;

private:
    std::int32_t waveCount;
};

// The mid-boss's wander along the top of the field at height z0: from a random x, never leaving.
Mover* MidBossMover(float z0);
// One of three ways the mid-boss turns, drawn by rand() mod 3: aiming at the player (sway 0.5),
// swaying (push 20) or facing its heading (sway 0.5).
Controller* MidBossController();

// The size a mid-boss is drawn at, its model grown from the ordinary enemy's.
constexpr float MidBossScale = 1.25f;

// One look a mid-boss may take: its model and its hit shape.
struct MidBossLook {
    const char* model;
    std::int32_t outlineTags;  // 0: a hit circle of `radius`
    float radius;              // the hit circle, or the one that stands in for a missing outline
};

// The look's model under `texture` at the mid-boss scale, playing IDLE; its collider into
// `collider`: the outline of tags 1..outlineTags, or the circle of `radius`.
ModelVisual* MidBossModel(const MidBossLook& look, const char* texture, Collider*& collider);
// The turn of the heavier mid-bosses, by look: 0 spins (2 a second), 1 aims at the player or
// faces its heading with a fast roll (rand() mod 2), any other one of MidBossController's ways.
Controller* MidBossLookController(std::int32_t look);

}  // namespace content
