// Stage 4 played in the program's own loop on a real X display (Xvfb) by the scripted pilot typing
// into the window: its busiest moment in 20 s of the waves, and its boss, the three bodies stacked
// on one centre, kept as screenshots beside the test (PNG files, for a look by eye). The stack of
// play is built as the change to stage 4 leaves it: the storm sky, the stage, the fader. The boss
// is reached sooner through the stage's director hook: stage 4's own director, started with its
// clock at the stage length, so that its boss phase comes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/StateStack.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/frontend/Profiles.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/integration/game/PilotPlay.h"
#include "tests/support/game/ScriptedPilot.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using namespace pilotplay;

constexpr double PlaySeconds = 20.0;
constexpr int MaxBossFrames = 60 * 40;  // the boss must show within 40 s of its phase

class Stage4Play : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
        g_Title = std::string("Skyvorn stage 4 ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(enginedemo::StartEngineForScene(false, g_Title.c_str(), SKYVORN_DATA_ARCHIVE));
        started = true;
        ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
        if (!CurrentProfile()) {
            AddProfile(FirstProfileName);
            g_CurrentProfile = static_cast<std::int32_t>(g_Profiles.size()) - 1;
        }
        StateStack::Push(CreateStageBackground(3));
        StateStack::Push(new Stage(3, 0, CurrentProfile()));
        StateStack::Push(fader);
        ASSERT_NE(g_Stage, nullptr);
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

TEST_F(Stage4Play, PlaysTheWavesAndKeepsTheBusiestMoment) {
    Stage* stage = g_Stage;
    enginedemo::Screenshot busiest;
    int most = 0, enemiesThen = 0, enemyShotsThen = 0, mostEnemies = 0;
    double busiestTime = 0;
    const int frames = static_cast<int>(PlaySeconds * 60);
    for (int f = 0; f < frames && g_Stage == stage; ++f) {
        const int now = Busyness(*stage);
        mostEnemies = std::max(mostEnemies, Count(*stage, ObjectList::Enemies));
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
    std::printf("busiest at %.1f s: %d enemies, %d enemy shots; after %.0f s: score %d, kills %d, lives %d\n",
                busiestTime, enemiesThen, enemyShotsThen, PlaySeconds, dynamic_cast<Player*>(stage->player)->score,
                stage->kills, dynamic_cast<Player*>(stage->player)->lives);
    ASSERT_GT(most, 0) << "nothing came in " << PlaySeconds << " s of stage 4";
    SavePng("stage4_busiest.png", busiest);
    EXPECT_GE(mostEnemies, 3) << "the waves bring several enemies at once";
    EXPECT_GT(stage->kills, 3) << "the pilot shot enemies down";
    EXPECT_GT(LitPixels(busiest, busiest.width / 2, busiest.height / 2, busiest.width / 2, busiest.height / 2), 2000);
}

TEST_F(Stage4Play, TheBossOfThreeStackedBodiesIsKeptAsAScreenshot) {
    Stage* stage = g_Stage;
    stage->directorFactory = [](std::int32_t) {
        WaveDirector* director = CreateStage4Director();
        if (director) director->elapsed = director->stageLength;
        return director;
    };
    int frame = 0;
    while (!g_CurrentBoss && frame < MaxBossFrames && g_Stage == stage) {
        Frame(pilot, x);
        ++frame;
    }
    ASSERT_NE(g_CurrentBoss, nullptr) << "no boss within " << MaxBossFrames / 60 << " s";
    // Until the bodies stand well inside the screen, then a second into the fight (the pilot's
    // rockets may bring a lower body down soon after).
    enginedemo::Screenshot shot;
    float bx = 0, bz = 1000;
    int bodies = 0, mostBodies = 0, fighting = -1;
    for (int f = 0; f < 60 * 20 && g_CurrentBoss && g_Stage == stage; ++f) {
        float p[2] = {0, 1000};
        g_CurrentBoss->OnMessage(GameMessage::GetPosition2D, 0, p);
        bodies = 0;
        for (const std::unique_ptr<Wave>& wave : stage->director->waves) {
            if (auto* boss = dynamic_cast<Stage4BossWave*>(wave.get())) {
                bodies = static_cast<int>(std::count_if(boss->bodies.begin(), boss->bodies.end(),
                                                        [](Enemy* body) { return body != nullptr; }));
            }
        }
        mostBodies = std::max(mostBodies, bodies);
        if (fighting < 0 && p[1] < 250.0f) fighting = 0;
        const bool capture = fighting >= 60 && p[1] < 250.0f;
        Frame(pilot, x, capture ? &shot : nullptr);
        if (fighting >= 0) ++fighting;
        if (capture) {
            bx = p[0], bz = p[1];
            break;
        }
    }
    ASSERT_LT(bz, 250.0f) << "the boss never came into view";
    SavePng("stage4_boss.png", shot);
    EXPECT_EQ(mostBodies, 3) << "the three bodies came";
    EXPECT_GE(bodies, 2) << "stacked bodies in the screenshot";
    EXPECT_GT(stage->gunShots, 10) << "the pilot fights the boss";
    int sx = 0, sy = 0;
    ToScreen(*stage, bx, bz, &sx, &sy);
    // The bottom body (radius 140 units) is drawn where the boss stands.
    EXPECT_GT(LitPixels(shot, sx, sy, 90, 70), 4000) << "the boss does not show at its place";
}

}  // namespace
