// The boss of stage 2, the SpawnHive: a turning pig-like hive with three trunks 120 degrees apart
// that turn with it. Every part stands on a FixedMover that the wave sets each frame from one
// shared WanderMover. The pig fires two rings; each trunk, while the pig lives, shoots out a
// larva from its mouth 190 units from the centre, first 6 - i s after the boss is built and then
// every 7.9 s. The trunks can be shot down one by one; the pig's death kills those left. The
// wave is done once all four parts are gone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "projects/game/waves/Wave.h"

class Enemy;
class WanderMover;

class Stage2BossWave : public Wave {
public:
    static constexpr std::int32_t TrunkCount = 3;
    // Seconds of a trunk's timer at which it shoots, and what a shot takes off it.
    static constexpr float TrunkShotTime = 6.0f;
    static constexpr float TrunkReload = 7.9f;
    // How far from the centre the trunks' mouths are, and the speed of the larvae they shoot.
    static constexpr float TrunkReach = 190.0f;
    static constexpr float LarvaSpeed = 250.0f;

    // A null pointer: the part has been removed.
    Enemy* body = nullptr;  // the pig, the main part (g_CurrentBoss)
    std::array<Enemy*, TrunkCount> trunks{};
    std::array<float, TrunkCount> trunkTimers{};
    std::unique_ptr<WanderMover> mover;  // drags every part; never given an owner

    // The stage-2 boss factory.
    static Wave* Create();
    // Builds and lists the pig and its trunks (in this order) on g_Stage, and makes the pig the
    // current boss. Without a stage nothing is built and the wave is done at its first update.
    Stage2BossWave();
    ~Stage2BossWave() override;

    // Moves the parts, passes the pig's death on and lets the trunks shoot their larvae; (1, 0)
    // once every part is gone.
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};
