// Stages 1 to 4 each played in the program's own loop on a real X display (Xvfb): the scripted pilot
// reads the stage each frame and its keys, mouse movement and buttons are typed into the window with
// xdotool, as a player's would be. The busiest moment of each stage's play (most enemies, shots and
// effects at once) and its boss are kept as screenshots beside the test (PNG files, for a look by
// eye). The boss is reached sooner through the stage's director hook: the stage's own director,
// started with its clock at the stage length, so that its boss phase comes first.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "projects/game/content/StageContent.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/integration/game/PilotPlay.h"
#include "tests/support/game/ProgramStage.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using namespace pilotplay;

constexpr double PlaySeconds = 20.0;
constexpr int MaxBossFrames = 60 * 40;  // the boss must show within 40 s of its phase

// A stage played, and what its boss shows of itself in the fight: at least `minParts` enemies of
// `partGroup` (0: of any group) and, around the main part's place (radius about 80 units, some
// 200 x 150 pixels), a lit box.
struct PlayCase {
    std::int32_t stageIndex;
    std::uint8_t partGroup;
    int minParts;
    const char* parts;
};
const PlayCase kStages[] = {
    {0, ObjectGroup::Beam, 2, "beams between the living gonds"},
    {1, 0, 2, "the pig and its trunks"},
    {2, 0, 3, "the core and its claws"},
    {3, 0, 2, "the stacked bodies"},
};

int CountGroup(const Stage& stage, std::uint8_t group) {
    int n = 0;
    for (GameObject* o = stage.lists[ObjectList::Enemies]; o; o = o->next)
        if (!group || o->GetGroup() == group) ++n;
    return n;
}

// The screenshot's file name for the stage under test: "stage<N>_<what>.png".
std::string ShotName(std::int32_t stageIndex, const char* what) {
    return "stage" + std::to_string(stageIndex + 1) + "_" + what + ".png";
}

class StagePlay : public ::testing::TestWithParam<PlayCase> {
protected:
    void SetUp() override {
        setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
        g_Title = std::string("Skyvorn ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(g_Title.begin(), g_Title.end(), '/', ' ');
        ASSERT_TRUE(enginedemo::StartEngineForScene(false, g_Title.c_str(), SKYVORN_DATA_ARCHIVE));
        started = true;
        stagerunner::PushStageInPlay(GetParam().stageIndex);
        ASSERT_NE(g_Stage, nullptr);
        ASSERT_EQ(g_Stage->stageIndex, GetParam().stageIndex);
        const std::string id = XWindowId();
        ASSERT_FALSE(id.empty());
        RunCommand("xdotool mousemove --window " + id + " 512 384");
        RunCommand("xdotool windowfocus " + id + " 2>/dev/null");
    }
    void TearDown() override {
        x.Release();
        if (!started) return;
        StateStack::DeleteAll();
        enginedemo::StopEngineForScene();
    }
    bool started = false;
    stagerunner::ScriptedPilot pilot;
    XInput x;
};

TEST_P(StagePlay, PlaysTheWavesAndKeepsTheBusiestMoment) {
    Stage* stage = g_Stage;
    const std::int32_t index = GetParam().stageIndex;
    enginedemo::Screenshot busiest;
    int most = 0, enemiesThen = 0, enemyShotsThen = 0, mostEnemies = 0;
    double busiestTime = 0;
    const int frames = static_cast<int>(PlaySeconds * 60);
    for (int f = 0; f < frames && g_Stage == stage; ++f) {
        // Read back only at a new high, and not for every step up at the start.
        const int now = Busyness(*stage);
        mostEnemies = std::max(mostEnemies, Count(*stage, ObjectList::Enemies));
        // In play: the intro state lasts until the first warning, and the waves run in it.
        const bool playing = stage->director && (stage->state == StageState::Play || stage->state == StageState::Intro);
        const bool capture = playing && now > most + most / 10 + 2;
        enginedemo::Screenshot shot;
        Frame(pilot, x, capture ? &shot : nullptr);
        if (capture) {
            most = now, busiest = std::move(shot), busiestTime = f / 60.0;
            enemiesThen = Count(*stage, ObjectList::Enemies);
            enemyShotsThen = Count(*stage, ObjectList::EnemyShots);
        }
    }
    ASSERT_EQ(g_Stage, stage) << "the stage ended within " << PlaySeconds << " s";
    std::printf("stage %d busiest at %.1f s: %d enemies, %d enemy shots; after %.0f s: score %d, kills %d, lives %d\n",
                index + 1, busiestTime, enemiesThen, enemyShotsThen, PlaySeconds,
                dynamic_cast<Player*>(stage->player)->score, stage->kills, dynamic_cast<Player*>(stage->player)->lives);
    ASSERT_GT(most, 0) << "nothing came in " << PlaySeconds << " s of stage " << index + 1;
    SavePng(ShotName(index, "busiest"), busiest);
    // The waves bring several enemies at a time (the busiest frame by enemies and shots together may
    // hold fewer, when the pilot has just shot a wave down and its shots are still flying).
    EXPECT_GE(mostEnemies, 3) << "the waves bring several enemies at once";
    EXPECT_GT(stage->kills, 5) << "the pilot shot enemies down";
    EXPECT_GT(stage->gunShots, 100);
    // The busiest frame is not an empty screen.
    EXPECT_GT(LitPixels(busiest, busiest.width / 2, busiest.height / 2, busiest.width / 2, busiest.height / 2), 2000);
}

TEST_P(StagePlay, TheBossComesWithItsPartsAndIsKeptAsAScreenshot) {
    Stage* stage = g_Stage;
    const PlayCase& c = GetParam();
    // The stage's own director with its clock at the stage length: its boss phase comes first.
    stage->directorFactory = [](std::int32_t stageIndex) {
        WaveDirector* director = CreateStageDirector(stageIndex);
        if (director) director->elapsed = director->stageLength;
        return director;
    };
    int frame = 0;
    while (!g_CurrentBoss && frame < MaxBossFrames && g_Stage == stage) {
        Frame(pilot, x);
        ++frame;
    }
    ASSERT_NE(g_CurrentBoss, nullptr) << "no boss within " << MaxBossFrames / 60 << " s";
    // Until the main part stands well inside the screen with its parts, then 3 s into the fight.
    enginedemo::Screenshot shot;
    float bx = 0, bz = 1000;
    int parts = 0, fighting = -1;
    for (int f = 0; f < 60 * 20 && g_CurrentBoss && g_Stage == stage; ++f) {
        float p[2] = {0, 1000};
        g_CurrentBoss->OnMessage(GameMessage::GetPosition2D, 0, p);
        parts = CountGroup(*stage, c.partGroup);
        if (fighting < 0 && p[1] < 250.0f && parts > 0) fighting = 0;
        const bool capture = fighting >= 180 && p[1] < 250.0f;
        Frame(pilot, x, capture ? &shot : nullptr);
        if (fighting >= 0) ++fighting;
        if (capture) {
            bx = p[0], bz = p[1];
            break;
        }
    }
    ASSERT_LT(bz, 250.0f) << "the boss never came into view";
    SavePng(ShotName(c.stageIndex, "boss"), shot);
    EXPECT_GE(parts, c.minParts) << c.parts;
    EXPECT_GT(stage->gunShots, 30) << "the pilot fights the boss";
    int sx = 0, sy = 0;
    ToScreen(*stage, bx, bz, &sx, &sy);
    // The main part (radius about 80 units, some 200 x 150 pixels) is drawn where the boss stands.
    EXPECT_GT(LitPixels(shot, sx, sy, 90, 70), 4000) << "the boss's main part does not show at its place";
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePlay, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             return "Stage" + std::to_string(info.param.stageIndex + 1);
                         });

}  // namespace
