// The six ordinary waves of stage 4, by their index in the stage's director (0 to 5). Each
// spawns its enemies over time, finishes on its own timer whatever became of its enemies and
// then names the next wave, any of the six (rand() mod 6), except the sokowir group, which is
// always followed by the szyszka trio. No wave owns its enemies.
#pragma once

#include <cstdint>

#include "projects/game/waves/Wave.h"

// The ordinary waves of stage 4, and so the range of their successors.
constexpr std::int32_t Stage4WaveCount = 6;

// Wave 0: eight hindus in a V, one every 0.4 s, entering ever wider on alternating sides (0, 50,
// -100, 150, ... 350) so that all of them cross x = 0 as they reach z = 0.
class Stage4HindusVWave : public Wave {
public:
    static constexpr std::int32_t Hindus = 8;
    static constexpr float Tick = 0.4f;

    float timer = 0.0f;
    std::int32_t count = 0;

    Stage4HindusVWave();
    static Wave* Create();
    // Finished 2.5 s after the eighth.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 1: d + 10 mines at once, scattered along the top.
class Stage4MineFieldWave : public Wave {
public:
    float timer = 0.0f;

    Stage4MineFieldWave();
    static Wave* Create();
    // Finished 3 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 2: three szyszkas at once, one down the middle and two spreading from its sides.
class Stage4SzyszkaTrioWave : public Wave {
public:
    float timer = 0.0f;

    Stage4SzyszkaTrioWave();
    static Wave* Create();
    // Finished 2 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 3: 5 to 12 jackals, one every 0.4 s, fanned within 0.8 radians of straight down from the
// top, or of straight across from the left or the right edge (the side drawn once).
class Stage4JackalFanWave : public Wave {
public:
    static constexpr float Tick = 0.4f;
    static constexpr float Speed = 250.0f;

    float timer = 0.0f;
    std::int32_t spawned = 0;
    std::int32_t total;  // rand() mod 8 + 5
    std::uint8_t side;   // 0 the top, 1 the left edge, 2 the right edge

    Stage4JackalFanWave();
    static Wave* Create();
    // Finished 2 s after the last jackal.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 4: a sokowir down the middle between two weaving jackals, at once.
class Stage4SokowirGroupWave : public Wave {
public:
    // The wave that always follows this one.
    static constexpr std::int32_t Successor = 2;

    float timer = 0.0f;

    Stage4SokowirGroupWave();
    static Wave* Create();
    // Finished 3 s after the start, naming the szyszka trio.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 5: 4 to 7 gruszkas from random places along the top, one every 0.8 s.
class Stage4GruszkaStreamWave : public Wave {
public:
    static constexpr float Tick = 0.8f;

    float timer = 0.0f;
    std::int32_t spawned = 0;
    std::int32_t total;  // rand() mod 4 + 4

    Stage4GruszkaStreamWave();
    static Wave* Create();
    // Finished 2 s after the last gruszka.
    WaveResult* Update(WaveResult* out, float dt) override;
};
