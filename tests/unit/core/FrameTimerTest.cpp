/*
 * Checks the frame timer on both of its clocks against real sleeps: each Update measures the time
 * since the previous one, or since construction for the first.
 */
#include "engine/core/FrameTimer.h"

#include "platform/win32/Win32System.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrameTimer, FirstUpdateMeasuresTheTimeSinceConstruction) {
    for (bool highResolution : {true, false}) {
        FrameTimer timer(highResolution);
        EXPECT_EQ(timer.highResolution, highResolution ? 1 : 0);
        Sleep(30);
        timer.Update();
        ULONGLONG before = GetTickCount64();
        EXPECT_GE(timer.GetElapsedSeconds(), 0.029) << highResolution;
        EXPECT_LT(timer.GetElapsedSeconds(), 5.0) << highResolution;
        // The next pass measures only itself (bounded by an outside clock, whatever the load).
        timer.Update();
        ULONGLONG after = GetTickCount64();
        // The 2 ms cover clock rounding and the short gap between the first Update and the reading
        // of the outside clock. Readings 5 ms apart allow 0.007 s.
        EXPECT_LE(timer.GetElapsedSeconds(), static_cast<double>(after - before + 2) / 1000.0) << highResolution;
    }
}

TEST(FrameTimer, MillisecondClockGivesWholeMilliseconds) {
    FrameTimer timer(false);
    EXPECT_DOUBLE_EQ(timer.secondsPerTick, 0.001);
    for (int i = 0; i < 5; ++i) {
        Sleep(3);
        timer.Update();
        double ms = timer.GetElapsedSeconds() * 1000.0;
        // The tolerance admits floating-point error only, so a fraction of a millisecond would
        // fail.
        EXPECT_NEAR(ms, std::round(ms), 1e-6);
        EXPECT_GE(ms, 2.0);
    }
}

TEST(FrameTimer, CounterTimerUsesTheCounterFrequency) {
    FrameTimer timer(true);
    ASSERT_EQ(timer.highResolution, 1);
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    EXPECT_EQ(timer.frequency, frequency.QuadPart);
    EXPECT_DOUBLE_EQ(timer.secondsPerTick, 1.0 / static_cast<double>(frequency.QuadPart));
}

}  // namespace
