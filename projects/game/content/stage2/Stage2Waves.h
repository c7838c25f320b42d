// The six ordinary waves of stage 2, by their index in the stage's director (0 to 5). Each
// spawns its enemies over time, finishes on its own rule and then names the next wave, any of
// the six (rand() mod 6). Only the matwa path and the snake own their path enemies and finish
// once every one of them is gone; the others finish on their timers whatever became of their
// enemies.
#pragma once

#include <cstdint>
#include <memory>

#include "projects/game/waves/Wave.h"

class BezierPath;

// The ordinary waves of stage 2, and so the range of their successors.
constexpr std::int32_t Stage2WaveCount = 6;

// Wave 0: a bat down the middle and two crossing from the sides, at once.
class Stage2BatTrioWave : public Wave {
public:
    float timer = 0.0f;

    Stage2BatTrioWave();
    static Wave* Create();
    // Finished 4 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 1: rand() mod 7 + d + 8 spore mines drifting down from the top, at once.
class Stage2MineFieldWave : public Wave {
public:
    float timer = 0.0f;

    Stage2MineFieldWave();
    static Wave* Create();
    // Finished 2 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 2: eight matwas on two mirrored paths, one every 0.4 s, alternating between them; from
// d 2 on a jellyfish every fourth tick, from alternating sides.
class Stage2MatwaPathWave : public Wave {
public:
    static constexpr std::int32_t Matwas = 8;

    std::unique_ptr<BezierPath> pathA;
    std::unique_ptr<BezierPath> pathB;  // pathA mirrored
    float timer = 0.0f;
    std::int32_t tick = 0;
    std::int32_t removed = 0;

    Stage2MatwaPathWave();
    ~Stage2MatwaPathWave() override;
    static Wave* Create();
    // Finished once all eight matwas are out and gone (shot or out of the field).
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};

// Wave 3: rand() mod 7 + 5 larvae fanned out from the top middle or a top corner, one every
// 0.6 - 0.03d s.
class Stage2KiewkaFanWave : public Wave {
public:
    float timer = 0.0f;
    std::int32_t spawned = 0;
    std::int32_t total;
    std::uint8_t side;  // 0: from the middle, 1: from the left corner, 2: from the right corner

    Stage2KiewkaFanWave();
    static Wave* Create();
    // Finished once every larva is out and 1 s has passed since the last.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 4: rand() mod 5 + 4 jellyfish from random places along the top, one every 0.8 s.
class Stage2MackoryjStreamWave : public Wave {
public:
    float timer = 0.0f;
    std::int32_t spawned = 0;
    std::int32_t total;

    Stage2MackoryjStreamWave();
    static Wave* Create();
    // Finished once every jellyfish is out and 3 s have passed since the last.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 5: a snake of 10 to 19 parts (head, middle parts, tail) on one looping path, a part every
// 0.1 s, so that the parts follow one another; from d 2 on a spore mine every fourth tick.
class Stage2SnakeWave : public Wave {
public:
    std::unique_ptr<BezierPath> path;
    float timer = 0.0f;
    std::int32_t tick = 0;
    std::int32_t segments = 0;
    std::int32_t removed = 0;

    Stage2SnakeWave();
    ~Stage2SnakeWave() override;
    static Wave* Create();
    // Finished once every part is out and gone.
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};
