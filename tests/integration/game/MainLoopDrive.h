// Driving the game's stack on a real X display as the main loop runs it: shell commands (xdotool
// for the keys and the mouse), the X window found by its title, frames at 60 per second with the
// last one's back buffer captured when asked, and screenshots kept as PNG files beside the test.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/Win32System.h"
#include "tools/enginedemo/EngineScene.h"

namespace mainloopdrive {

// The command's standard output (empty when it could not be started).
inline std::string RunCommand(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

// The X id of the first window titled exactly `title` (empty when there is none).
inline std::string XWindowId(const char* title) {
    const std::string out = RunCommand(std::string("xdotool search --name '^") + title + "$' 2>/dev/null");
    const std::size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end);
}

// Frames as the main loop runs them, at 60 per second with a pause of `pauseMs` after each; the
// last one's back buffer is captured when asked.
inline void RunFrames(int count, enginedemo::Screenshot* shot = nullptr, int pauseMs = 2) {
    for (int i = 0; i < count; ++i) {
        PumpMessages();
        PollInput();
        StateStack::UpdateAll(1.0 / 60.0, GetInputState());
        IDirect3DDevice9* device = GetDevice();
        device->BeginScene();
        StateStack::DrawAll();
        if (shot && i == count - 1) enginedemo::CaptureBackBuffer(shot);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        Sleep(pauseMs);
    }
}

// Keeps the screenshot as `name` in the test's sheet folder.
inline void SavePng(const std::string& name, const enginedemo::Screenshot& s) {
    const auto png = imagefile::EncodePng(s.width, s.height, s.rgba, false);
    if (FILE* f = std::fopen((std::string(SKYVORN_SHEET_DIR) + "/" + name).c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

}  // namespace mainloopdrive
