// Frame pacing for presentation intervals the driver does not honour. An interval of one means one
// frame per display refresh; some drivers (software OpenGL on a virtual display) return from the
// swap at once. The pacer measures the time between presented frames and, when a frame arrives
// sooner than the refresh period, waits out the rest of the period itself.
#pragma once

#include <cstdint>

namespace d3d9impl {

// The pacer's clock: a monotonic time in nanoseconds and a wait until such a time.
class PacingClock {
public:
    virtual ~PacingClock() = default;
    virtual int64_t Now() = 0;
    virtual void SleepUntil(int64_t time) = 0;
};

// CLOCK_MONOTONIC with an absolute clock_nanosleep (no drift from relative sleeps).
class MonotonicPacingClock final : public PacingClock {
public:
    int64_t Now() override;
    void SleepUntil(int64_t time) override;
};

class FramePacer {
public:
    explicit FramePacer(PacingClock& clock) : clock(clock) {}

    // Display refresh rate in Hz (0, as unknown displays report it, counts as 60) and whether
    // presentation waits for a refresh (false for an immediate interval). Starts a new schedule.
    void Configure(bool waitForRefresh, unsigned refreshHz);

    // Called when a swap has returned: waits out the rest of the refresh period when frames come
    // sooner than one period after the previous one (the swap does not wait for the display).
    void FramePresented();

    int64_t Period() const { return period; }
    static int64_t PeriodOf(unsigned refreshHz);

private:
    PacingClock& clock;
    bool waits = false;
    int64_t period = PeriodOf(0);
    bool started = false;
    int64_t last = 0;      // the time the previous frame was due (or came)
    bool padding = false;  // the swap does not wait: frames are padded to the period
    int earlyStreak = 0;   // frames in a row that came sooner than a refresh
    int calmStreak = 0;    // frames in a row, while padding, that did not
    static constexpr int kCalmFrames = 8;
};

}  // namespace d3d9impl
