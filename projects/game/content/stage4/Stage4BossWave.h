// The boss of stage 4, Derodazu Re'Zari: three bodies of one thin model stacked on one centre,
// the smallest on top (heights 40, 20 and 0, scales 1, 1.5 and 2), each turning its own way and
// firing its own guns. One shared WanderMover drags all three. The top body is the current boss;
// its death is the boss kill, whose blow ends the other two unless they are too stout for it,
// and a body that outlives it must still be shot down. The wave is done once all three are gone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "projects/game/waves/Wave.h"

class Enemy;
class WanderMover;

class Stage4BossWave : public Wave {
public:
    static constexpr std::int32_t BodyCount = 3;
    // The height each body is drawn at, by body.
    static constexpr std::array<float, BodyCount> Heights = {40.0f, 20.0f, 0.0f};

    // A null pointer: the body has been removed. Body 0 is the main part (g_CurrentBoss).
    std::array<Enemy*, BodyCount> bodies{};
    std::unique_ptr<WanderMover> mover;  // drags every body; never given an owner

    // The stage-4 boss factory.
    static Wave* Create();
    // Builds, arms and lists the three bodies (in this order) on g_Stage and makes body 0 the
    // current boss. Without a stage nothing is built and the wave is done at its first update.
    Stage4BossWave();
    ~Stage4BossWave() override;

    // Moves the bodies onto the shared centre at their heights; (1, 0) once all three are gone.
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};
