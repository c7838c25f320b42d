// Runs a stage as a sequence of waves: owns the running waves, starts the successors they ask
// for, keeps the stage clock, and inserts the two set pieces, a mid-boss after every 85 s of
// normal waves and the boss once the stage's length has been played, each announced by the
// stage's Warning state. Reports the stage done once a wave finishes during the boss phase.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "projects/game/waves/Wave.h"

class WaveDirector {
public:
    static constexpr float MidBossInterval = 85.0f;

    float stageLength;
    float elapsed = 0.0f;       // advances only while the mid-boss timer is below 85
    float midBossTimer = 0.0f;  // advances only outside the mid-boss phase
    std::uint8_t midBossPhase = 0;
    std::uint8_t bossPhase = 0;
    std::uint8_t stageDone = 0;
    std::vector<std::unique_ptr<Wave>> waves;  // running, in start order
    std::vector<WaveFactory> factories;
    WaveFactory midBossFactory = nullptr;
    WaveFactory bossFactory = nullptr;

    explicit WaveDirector(float stageLength) : stageLength(stageLength) {}
    WaveDirector(const WaveDirector&) = delete;
    WaveDirector& operator=(const WaveDirector&) = delete;
    // Deletes every running wave; objects they own stop naming them.
    ~WaveDirector();

    void AddFactory(WaveFactory factory);
    // 0: the mid-boss factory, 1: the boss factory; any other value is ignored.
    void SetSpecialFactory(std::int32_t which, WaveFactory factory);
    // Starts wave `index`, or a random one (crt::rand() mod the factory count) for a negative
    // index. An index outside the factories, a null factory, or a random choice among no
    // factories starts nothing.
    void StartWave(std::int32_t index);
    // The factory's new wave, not started; null for an index outside the factories.
    Wave* CreateWave(std::int32_t index);
    // One frame; returns stageDone.
    std::uint8_t Update(float dt);

private:
    void Launch(WaveFactory factory);
};
