// Frame pacing: padding frames whose swap did not wait for the display to one refresh period.
#include "platform/d3d9/FramePacer.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace d3d9impl {

namespace {
constexpr int64_t kNanosPerSecond = 1000000000;
}

int64_t MonotonicPacingClock::Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * kNanosPerSecond + t.tv_nsec;
}

void MonotonicPacingClock::SleepUntil(int64_t time) {
    timespec t{static_cast<time_t>(time / kNanosPerSecond), static_cast<long>(time % kNanosPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

int64_t FramePacer::PeriodOf(unsigned refreshHz) {
    return kNanosPerSecond / static_cast<int64_t>(refreshHz ? refreshHz : 60);
}

void FramePacer::Configure(bool waitForRefresh, unsigned refreshHz) {
    waits = waitForRefresh;
    period = PeriodOf(refreshHz);
    started = false;
    padding = false;
    earlyStreak = calmStreak = 0;
}

void FramePacer::FramePresented() {
    const int64_t now = clock.Now();
    if (!waits || !started) {
        started = true;
        last = now;
        return;
    }
    const int64_t due = last + period;
    const int64_t jitter = period / 8;
    const bool early = now < due - jitter;
    // A frame sooner than a refresh means the swap did not wait for the display. One such frame
    // also follows a waited swap that returned late, so padding starts with the second in a row;
    // it stops after a run of frames that took a period or more (nothing left to pad).
    if (early) {
        calmStreak = 0;
        if (++earlyStreak >= 2) padding = true;
    } else {
        earlyStreak = 0;
        if (padding && ++calmStreak >= kCalmFrames) padding = false;
    }
    if (padding && now < due) {
        clock.SleepUntil(due);
        last = due;  // the schedule, not the wake-up: oversleeping does not add up
    } else if (early || (!padding && now <= due + jitter)) {
        last = now;  // not padded: a waited swap follows the display's own timing
    } else {
        // A late frame: the next one may be shorter to keep the rate, but by one period at most.
        last = std::max(due, now - period);
    }
}

}  // namespace d3d9impl
