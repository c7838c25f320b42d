// The six ordinary waves of stage 3, by their index in the stage's director (0 to 5). Each
// spawns its enemies over time, finishes on its own rule and then names the next wave, any of
// the six (rand() mod 6); the crystal chain may name itself again. Only the flyer paths own their
// enemies and finish once every flyer is gone; the others finish on their timers whatever became
// of their enemies.
#pragma once

#include <cstdint>
#include <memory>

#include "projects/game/waves/Wave.h"

class BezierPath;

// The ordinary waves of stage 3, and so the range of their successors.
constexpr std::int32_t Stage3WaveCount = 6;

// Wave 0: two crushers from the left and right edges, at once.
class Stage3CrusherPairWave : public Wave {
public:
    float timer = 0.0f;

    Stage3CrusherPairWave();
    static Wave* Create();
    // Finished 2.5 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 1: d + 10 mines from random places along the top, one every 0.2 s.
class Stage3MineStreamWave : public Wave {
public:
    static constexpr float Tick = 0.2f;

    float timer = 0.0f;
    std::int32_t count = 0;

    static Wave* Create();
    // Finished 2 s after the last mine.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 2: eight fighters from random places along the top, one every 0.5 s.
class Stage3AwingStreamWave : public Wave {
public:
    static constexpr std::int32_t Awings = 8;
    static constexpr float Tick = 0.5f;

    std::int32_t count = 0;
    float timer = 0.0f;

    static Wave* Create();
    // Finished 2.5 s after the eighth.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 3: one station from a random place along the top.
class Stage3StationWave : public Wave {
public:
    float timer = 0.0f;

    Stage3StationWave();
    static Wave* Create();
    // Finished 3.5 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 4: a chain of 20 crystal pieces on one sine down the screen, a piece every 0.1 s from the
// same start, so that they trail one another: the head, then middle and bind pieces in turn. The
// chain's place and its sine's amplitude and frequency are drawn. The pieces are not the wave's.
class Stage3CrystalChainWave : public Wave {
public:
    static constexpr std::int32_t Pieces = 20;
    static constexpr float Tick = 0.1f;

    float timer = 0.0f;
    std::int32_t count = 0;
    float x;
    float amplitudeOffset;
    float frequencyOffset;

    Stage3CrystalChainWave();
    static Wave* Create();
    // Finished in the frame of the last piece; then it names itself (index 4) with a chance of
    // 252 in 666, else any of the six.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 5: fourteen flyers on two mirrored paths, one every 0.3 s, alternating between them,
// each shifted down by an offset of its tick and holding its first volley 0.15 s longer than the
// one before; from d 3 on a mine on every tick, until the last flyer is gone.
class Stage3FlyerPathWave : public Wave {
public:
    static constexpr std::int32_t Flyers = 14;
    static constexpr float Tick = 0.3f;

    std::unique_ptr<BezierPath> pathA;
    std::unique_ptr<BezierPath> pathB;  // pathA mirrored
    float timer = 0.0f;
    std::int32_t tick = 0;
    std::int32_t removed = 0;

    Stage3FlyerPathWave();
    ~Stage3FlyerPathWave() override;
    static Wave* Create();
    // Finished once all fourteen flyers are out and gone (shot or out of the field).
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};
