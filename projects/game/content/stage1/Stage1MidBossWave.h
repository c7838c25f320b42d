// The mid-boss of stage 1: one of the stage's fighter, rabbit, bird or pot models grown to 1.25
// under the boss texture, wandering along the top of the field with four weapons until it is
// destroyed. It is the stage's current boss while it lives.
#pragma once

#include <cstdint>

#include "projects/game/waves/Wave.h"

class Enemy;

class Stage1MidBossWave : public Wave {
public:
    Enemy* boss = nullptr;  // in the Enemies list; null once removed
    std::uint8_t done = 0;  // set when the mid-boss is gone

    Stage1MidBossWave();
    static Wave* Create();
    // (1, successor) once the mid-boss is gone, else (0, -1).
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};

// The mid-boss enemy as the wave builds it, not yet in any list.
Enemy* CreateStage1MidBoss();
