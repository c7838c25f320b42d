// The front end on a real X display (Xvfb): the logo screen, the main menu with a list of profiles
// and the help screen over it, as the main loop runs them, with the clicks typed by xdotool. Each
// screen's back buffer is kept as a PNG beside the test for a look by eye.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/Win32System.h"
#include "projects/game/frontend/LogoState.h"
#include "projects/game/frontend/MenuState.h"
#include "projects/game/menus/HelpState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "tests/integration/game/MainLoopDrive.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

constexpr const char* Title = "Skyvorn front end test";

using mainloopdrive::RunCommand;
using mainloopdrive::RunFrames;
using mainloopdrive::SavePng;

std::string XWindowId() { return mainloopdrive::XWindowId(Title); }

// Pixels of a layout box (1024 x 768 units) brighter than `level` in their sum of channels.
int Bright(const enginedemo::Screenshot& s, int x0, int y0, int x1, int y1, int level) {
    int lit = 0;
    const float sx = s.width / 1024.0f, sy = s.height / 768.0f;
    for (int y = static_cast<int>(y0 * sy); y < static_cast<int>(y1 * sy); ++y) {
        for (int x = static_cast<int>(x0 * sx); x < static_cast<int>(x1 * sx); ++x) {
            const std::uint32_t rgb = s.Rgb(x, y);
            if (static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) > level) ++lit;
        }
    }
    return lit;
}

TEST(FrontEndScreens, LogoMenuWithProfilesAndHelp) {
    setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
    ASSERT_TRUE(enginedemo::StartEngineForScene(false, Title, SKYVORN_DATA_ARCHIVE));
    const std::string savePath = std::string(SKYVORN_SHEET_DIR) + "/frontend_save.dat";
    g_MenuSaveFile = savePath.c_str();
    const char* names[] = {"Kestrel", "Moth_Rider", "ashwing", "Vorn", "Tallow", "Quill"};
    for (int i = 0; i < 6; ++i) {
        ProfileRecord p;
        p.name = names[i];
        p.score = 48210 - i * 6150;
        p.bestDifficulty = static_cast<std::uint8_t>(i % 3);
        p.bestStage = static_cast<std::uint8_t>((5 - i) % 4);
        p.Name_num = i == 1 ? 2 : 0;
        g_Profiles.push_back(p);
    }
    g_CurrentProfile = 1;

    PushLogoScreen();
    enginedemo::Screenshot logo;
    RunFrames(240, &logo);  // 4 s: faded in, before the fade-out
    SavePng("frontend_logo.png", logo);
    EXPECT_GT(Bright(logo, 380, 170, 644, 430, 300), 2000) << "the emblem shows";
    EXPECT_GT(Bright(logo, 250, 470, 774, 570, 400), 1500) << "the studio's name shows";
    EXPECT_EQ(Bright(logo, 0, 0, 120, 120, 60), 0) << "black around it";

    RunFrames(300);  // the fade-out, the switch and the menu's 2 s fade-in
    auto* menu = dynamic_cast<MenuState*>(g_ScreenFader->next);
    ASSERT_NE(menu, nullptr);
    const std::string id = XWindowId();
    ASSERT_FALSE(id.empty());
    RunCommand("xdotool windowfocus " + id + " 2>/dev/null");
    RunFrames(3);
    menu->cursorX = 560.0f * GetScreenWidth() / 1024.0f;
    menu->cursorY = 360.0f * GetScreenHeight() / 768.0f;
    enginedemo::Screenshot shown;
    RunFrames(2, &shown);
    SavePng("frontend_menu.png", shown);
    EXPECT_GT(Bright(shown, 66, 240, 300, 450, 450), 400) << "the profile names are printed";
    EXPECT_GT(Bright(shown, 800, 225, 900, 420, 450), 150) << "the side buttons are printed";

    // HELP, clicked with the real mouse button.
    menu->cursorX = 845.0f * GetScreenWidth() / 1024.0f;
    menu->cursorY = 350.0f * GetScreenHeight() / 768.0f;
    RunCommand("xdotool click --window " + id + " 1");
    RunFrames(30);
    ASSERT_NE(dynamic_cast<HelpState*>(g_ScreenFader->next), nullptr);
    enginedemo::Screenshot help;
    RunFrames(2, &help);
    SavePng("frontend_help.png", help);
    EXPECT_GT(Bright(help, 330, 160, 700, 230, 400), 1000) << "the title shows";
    EXPECT_GT(Bright(help, 200, 270, 820, 600, 450), 3000) << "the controls show";
    RunCommand("xdotool key --window " + id + " Escape");
    RunFrames(10);
    EXPECT_EQ(g_ScreenFader->next, menu);

    StateStack::DeleteAll();
    g_Profiles.clear();
    g_CurrentProfile = -1;
    enginedemo::StopEngineForScene();
}

}  // namespace
