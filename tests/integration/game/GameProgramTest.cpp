// The game's start into play on a real X display (Xvfb): the stack the program builds, driven by
// keys and mouse typed into the window with xdotool as a player would, frame by frame as the main
// loop runs them. The player shows at its start, flies right on the arrow key, aims up with the
// mouse and fires while the button is held, and collects a pickup it touches; screenshots of the
// back buffer show it (kept as PNG files beside the test for a look by eye).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/Win32System.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/BonusVisual.h"
#include "tests/integration/game/MainLoopDrive.h"
#include "tests/integration/game/PlainSky.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

constexpr const char* Title = "Skyvorn game test";

using mainloopdrive::RunCommand;
using mainloopdrive::RunFrames;
using mainloopdrive::SavePng;

std::string XWindowId() { return mainloopdrive::XWindowId(Title); }

// Pixels of a box around (cx, cy) that stand out from the backdrop's dark blue.
int LitPixels(const enginedemo::Screenshot& s, int cx, int cy, int halfX, int halfY) {
    int lit = 0;
    for (int y = cy - halfY; y <= cy + halfY; ++y) {
        for (int x = cx - halfX; x <= cx + halfX; ++x) {
            if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
            const std::uint32_t rgb = s.Rgb(x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            if (r + g + b > 8 + 10 + 24 + 60) ++lit;
        }
    }
    return lit;
}

// The screen point of the world point (x, 0, z) as the stage projects it.
void ToScreen(const Stage& stage, float x, float z, int* sx, int* sy) {
    D3DXMATRIX view;
    stage.camera.GetViewMatrix(&view);
    const D3DXVECTOR3 world(x, 0.0f, z);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &world, &stage.viewport, &stage.projection, &view, nullptr);
    *sx = static_cast<int>(screen.x);
    *sy = static_cast<int>(screen.y);
}

TEST(GameProgram, ThePlayerFliesAimsFiresAndCollects) {
    setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
    ASSERT_TRUE(enginedemo::StartEngineForScene(false, Title, SKYVORN_DATA_ARCHIVE));
    PushFirstStage();
    Stage* stage = g_Stage;
    ASSERT_NE(stage, nullptr);
    // What is lit is surveyed against the plain backdrop; the stage's sky has a test of its own.
    gamescreenshot::UsePlainBackdrop(stage);
    auto* player = dynamic_cast<Player*>(stage->player);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->assetProblems.empty()) << player->assetProblems.front();

    enginedemo::Screenshot start;
    RunFrames(150, &start);  // past the 2 s fade-in
    SavePng("game_start.png", start);
    int sx = 0, sy = 0;
    ToScreen(*stage, player->x, player->z, &sx, &sy);
    EXPECT_GT(LitPixels(start, sx, sy, 40, 40), 200) << "the player shows at its start";
    int ex = 0, ey = 0;
    ToScreen(*stage, 250.0f, 250.0f, &ex, &ey);
    EXPECT_EQ(LitPixels(start, ex, ey, 40, 40), 0) << "nothing but the backdrop far from the player";

    const std::string id = XWindowId();
    ASSERT_FALSE(id.empty());
    RunCommand("xdotool mousemove --window " + id + " 512 384");
    RunCommand("xdotool windowfocus " + id + " 2>/dev/null");
    RunFrames(5);

    // Fly right.
    RunCommand("xdotool keydown Right");
    RunFrames(40);
    RunCommand("xdotool keyup Right");
    RunFrames(40);
    EXPECT_GT(player->x, 100.0f) << "the right arrow flies the player right";
    enginedemo::Screenshot moved;
    RunFrames(1, &moved);
    SavePng("game_moved.png", moved);
    ToScreen(*stage, player->x, player->z, &sx, &sy);
    EXPECT_GT(LitPixels(moved, sx, sy, 40, 40), 200) << "the player shows where it flew";

    // Aim up the screen ahead of the player and hold the gun down.
    RunCommand("xdotool mousemove_relative -- 60 -150");
    RunFrames(3);
    EXPECT_LT(stage->cursorY, 384.0f) << "the cursor follows the mouse";
    RunCommand("xdotool mousedown 1");
    enginedemo::Screenshot firing;
    RunFrames(20, &firing);
    RunCommand("xdotool mouseup 1");
    RunFrames(2);
    SavePng("game_firing.png", firing);
    EXPECT_GT(stage->gunShots, 5) << "the held button fires";
    EXPECT_LT(std::fabs(player->aimAngle), 1.0f) << "the gun turns up the screen";
    ToScreen(*stage, player->x, player->z + 150.0f, &ex, &ey);
    EXPECT_GT(LitPixels(firing, ex, ey, 60, 60), 10) << "shots fly ahead of the player";

    // A pickup falling on the player is collected.
    const std::int32_t rockets = player->rockets;
    const int collects = stage->soundRequests[StageSound::Collect];
    stage->SpawnSinglePickup(player->x, player->z + 10.0f, BonusKind::Rockets, 5);
    RunFrames(10);
    EXPECT_EQ(player->rockets, rockets + 5);
    EXPECT_EQ(stage->lists[ObjectList::Pickups], nullptr);
    EXPECT_GT(stage->soundRequests[StageSound::Collect], collects);

    StateStack::DeleteAll();
    EXPECT_EQ(g_Stage, nullptr);
    enginedemo::StopEngineForScene();
}

}  // namespace
