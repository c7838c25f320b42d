// The stage's head-up display drawn for real over the stage on a real X display (Xvfb), with the
// game's own atlas, captions and font from data.vrk: the bars, the rocket row, the texts, the boss
// bar with its name, the lock marker and the warning caption, each found at its scaled place on
// a screenshot of the back buffer in its colour (kept as a PNG file beside the test for a look
// by eye).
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
#include "projects/game/frontend/GameStart.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/integration/game/PlainSky.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        PumpMessages();
        PollInput();
        StateStack::UpdateAll(1.0 / 60.0, GetInputState());
        IDirect3DDevice9* device = GetDevice();
        device->BeginScene();
        StateStack::DrawAll();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        Sleep(2);
    }
}

// One frame drawn without an update, so that the values set for it stay as they are.
void DrawFrame(enginedemo::Screenshot* shot) {
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    StateStack::DrawAll();
    enginedemo::CaptureBackBuffer(shot);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void SavePng(const std::string& name, const enginedemo::Screenshot& s) {
    const auto png = imagefile::EncodePng(s.width, s.height, s.rgba, false);
    if (FILE* f = std::fopen((std::string(SKYVORN_SHEET_DIR) + "/" + name).c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

// What a box of the screen holds: pixels lit above the dark backdrop, and those where one channel
// leads the other two clearly.
struct BoxSurvey {
    int pixels = 0, lit = 0, red = 0, blue = 0;
    double sumRed = 0, sumGreen = 0;  // channel sums
    // The box's red over its green on the whole: well above 1 for a red, near 1 for a pale colour.
    double RedOverGreen() const { return sumRed / (sumGreen + 1.0); }
};

BoxSurvey Survey(const enginedemo::Screenshot& s, float x0, float y0, float x1, float y1) {
    BoxSurvey b;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
            const std::uint32_t rgb = s.Rgb(x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
            ++b.pixels;
            b.sumRed += r;
            b.sumGreen += g;
            if (r + g + bl > 100) ++b.lit;
            if (r > g + 40 && r > bl + 40) ++b.red;
            if (bl > r + 30 && bl > g + 15) ++b.blue;
        }
    }
    return b;
}

// A boss at a quarter of its hit points.
class ScreenshotBoss : public GameObject {
public:
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Enemy; }
    std::int32_t OnMessage(std::int32_t message, std::int32_t, void*) override {
        if (message == GameMessage::GetHp) return 300;
        if (message == GameMessage::GetMaxHp) return 1200;
        return 0;
    }
};

TEST(HudScreenshot, TheHudShowsAtItsScaledPlacesOverTheStage) {
    setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
    ASSERT_TRUE(enginedemo::StartEngineForScene(false, "Skyvorn HUD test", SKYVORN_DATA_ARCHIVE));
    PushFirstStage();
    Stage* stage = g_Stage;
    ASSERT_NE(stage, nullptr);
    // What is lit is surveyed against the plain backdrop; the stage's sky has a test of its own.
    gamescreenshot::UsePlainBackdrop(stage);
    auto* player = dynamic_cast<Player*>(stage->player);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(stage->font, nullptr);
    ASSERT_NE(stage->guiTexture, nullptr);
    ASSERT_NE(stage->captionTexture, nullptr);
    RunFrames(150);  // past the fade-in and the start caption

    // A boss fight with a warning up, a target under the cursor at 60 % and a flashing score,
    // over a field that the stage's first wave has not filled: its enemies and shots go, and a
    // director without waves stands in for the stage's own.
    ScreenshotBoss boss;
    for (std::int32_t list : {ObjectList::Enemies, ObjectList::EnemyShots}) stage->ClearList(list);
    delete stage->director;
    stage->director = new WaveDirector(300.0f);
    stage->director->bossPhase = 1;
    g_CurrentBoss = &boss;
    stage->state = StageState::Warning;
    stage->stateTime = 0.25f;
    stage->cursorX = 700.0f;
    stage->cursorY = 300.0f;
    stage->lockAlpha = 1.0f;
    stage->lockedHp = 60;
    stage->lockedMaxHp = 100;
    player->score = 4096;
    player->health = 20.0f;
    enginedemo::Screenshot shot;
    DrawFrame(&shot);
    g_CurrentBoss = nullptr;
    SavePng("game_hud.png", shot);

    const float sx = static_cast<float>(GetScreenWidth()) / 1280.0f;
    const float sy = static_cast<float>(GetScreenHeight()) / 1024.0f;
    ASSERT_EQ(shot.width, GetScreenWidth());
    auto at = [&](float x0, float y0, float x1, float y1) {
        return Survey(shot, x0 * sx, y0 * sy, x1 * sx, y1 * sy);
    };

    // Health: 20 red segments lit of 30, the rest dark; energy: all 30 blue, right to left.
    const BoxSurvey healthLit = at(8, 992, 290, 1014);
    EXPECT_GT(healthLit.red, healthLit.pixels / 2) << "lit health segments are red";
    const BoxSurvey healthOut = at(310, 992, 440, 1014);
    EXPECT_LT(healthOut.red, healthOut.pixels / 10) << "segments past the health are not lit";
    const BoxSurvey energy = at(840, 992, 1272, 1014);
    EXPECT_GT(energy.blue, energy.pixels / 2) << "the energy bar is blue";
    // The rocket row around the middle, and nothing lit between it and the bars' ends.
    const BoxSurvey rocketRow = at(580, 990, 700, 1016);
    EXPECT_GT(rocketRow.lit, rocketRow.pixels / 5) << "the rocket icons";
    EXPECT_EQ(at(480, 990, 570, 1016).lit, 0) << "a gap between the health level and the rockets";
    // The score at the top right, the stage line at the top centre, the lives icon at the left.
    EXPECT_GT(at(1000, 3, 1275, 40).lit, 300) << "the score";
    EXPECT_GT(at(540, 5, 740, 35).lit, 80) << "the stage line";
    EXPECT_GT(at(10, 3, 61, 57).lit, 200) << "the lives icon";
    EXPECT_EQ(at(300, 200, 420, 400).lit, 0) << "the play field left of the caption stays clear";

    // The boss bar, faint by design: red up to a quarter, pale behind it (its name is printed
    // over the middle, so the pale part is surveyed clear of it).
    const BoxSurvey bossRed = at(445, 63, 535, 87);
    EXPECT_GT(bossRed.RedOverGreen(), 2.0) << "the boss's hit points are red";
    const BoxSurvey bossRest = at(560, 63, 600, 87);
    EXPECT_LT(bossRest.RedOverGreen(), 1.4) << "the lost hit points are pale";
    EXPECT_GT(bossRest.sumGreen / bossRest.pixels, 30.0) << "the lost hit points show";
    const BoxSurvey bossBeyond = at(860, 63, 960, 87);
    EXPECT_EQ(bossBeyond.lit, 0) << "the bar ends at its box";
    // The warning caption across the middle.
    EXPECT_GT(at(390, 447, 890, 577).lit, 2000) << "the warning caption";

    // The lock marker under the cursor (screen pixels): 60 % red, then pale.
    const float cx = static_cast<float>(static_cast<int>(700.0f - 40.0f * sx));
    const float cy = static_cast<float>(static_cast<int>(300.0f + 20.0f * sy));
    const BoxSurvey lockRed = Survey(shot, cx + 2, cy + 1, cx + 0.55f * 80.0f * sx, cy + 5.0f * sy - 1);
    EXPECT_GT(lockRed.red, lockRed.pixels / 2) << "the locked target's hit points";
    const BoxSurvey lockRest = Survey(shot, cx + 0.65f * 80.0f * sx, cy + 1, cx + 80.0f * sx - 2, cy + 5.0f * sy - 1);
    EXPECT_GT(lockRest.lit, lockRest.pixels / 2);
    EXPECT_LT(lockRest.red, lockRest.pixels / 10);

    StateStack::DeleteAll();
    EXPECT_EQ(g_Stage, nullptr);
    enginedemo::StopEngineForScene();
}

}  // namespace
