// Measures each pass of the main loop with the performance counter or the millisecond clock.
#pragma once

#include <cstdint>

class FrameTimer {
public:
    // With highResolution asked and a performance counter present the counter is used,
    // otherwise timeGetTime; the first Update measures the time since construction.
    explicit FrameTimer(bool highResolution);

    // elapsed = (now - last) x secondsPerTick; last = now. No clamping, no smoothing.
    void Update();
    double GetElapsedSeconds() const { return elapsed; }

    std::uint8_t highResolution = 0;
    double elapsed = 0.0;
    double secondsPerTick = 0.0;
    std::int64_t frequency = 0;
    std::int64_t now = 0;
    std::int64_t last = 0;
};
