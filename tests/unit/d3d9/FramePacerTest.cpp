// Frame pacing against a fake clock: early swaps padded to the refresh period, waited swaps and
// immediate presentation left alone, long frames caught up by one period at most.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/FramePacer.h"

namespace {

using d3d9impl::FramePacer;

constexpr int64_t kMs = 1000000;
constexpr int64_t kPeriod60 = 1000000000 / 60;

// Time stands still except when a frame's work advances it or the pacer sleeps; a sleep may
// overshoot its target as a real one does.
class FakeClock final : public d3d9impl::PacingClock {
public:
    int64_t Now() override { return now; }
    void SleepUntil(int64_t time) override {
        ++sleeps;
        if (time > now) now = time + overshoot;
    }
    int64_t now = 1000 * kMs;
    int64_t overshoot = 0;
    int sleeps = 0;
};

// Presents one frame per work duration and returns the time at which each Present returned.
std::vector<int64_t> PresentFrames(FakeClock& clock, FramePacer& pacer, const std::vector<int64_t>& work) {
    std::vector<int64_t> presented;
    for (int64_t w : work) {
        clock.now += w;
        pacer.FramePresented();
        presented.push_back(clock.now);
    }
    return presented;
}

struct RateCase {
    unsigned hz;
    int64_t period;
};

TEST(FramePacer, SwapsThatReturnEarlyArePaddedToTheRefreshPeriod) {
    const RateCase cases[] = {{0, kPeriod60}, {60, kPeriod60}, {75, 1000000000 / 75}, {144, 1000000000 / 144}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.hz);
        FakeClock clock;
        FramePacer pacer(clock);
        pacer.Configure(true, c.hz);
        EXPECT_EQ(pacer.Period(), c.period);
        const std::vector<int64_t> times = PresentFrames(clock, pacer, std::vector<int64_t>(30, 2 * kMs));
        // The first early frame could be a waited swap's catch-up; from the second on, every frame
        // takes one period.
        EXPECT_EQ(times[1] - times[0], 2 * kMs);
        for (size_t i = 2; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], c.period) << "frame " << i;
        EXPECT_EQ(clock.sleeps, 28);
    }
}

TEST(FramePacer, OversleepingDoesNotSlowTheRate) {
    FakeClock clock;
    clock.overshoot = kMs / 2;
    FramePacer pacer(clock);
    pacer.Configure(true, 60);
    const std::vector<int64_t> times = PresentFrames(clock, pacer, std::vector<int64_t>(121, 3 * kMs));
    // 119 periods after the second frame (the first padded one ends the 120th), give or take the
    // last wake-up's overshoot.
    EXPECT_GE(times.back() - times[1], 119 * kPeriod60);
    EXPECT_LE(times.back() - times[1], 119 * kPeriod60 + kMs);
}

TEST(FramePacer, SwapsThatWaitedForTheDisplayAreNotPadded) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Configure(true, 60);
    // A synchronised swap returns about one period after the previous one, a little early or late;
    // one that returned late (the thread was held up) is followed by one that comes early.
    const std::vector<int64_t> work = {kPeriod60,           kPeriod60 - kMs, kPeriod60 + kMs / 2, kPeriod60 - kMs / 4,
                                       kPeriod60,           2 * kPeriod60,   kPeriod60 - kMs,     kPeriod60 + 4 * kMs,
                                       kPeriod60 - 4 * kMs, kPeriod60,       kPeriod60 + kMs,     kPeriod60};
    const std::vector<int64_t> times = PresentFrames(clock, pacer, work);
    EXPECT_EQ(clock.sleeps, 0);
    int64_t expected = times.front();
    for (size_t i = 1; i < work.size(); ++i) {
        expected += work[i];
        EXPECT_EQ(times[i], expected) << "frame " << i;
    }
}

TEST(FramePacer, ImmediatePresentationNeverWaits) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Configure(false, 60);
    const std::vector<int64_t> times = PresentFrames(clock, pacer, std::vector<int64_t>(50, kMs));
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(times.back() - times.front(), 49 * kMs);
}

TEST(FramePacer, ALongFrameIsCaughtUpByOnePeriodAtMost) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Configure(true, 60);
    std::vector<int64_t> work(10, 4 * kMs);
    work.push_back(100 * kMs);  // a stall of six periods
    work.insert(work.end(), 20, 4 * kMs);
    const std::vector<int64_t> times = PresentFrames(clock, pacer, work);
    const int64_t stall = times[10];
    for (size_t k = 1; k < 20; ++k) {
        // The frames after the stall together make up for one period, not for the six it lasted.
        EXPECT_GE(times[10 + k] - stall, static_cast<int64_t>(k - 1) * kPeriod60) << "frame " << k;
    }
    for (size_t i = 13; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], kPeriod60) << "frame " << i;
}

TEST(FramePacer, LightFramesBetweenHeavyOnesKeepTheRate) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Configure(true, 60);
    // Light frames of 3 ms until padding has started, then heavy frames (one over a period, one
    // just under) each followed by a light one.
    std::vector<int64_t> work(4, 3 * kMs);
    for (int i = 0; i < 30; ++i) {
        work.push_back(i % 2 ? 25 * kMs : 15 * kMs);
        work.push_back(3 * kMs);
    }
    const std::vector<int64_t> times = PresentFrames(clock, pacer, work);
    // Each heavy frame and the light one after it take two periods together.
    for (size_t i = 5; i < times.size(); i += 2) EXPECT_EQ(times[i] - times[i - 2], 2 * kPeriod60) << "frame " << i;
}

TEST(FramePacer, PaddingEndsWhenFramesStopComingEarly) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Configure(true, 60);
    PresentFrames(clock, pacer, std::vector<int64_t>(10, 3 * kMs));
    // The display starts waiting (or the frames fill a period): ten frames of about one period,
    // then a single one that came 4 ms early, as a waited swap does after a late return.
    std::vector<int64_t> work(10, kPeriod60);
    work.push_back(kPeriod60 - 4 * kMs);
    const int sleepsBefore = clock.sleeps;
    const std::vector<int64_t> times = PresentFrames(clock, pacer, work);
    EXPECT_EQ(clock.sleeps, sleepsBefore);
    EXPECT_EQ(times.back() - times[times.size() - 2], kPeriod60 - 4 * kMs);
}

TEST(FramePacer, ConfigureStartsANewSchedule) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Configure(true, 60);
    PresentFrames(clock, pacer, {kMs, kMs});
    const int64_t before = clock.now;
    pacer.Configure(true, 60);  // as after a device reset
    PresentFrames(clock, pacer, {kMs});
    EXPECT_EQ(clock.now, before + kMs);
}

}  // namespace
