// Stage 4's content on the game's own data (the built data.vrk): the enemies' hit outlines and
// muzzles from their models' tags (the twin-model enemies from their outline models), the boss's
// bodies under the boss texture, the held assets, and the stage's timeline played by the stage
// runner with the real director from its first wave to the boss's death and the clear, and on
// into stage 1 one difficulty higher, whose content then scales by it. A model that the data does
// not hold yet skips its checks with a message; the timeline plays without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/content/stage4/Stage4Enemies.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/player/Player.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/content/ContentDataScene.h"
#include "tests/unit/game/content/StageTimeline.h"

namespace {

class Stage4OnData : public contentdata::DataScene {
protected:
    Stage4OnData() : DataScene(3) {}
};

TEST_F(Stage4OnData, OutlinesAndMuzzlesComeFromTheModelsTags) {
    const std::vector<contentdata::TaggedEnemy> cases = {
        {"lev4_mine.avr2", [] { return CreateLev4MineEnemy(0.0f, 100.0f); }, false},
        {"gruszka.avr2", [] { return CreateGruszkaEnemy(0.0f, 100.0f, 0.0f, 0.0f); }, true},
        {"jackal.avr2", [] { return CreateJackalEnemy(0.0f, 100.0f, 0.0f, 0.0f); }, false},
        {"sokowir.avr2", [] { return CreateSokowirEnemy(0.0f, 100.0f); }, false},
        {"jackal.avr2", [] { return CreateWeavingJackalEnemy(0.0f, 100.0f); }, false},
    };
    const std::string missing = CheckTaggedEnemies(cases);
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

// The hindus and the szyszka are drawn from their model and outlined by their twin: the hit
// polygon is the twin's, it surrounds the enemy, and the gun's mount is a tag of the twin that
// fires within a few seconds.
TEST_F(Stage4OnData, TwinModelEnemiesOutlinedByTheirTwin) {
    std::string missing;
    for (const char* name : {"hindus.avr2", "hindus_col.avr2", "szyszka.avr2", "szyszka_col.avr2"}) {
        if (!InData(name)) missing += std::string(" ") + name;
    }
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet:" << missing;
    for (Enemy* (*build)(float, float, float, float) : {CreateHindusEnemy, CreateSzyszkaEnemy}) {
        stage->ClearList(ObjectList::EnemyShots);
        std::unique_ptr<Enemy> enemy(build(0.0f, 100.0f, 0.0f, 0.0f));
        enemy->mover.reset(new FixedMover(0.0f, 0.0f, 100.0f));
        auto* twin = dynamic_cast<TwinModelVisual*>(enemy->visual.get());
        ASSERT_NE(twin, nullptr);
        EXPECT_NE(twin->look.model, nullptr);
        EXPECT_NE(twin->outline.model, nullptr);
        auto* polygon = dynamic_cast<PolygonCollider*>(enemy->collider.get());
        ASSERT_NE(polygon, nullptr) << "outlined by the twin's tags";
        for (int frame = 0; frame < 300; ++frame) {
            enemy->Draw();
            enemy->Update(1.0 / 100.0, nullptr);
        }
        EXPECT_NE(twin->GetTag(enemy->weapons[0].mount), nullptr);
        EXPECT_GT(CountShots(), 0) << "the gun fired";
        ASSERT_NE(polygon->polygon, nullptr);
        EXPECT_GT(polygon->polygon->maxX - polygon->polygon->minX, 4.0f);
        EXPECT_TRUE(enemy->TestPoint(0.0f, 100.0f, 0, nullptr)) << "the outline surrounds the enemy";
        EXPECT_FALSE(enemy->TestPoint(0.0f, 400.0f, 0, nullptr));
    }
}

// The boss's three bodies carry the boss texture and their model; drawn stacked they each fire.
TEST_F(Stage4OnData, BossBodiesUnderTheBossTexture) {
    if (!InData("stokrotka.avr2") || !InData("enemies_4_boss.jpg")) {
        GTEST_SKIP() << "not in data.vrk yet: stokrotka.avr2 or enemies_4_boss.jpg";
    }
    std::unique_ptr<Stage4BossWave> wave(static_cast<Stage4BossWave*>(Stage4BossWave::Create()));
    WaveResult result;
    for (int frame = 0; frame < 400; ++frame) {
        wave->Update(&result, 0.01f);
        for (Enemy* body : wave->bodies) {
            body->Draw();
            body->Update(0.01, nullptr);
        }
    }
    for (Enemy* body : wave->bodies) {
        auto* visual = static_cast<ModelVisual*>(body->visual.get());
        EXPECT_NE(visual->look.model, nullptr);
        EXPECT_NE(visual->texture, nullptr);
        EXPECT_NE(visual->GetTag(0), nullptr);
    }
    EXPECT_GT(CountShots(), 15) << "every body fires";
    stage->ClearList(ObjectList::Enemies);
}

// The stage of index 3 preloads its assets when it is built: one reference on every model of the
// stage and on the boss texture. A second preload adds one more each; its release gives back
// exactly those.
TEST_F(Stage4OnData, ReleaseAfterPreloadRestoresEveryCount) {
    const std::vector<std::string> names = {"szyszka.avr2",   "szyszka_col.avr2",  "lev4_mine.avr2",  "jackal.avr2",
                                            "gruszka.avr2",   "hindus.avr2",       "hindus_col.avr2", "sokowir.avr2",
                                            "stokrotka.avr2", "enemies_4_boss.jpg"};
    const std::string missing = CheckPreloadAndRelease(names);
    if (!missing.empty()) GTEST_SKIP() << "not in data.vrk yet, not checked:" << missing;
}

using stagerunner::FlowEvent;

constexpr int MenuCleared = 2;

// Stage 4 at difficulty 0 with its own director. The player's shield is kept up so that it
// lives through the stage; the mid-boss is shot down two seconds after it appears, the boss's
// bodies five seconds after they appear. After the clear the next stage is stage 1 at
// difficulty 1: its director runs 15 s longer and its enemies are built one difficulty up.
TEST(Stage4Timeline, WavesThenTheMidBossThenTheBossToTheClearAndOnToStageOne) {
    archive_fixtures::ScratchFolder scratch;
    stagerunner::StageRunner runner;
    ASSERT_TRUE(contentdata::OpenOnData(runner, scratch, 3)) << runner.Error();

    contentdata::TimelineWatch watch;
    int mostBodies = 0;
    double bossSeen = -1.0;
    auto script = [&](stagerunner::StageRunner& r, std::int64_t, double time, stagerunner::FrameInput&) {
        WaveDirector* director = watch.Step(r, time);
        if (!director || !director->bossPhase) return;
        for (const std::unique_ptr<Wave>& wave : director->waves) {
            auto* boss = dynamic_cast<Stage4BossWave*>(wave.get());
            if (!boss) continue;
            const int bodies = static_cast<int>(
                std::count_if(boss->bodies.begin(), boss->bodies.end(), [](Enemy* body) { return body != nullptr; }));
            mostBodies = std::max(mostBodies, bodies);
            if (bodies > 0 && bossSeen < 0.0) bossSeen = time;
            if (bossSeen >= 0.0 && time > bossSeen + 5.0) {
                for (Enemy* body : boss->bodies) {
                    if (body && body->hp > 0) body->OnMessage(GameMessage::Damage, 1000000, nullptr);
                }
            }
        }
    };
    runner.Run(440.0, script, [&] { return runner.Menu() != nullptr; });
    const std::string flow = runner.Describe();
    ASSERT_GE(watch.directorStart, 0.0) << flow;
    EXPECT_FLOAT_EQ(watch.stageLength, 165.0f) << "15 (d + 11) at difficulty 0";
    const double bossWarning = watch.ExpectWavesThenTheMidBoss(runner, 165.0, flow);
    ASSERT_GT(bossSeen, bossWarning) << "the boss comes\n" << flow;
    EXPECT_EQ(mostBodies, 3) << "three stacked bodies";
    EXPECT_EQ(runner.EventTime(FlowEvent::State, StageState::PlayerDead), -1.0) << flow;
    const double clear = runner.EventTime(FlowEvent::State, StageState::Cleared);
    EXPECT_GT(clear, bossSeen + 5.0) << "the bodies' deaths end the boss and clear the stage\n" << flow;
    ASSERT_GT(runner.EventTime(FlowEvent::MenuOpened, MenuCleared), clear) << flow;
    EXPECT_GE(runner.Kills(), 4) << "the mid-boss and the three bodies";

    // On into stage 1, one difficulty up.
    Stage* stage = runner.GetStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->stageIndex, 0);
    EXPECT_EQ(stage->difficulty, 1);
    stagerunner::FrameInput close;
    close.keys.insert(DIK_ESCAPE);
    runner.Frame(close);
    EXPECT_EQ(runner.Menu(), nullptr);
    runner.Run(10.0, nullptr, [&] { return stage->director != nullptr; });
    ASSERT_NE(stage->director, nullptr) << runner.Describe();
    EXPECT_FLOAT_EQ(stage->director->stageLength, 155.0f) << "stage 1's 15d + 140 at difficulty 1";
    std::unique_ptr<Enemy> bird(CreateBirdEnemy(0.0f, 500.0f));
    EXPECT_EQ(bird->hp, 14) << "6d + 8 at difficulty 1";
    std::unique_ptr<Enemy> hindus(CreateHindusEnemy(0.0f, 500.0f, 0.0f, 0.0f));
    EXPECT_EQ(hindus->hp, 11) << "5d + 6 at difficulty 1";
    // Their models go back to the caches before the archive does.
    bird.reset();
    hindus.reset();
    runner.Close();
}

}  // namespace
