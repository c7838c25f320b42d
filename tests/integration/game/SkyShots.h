// For the sky screenshot tests: frames of the real stack in play, PNG files of them beside the test,
// and the channel means of boxes of the screen (the play field between the HUD's rows by default).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/Win32System.h"
#include "tests/integration/game/MainLoopDrive.h"
#include "tools/enginedemo/EngineScene.h"

namespace skyshots {

// Runs `count` frames of 1/60 s through the stack; the last one is captured into `last` if given.
inline void RunFrames(int count, enginedemo::Screenshot* last = nullptr) { mainloopdrive::RunFrames(count, last, 1); }

using mainloopdrive::SavePng;

// Channel means (0..255) of a box of the screen; its pixels brighter than `litSum` in r + g + b, and
// those with a channel at full strength.
struct BoxMeans {
    double red = 0, green = 0, blue = 0;
    int pixels = 0, lit = 0, saturated = 0;
    double Value() const { return (red + green + blue) / 3.0; }
};

inline BoxMeans Measure(const enginedemo::Screenshot& s, int x0, int y0, int x1, int y1, int litSum = 150) {
    BoxMeans m;
    for (int y = std::max(y0, 0); y < std::min(y1, s.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, s.width); ++x) {
            const std::uint32_t rgb = s.Rgb(x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            m.red += r, m.green += g, m.blue += b;
            ++m.pixels;
            if (r + g + b > litSum) ++m.lit;
            if (r == 255 || g == 255 || b == 255) ++m.saturated;
        }
    }
    if (m.pixels > 0) m.red /= m.pixels, m.green /= m.pixels, m.blue /= m.pixels;
    return m;
}

// The play field between the HUD's top and bottom rows.
inline BoxMeans Field(const enginedemo::Screenshot& s, int litSum = 150) {
    return Measure(s, 0, s.height / 10, s.width, s.height * 9 / 10, litSum);
}

}  // namespace skyshots
