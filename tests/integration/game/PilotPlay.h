// A stage played in the program's own loop on a real X display (Xvfb) by the scripted pilot, whose
// keys, mouse movement and buttons are typed into the window with xdotool as a player's would be;
// and what the play tests read of the screen: how busy the stage is, where a point of the field
// shows, how much of a box is lit, and screenshots kept beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/KeyCodes.h"
#include "platform/win32/Win32System.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tools/enginedemo/EngineScene.h"

namespace pilotplay {

// Each test's window has a title of its own, so that the search finds it and not one closing.
inline std::string g_Title;

inline std::string RunCommand(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

inline std::string XWindowId() {
    const std::string out = RunCommand("xdotool search --name '^" + g_Title + "$' 2>/dev/null");
    const std::size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end);
}

inline void SavePng(const std::string& name, const enginedemo::Screenshot& s) {
    const auto png = imagefile::EncodePng(s.width, s.height, s.rgba, false);
    const std::string path = std::string(SKYVORN_SHEET_DIR) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
        std::printf("  %s\n", path.c_str());
    }
}

inline int Count(const Stage& stage, std::int32_t list) {
    int n = 0;
    for (GameObject* o = stage.lists[list]; o; o = o->next) ++n;
    return n;
}

// How busy the screen is: enemies count most, then shots and effects.
inline int Busyness(const Stage& stage) {
    return 4 * Count(stage, ObjectList::Enemies) + Count(stage, ObjectList::EnemyShots) +
           Count(stage, ObjectList::PlayerShots) + Count(stage, ObjectList::Effects);
}

// Types the difference between the last frame's input and this one's into the window: arrow keys
// down and up, the mouse moved by the frame's motion, the buttons pressed and released.
class XInput {
public:
    void Send(const stagerunner::FrameInput& input) {
        std::string command;
        static const std::pair<unsigned, const char*> kKeys[] = {
            {DIK_LEFT, "Left"}, {DIK_RIGHT, "Right"}, {DIK_UP, "Up"}, {DIK_DOWN, "Down"}};
        for (const auto& [key, name] : kKeys) {
            const bool down = input.keys.count(key) != 0, was = held.keys.count(key) != 0;
            if (down != was) command += std::string(down ? " keydown " : " keyup ") + name;
        }
        if (input.mouseDX || input.mouseDY)
            command += " mousemove_relative -- " + std::to_string(input.mouseDX) + " " + std::to_string(input.mouseDY);
        for (int b : {0, 1}) {
            if (input.buttons[b] != held.buttons[b])
                command += std::string(input.buttons[b] ? " mousedown " : " mouseup ") + (b == 0 ? "1" : "3");
        }
        held = input;
        if (!command.empty()) RunCommand("xdotool" + command);
    }
    void Release() { Send(stagerunner::FrameInput{}); }
    // After the engine has read its input, twice a second: a key or button that the window has not
    // seen go down (typed before the window had the focus) is typed again in the next frame.
    void Recheck(const InputState* state) {
        if (!state || ++frames % 30 != 0) return;
        for (auto it = held.keys.begin(); it != held.keys.end();)
            it = state->keys[*it] & KeyHeld ? std::next(it) : held.keys.erase(it);
        for (int b : {0, 1})
            if (held.buttons[b] && !(state->mouseButtons[b] & KeyHeld)) held.buttons[b] = false;
    }

private:
    stagerunner::FrameInput held;
    int frames = 0;
};

// One frame of the program's loop with the pilot's input; the back buffer captured when asked.
inline void Frame(stagerunner::ScriptedPilot& pilot, XInput& x, enginedemo::Screenshot* shot = nullptr) {
    stagerunner::FrameInput input;
    pilot.Fly(g_Stage, input);
    x.Send(input);
    PumpMessages();
    PollInput();
    x.Recheck(GetInputState());
    StateStack::UpdateAll(1.0 / 60.0, GetInputState());
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    StateStack::DrawAll();
    if (shot) enginedemo::CaptureBackBuffer(shot);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

inline void ToScreen(const Stage& stage, float x, float z, int* sx, int* sy) {
    D3DXMATRIX view;
    stage.camera.GetViewMatrix(&view);
    const D3DXVECTOR3 world(x, 0.0f, z);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &world, &stage.viewport, &stage.projection, &view, nullptr);
    *sx = static_cast<int>(screen.x);
    *sy = static_cast<int>(screen.y);
}

// Pixels of a box around (cx, cy) clearly brighter than the stage's dark space.
inline int LitPixels(const enginedemo::Screenshot& s, int cx, int cy, int halfX, int halfY) {
    int lit = 0;
    for (int y = cy - halfY; y <= cy + halfY; ++y)
        for (int x = cx - halfX; x <= cx + halfX; ++x) {
            if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
            const std::uint32_t rgb = s.Rgb(x, y);
            if (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 150) ++lit;
        }
    return lit;
}

}  // namespace pilotplay
