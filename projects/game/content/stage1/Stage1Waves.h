// The eight ordinary waves of stage 1, by their index in the stage's director (0 to 7). Each
// spawns its enemies over time, finishes on its own rule and then names the next wave, any of
// the eight (rand() mod 8). Only the two path waves own their path enemies and finish once every
// one of them is gone; the others finish on their timers whatever became of their enemies.
#pragma once

#include <cstdint>
#include <memory>

#include "projects/game/waves/Wave.h"

class BezierPath;

// The ordinary waves of stage 1, and so the range of their successors.
constexpr std::int32_t Stage1WaveCount = 8;

// Wave 0: three fighters in a wedge at once.
class Stage1FighterTrioWave : public Wave {
public:
    float timer = 0.0f;

    Stage1FighterTrioWave();
    static Wave* Create();
    // Finished 2.5 - 0.05d s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 1: 2d + 15 mines from the top and side edges, one every 0.2 - 0.012d s, thrown at a
// random point (d < 3), near the player (d 3 and 4) or at the player (d 5 and above).
class Stage1MineStreamWave : public Wave {
public:
    std::int32_t count = 0;
    float timer = 0.0f;

    static Wave* Create();
    // Finished once every mine is out and 1.5 s have passed since the last.
    WaveResult* Update(WaveResult* out, float dt) override;
};

// The velocity of a mine thrown from (fromX, fromZ) at (toX, toZ) with `speed`; straight down
// the screen when the two points coincide (there is no direction between them).
void MineThrow(float fromX, float fromZ, float toX, float toZ, float speed, float& vx, float& vz);

// Wave 2: twelve interceptors trailing along one of three path layouts, one every 0.4 s, with a
// pot every fifth tick.
class Stage1CeptorPathWave : public Wave {
public:
    static constexpr std::int32_t Ceptors = 12;

    std::unique_ptr<BezierPath> pathA;
    std::unique_ptr<BezierPath> pathB;  // layout 2 only
    std::uint8_t layout = 0;            // 0: from the left, 1: mirrored, 2: two mirrored loops
    float timer = 0.0f;
    std::int32_t tick = 0;
    std::int32_t removed = 0;

    Stage1CeptorPathWave();
    ~Stage1CeptorPathWave() override;
    static Wave* Create();
    // Finished once all twelve interceptors are out and gone (shot or out of the field).
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};

// Wave 3: two interceptors at once, then d/3 + 3 rabbits every 2.2 s, a mirrored pair whenever
// the rabbit is drawn more than 80 from the centre.
class Stage1CeptorRabbitWave : public Wave {
public:
    float timer = 0.0f;
    std::int32_t count = 0;

    Stage1CeptorRabbitWave();
    static Wave* Create();
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 4: six mines at once, then d/3 + 3 birds every 1.5 s.
class Stage1MineBirdWave : public Wave {
public:
    float timer = 0.0f;
    std::int32_t count = 0;

    Stage1MineBirdWave();
    static Wave* Create();
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 5: three pots down the three lanes x = -300, 0 and 300 in a random order, every 1.5 s.
class Stage1PotLanesWave : public Wave {
public:
    float timer = 0.0f;
    std::int32_t count = 0;
    std::uint8_t lanes[3] = {0, 1, 2};

    Stage1PotLanesWave();
    static Wave* Create();
    WaveResult* Update(WaveResult* out, float dt) override;
};

// Wave 6: five fighters along a sweeping path, one every 0.8 s, and a straight fighter every
// 1.6 s until the path fighters are gone.
class Stage1FighterPathWave : public Wave {
public:
    static constexpr std::int32_t PathFighters = 5;

    std::unique_ptr<BezierPath> path;
    float timer = 0.0f;
    std::int32_t tick = 0;
    std::int32_t removed = 0;

    Stage1FighterPathWave();
    ~Stage1FighterPathWave() override;
    static Wave* Create();
    WaveResult* Update(WaveResult* out, float dt) override;
    void OnMemberRemoved(GameObject* member) override;
};

// Wave 7: a pot between two rabbits, at once.
class Stage1PotRabbitWave : public Wave {
public:
    float timer = 0.0f;

    Stage1PotRabbitWave();
    static Wave* Create();
    // Finished 2.5 s after the start.
    WaveResult* Update(WaveResult* out, float dt) override;
};
