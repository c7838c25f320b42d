// The boss of stage 3, Merklar Klahr Hkla: a turning core with four claws 90 degrees apart that
// sweep round it, each drawn from its model and an outline twin whose tags give its hit shape.
// Every part stands on a FixedMover that the wave sets each frame from one shared WanderMover.
// The core fires two rings; each claw fires a ring from its tip, claws 0 and 1 at once, claws 2
// and 3 half and two thirds of an interval later, then every interval. The claws can be shot down
// one by one; the core's death kills those left. The wave is done once all five parts are gone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "projects/game/waves/Wave.h"

class Enemy;
class WanderMover;

class Stage3BossWave : public Wave {
public:
    static constexpr std::int32_t ClawCount = 4;

    // A null pointer: the part has been removed.
    Enemy* core = nullptr;  // the main part (g_CurrentBoss)
    std::array<Enemy*, ClawCount> claws{};
    std::unique_ptr<WanderMover> mover;  // drags every part; never given an owner

    // The stage-3 boss factory.
    static Wave* Create();
    // Builds and lists the core and its claws (in this order) on g_Stage, and makes the core the
    // current boss. Without a stage nothing is built and the wave is done at its first update.
    Stage3BossWave();
    ~Stage3BossWave() override;

    // Moves the parts and passes the core's death on; (1, 0) once every part is gone.
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};
