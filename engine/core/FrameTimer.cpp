/*
 * Turns clock ticks into seconds per pass; the constructor fixes the clock and its scale, and
 * Update keeps to that choice.
 */
#include "engine/core/FrameTimer.h"

#include "platform/win32/Win32System.h"

FrameTimer::FrameTimer(bool highResolutionAsked) {
    LARGE_INTEGER value{};
    if (highResolutionAsked && QueryPerformanceFrequency(&value) && value.QuadPart > 0) {
        highResolution = 1;
        frequency = value.QuadPart;
        secondsPerTick = 1.0 / static_cast<double>(frequency);
        QueryPerformanceCounter(&value);
        last = value.QuadPart;
    } else {
        highResolution = 0;
        last = timeGetTime();
        secondsPerTick = 0.001;
    }
    now = last;
}

void FrameTimer::Update() {
    if (highResolution) {
        LARGE_INTEGER value{};
        QueryPerformanceCounter(&value);
        now = value.QuadPart;
    } else {
        now = timeGetTime();
    }
    // Subtracting as integers first keeps precision when the counter is large; 16 milliseconds
    // times 0.001 gives 0.016 seconds.
    elapsed = static_cast<double>(now - last) * secondsPerTick;
    last = now;
}
