// The first stage's sky drawn for real in play on a real X display (Xvfb), with the game's own
// stars, clouds, planet and meteors from data.vrk, under the stage and its HUD: the quiet sky, a
// planet pass, a meteor shower and the red tint of a boss phase, each kept as a PNG file beside the
// test for a look by eye and checked for what it must show and for staying dark behind play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/Win32System.h"
#include "projects/game/backgrounds/NebulaBackground.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/integration/game/SkyShots.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using skyshots::BoxMeans;
using skyshots::Field;
using skyshots::Measure;
using skyshots::RunFrames;
using skyshots::SavePng;

void ToScreen(const Stage& stage, float x, float z, int* sx, int* sy) {
    D3DXMATRIX view;
    stage.camera.GetViewMatrix(&view);
    const D3DXVECTOR3 world(x, 0.0f, z);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &world, &stage.viewport, &stage.projection, &view, nullptr);
    *sx = static_cast<int>(screen.x);
    *sy = static_cast<int>(screen.y);
}

TEST(NebulaScreenshot, QuietPlanetShowerAndBossTint) {
    setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
    ASSERT_TRUE(enginedemo::StartEngineForScene(false, "Skyvorn nebula test", SKYVORN_DATA_ARCHIVE));
    PushFirstStage();
    Stage* stage = g_Stage;
    ASSERT_NE(stage, nullptr);
    // No waves: the sky alone behind the player.
    stage->directorFactory = [](std::int32_t) {
        return new WaveDirector(100000.0f);
    };
    auto* sky = dynamic_cast<NebulaBackground*>(stage->Background());
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->starsTexture, nullptr);
    ASSERT_NE(sky->cloudsTexture, nullptr);
    ASSERT_NE(sky->planetTexture, nullptr);
    ASSERT_NE(sky->meteorTexture, nullptr);
    const int width = GetScreenWidth(), height = GetScreenHeight();

    // Quiet: stars and blue wisps, dark on the whole.
    enginedemo::Screenshot quiet;
    RunFrames(150, &quiet);  // past the fade-in
    ASSERT_EQ(sky->phase, NebulaPhase::Quiet);
    SavePng("nebula_quiet.png", quiet);
    const BoxMeans calm = Field(quiet);
    EXPECT_LE(calm.Value(), 0.25 * 255) << "the sky stays dark behind play";
    EXPECT_GT(calm.Value(), 4.0) << "the sky is not black";
    EXPECT_GT(calm.blue, calm.red + 4.0) << "cold blue wisps";
    // Stars: small bright points in the dark between the wisps.
    EXPECT_GT(Measure(quiet, 0, 100, width, 700, 240).lit, 100) << "stars";

    // A planet pass: the giant in the upper middle of the screen.
    sky->phase = NebulaPhase::Planet;
    sky->phaseTime = 6.0f;
    sky->planetX = width / 2;
    enginedemo::Screenshot planet;
    RunFrames(1, &planet);
    SavePng("nebula_planet.png", planet);
    const int bottom = static_cast<int>(80.0f * sky->phaseTime);
    const int cy = bottom - 300;  // the picture's middle: the globe's centre
    const BoxMeans globe = Measure(planet, width / 2 - 120, cy - 60, width / 2 + 160, cy + 160);
    const BoxMeans before = Measure(quiet, width / 2 - 120, cy - 60, width / 2 + 160, cy + 160);
    EXPECT_GT(globe.Value(), before.Value() + 25.0) << "the planet's lit side shows";
    EXPECT_GT(globe.green, globe.blue) << "teal and ochre bands, not the blue of the sky";
    // Around it the picture is clear: the corners of its quad show the sky as before.
    const BoxMeans corner = Measure(planet, width / 2 - 590, bottom - 80, width / 2 - 470, bottom - 10);
    const BoxMeans cornerBefore = Measure(quiet, width / 2 - 590, bottom - 80, width / 2 - 470, bottom - 10);
    EXPECT_NEAR(corner.Value(), cornerBefore.Value(), 6.0) << "transparent around the planet";
    EXPECT_LE(Field(planet).Value(), 0.25 * 255);

    // A meteor shower: rocks drifting down the field under the clouds.
    sky->phase = NebulaPhase::MeteorShower;
    sky->phaseTime = 0.0f;
    sky->meteorTime = 0.0f;
    enginedemo::Screenshot shower;
    RunFrames(330, &shower);
    SavePng("nebula_meteors.png", shower);
    std::vector<Enemy*> meteors;
    for (GameObject* o = stage->lists[ObjectList::Scenery]; o; o = o->next) {
        if (auto* e = dynamic_cast<Enemy*>(o)) meteors.push_back(e);
    }
    EXPECT_GE(meteors.size(), 4u);
    int shown = 0;
    for (Enemy* meteor : meteors) {
        D3DXVECTOR3 at;
        meteor->mover->GetPosition(&at);
        int sx = 0, sy = 0;
        ToScreen(*stage, at.x, at.z, &sx, &sy);
        if (sx < 30 || sy < 100 || sx > width - 30 || sy > height - 100) continue;
        const BoxMeans rock = Measure(shower, sx - 12, sy - 12, sx + 12, sy + 12);
        const BoxMeans behind = Measure(quiet, sx - 12, sy - 12, sx + 12, sy + 12);
        if (rock.Value() > behind.Value() + 12.0) ++shown;
    }
    EXPECT_GE(shown, 2) << "meteors on the field show as lit rocks";
    EXPECT_LE(Field(shower).Value(), 0.25 * 255);

    // A boss phase: the stage starts the effect each frame; after the blend the wisps are red.
    sky->phase = NebulaPhase::Quiet;
    sky->phaseTime = 0.0f;
    ASSERT_NE(stage->director, nullptr);
    stage->director->bossPhase = 1;
    enginedemo::Screenshot boss;
    RunFrames(150, &boss);
    EXPECT_EQ(sky->bossEffectOn, 1);
    EXPECT_GT(sky->blendTime, 2.0f);
    SavePng("nebula_boss.png", boss);
    const BoxMeans red = Field(boss);
    EXPECT_GT(red.red, red.blue + 4.0) << "red wisps in a boss phase";
    EXPECT_GT(red.red, calm.red + 4.0);
    EXPECT_LE(red.Value(), 0.25 * 255);

    // And back to blue once the boss phase is over.
    stage->director->bossPhase = 0;
    enginedemo::Screenshot after;
    RunFrames(150, &after);
    EXPECT_EQ(sky->bossEffectOn, 0);
    const BoxMeans back = Field(after);
    EXPECT_GT(back.blue, back.red + 4.0);

    StateStack::DeleteAll();
    EXPECT_EQ(g_Stage, nullptr);
    enginedemo::StopEngineForScene();
}

}  // namespace
