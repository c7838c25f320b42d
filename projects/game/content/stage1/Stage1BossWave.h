// The boss of stage 1: a spinning core over a spine that carries four gonds, with a beam strung
// between each pair of neighbouring gonds. Every part stands on a FixedMover that the wave sets
// each frame from one shared WanderMover (core and spine) or from the spine's tags (the gonds and
// the beams' ends). A 9-second cycle changes the spin of core and spine, so that the beams sweep
// the field. The core's death takes every other part with it; a gond's death cuts the two beams
// that touch it. The wave is done once all six parts are gone.
//
// The spine model must carry one tag per gond (tags 1 to 4, in order around the spine). Without
// them there is nowhere to put the gonds and the beams: the wave then builds no boss at all,
// keeps the reason in loadError and reports itself done at its first update, so that the stage
// still ends instead of waiting for a boss that never comes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "projects/game/waves/Wave.h"

class BossBeam;
class Enemy;
class WanderMover;

class Stage1BossWave : public Wave {
public:
    static constexpr std::int32_t GondCount = 4;
    static constexpr float CycleLength = 9.0f;

    // A null pointer: the part has been removed.
    Enemy* core = nullptr;  // the main part (g_CurrentBoss)
    Enemy* spine = nullptr;
    std::array<Enemy*, GondCount> gonds{};
    std::array<BossBeam*, GondCount> beams{};  // beam i joins gond i and gond (i + 1) mod 4
    std::unique_ptr<WanderMover> mover;        // drags core and spine; never given an owner
    float cycleTimer = 0.0f;                   // 0 to 9 seconds
    // Empty when the boss was built; otherwise what the boss's models lack.
    std::string loadError;

    // The stage-1 boss factory.
    static Wave* Create();
    // Builds and lists the core, the spine, the gonds and the beams (in this order) on g_Stage, and
    // makes the core the current boss. Without a stage nothing is built.
    Stage1BossWave();
    ~Stage1BossWave() override;

    // Moves and spins the parts, passes the core's death on, places the beams and cuts those of dead
    // gonds; (1, 0) once every part is gone.
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;

    // The yaw speeds of core and spine at a time of the cycle.
    static float CoreYawSpeed(float cycleTime);
    static float SpineYawSpeed(float cycleTime);

private:
    // Builds the spine (not yet listed); null, with loadError set, when its model lacks the tags.
    Enemy* BuildSpine();
    void PlaceBeams();
    void CutBeam(std::int32_t index);
};
