// The stage-1 boss in the stack of play, on the game's data: announced at the stage length, it
// fights with its four beams drawn among the enemies, the player's kill of its core takes every
// part with it, and the stage is cleared. Runs once the data archive carries the boss's spine.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/archive/ArchiveManager.h"
#include "projects/game/content/stage1/BossBeam.h"
#include "projects/game/content/stage1/Stage1BossWave.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"

namespace {

using stagerunner::FlowEvent;
using stagerunner::StageRunner;

int CountBeams(Stage* stage) {
    int beams = 0;
    for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) beams += o->GetGroup() == ObjectGroup::Beam;
    return beams;
}

// The gonds stand at four distinct places around the spine's centre, in order (each the next one
// turn further the same way round), so that every beam joins two neighbours and no beam crosses
// the spine; each beam runs from its gond to the next one.
void ExpectGondsAroundTheSpine() {
    Stage1BossWave* wave = nullptr;
    for (GameObject* o = g_Stage->lists[ObjectList::Enemies]; o && !wave; o = o->next)
        wave = dynamic_cast<Stage1BossWave*>(o->Owner());
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->spine, nullptr);
    D3DXVECTOR3 centre;
    wave->spine->mover->GetPosition(&centre);
    float turn[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(wave->gonds[i], nullptr);
        ASSERT_NE(wave->beams[i], nullptr);
        D3DXVECTOR3 at, next;
        wave->gonds[i]->mover->GetPosition(&at);
        wave->gonds[(i + 1) % 4]->mover->GetPosition(&next);
        EXPECT_GT(std::hypot(at.x - next.x, at.z - next.z), 20.0f) << "gonds " << i << " and " << (i + 1) % 4;
        const float ax = at.x - centre.x, az = at.z - centre.z, bx = next.x - centre.x, bz = next.z - centre.z;
        turn[i] = std::atan2(ax * bz - az * bx, ax * bx + az * bz);
        const BossBeam* beam = wave->beams[i];
        EXPECT_GT(std::hypot(beam->pointA[0] - beam->pointB[0], beam->pointA[1] - beam->pointB[1]), 20.0f);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(turn[i] * turn[0], 0.0f) << "gond " << i << " turns the other way";
        EXPECT_GT(std::fabs(turn[i]), 0.2f) << "gond " << i;
    }
    EXPECT_NEAR(std::fabs(turn[0] + turn[1] + turn[2] + turn[3]), 2.0f * 3.14159265f, 1e-3f);
}

TEST(BossFlow, TheBossFightsWithItsBeamsAndItsCoresDeathClearsTheStage) {
    archive_fixtures::ScratchFolder scratch;
    StageRunner runner;
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = scratch.path.string();
    // No ordinary waves: the boss comes as soon as the director's short clock has run.
    options.directorFactory = [](std::int32_t) {
        auto* director = new WaveDirector(1.0f);
        director->SetSpecialFactory(1, Stage1BossWave::Create);
        return director;
    };
    ASSERT_TRUE(runner.Open(options)) << runner.Error();
    if (!ArchiveManager::Instance()->FindEntry("spine.avr2")) {
        runner.Close();
        GTEST_SKIP() << "the data archive has no spine.avr2 yet";
    }

    runner.Run(20.0, nullptr, [] { return g_CurrentBoss != nullptr; });
    ASSERT_NE(g_CurrentBoss, nullptr) << runner.Describe();
    Stage* stage = runner.GetStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->InBossPhase());
    runner.Run(2.0);
    EXPECT_EQ(CountBeams(stage), 4);
    ExpectGondsAroundTheSpine();
    // The drawing switched the core on; a player shot that deals it all its hit points kills it
    // through the collision rules, as the gun would.
    auto* core = static_cast<Enemy*>(g_CurrentBoss);
    ASSERT_EQ(core->active, 1);
    const std::int32_t killsBefore = runner.Kills();
    Bullet shot(1, 0.0f, 0.0f, 0.0f, 1.0f, 300.0f, core->hp);
    stage->OnCollision(&shot, core);
    EXPECT_LT(core->hp, 1);
    // Core, spine and four gonds, the five by the kill-all of the boss's death.
    EXPECT_EQ(runner.Kills() - killsBefore, 6);

    runner.Run(10.0, nullptr, [&] { return stage->state == StageState::Cleared; });
    EXPECT_EQ(stage->state, StageState::Cleared) << runner.Describe();
    EXPECT_EQ(g_CurrentBoss, nullptr);
    EXPECT_EQ(CountBeams(stage), 0);
    runner.Close();
}

}  // namespace
