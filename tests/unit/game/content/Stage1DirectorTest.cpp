// Stage 1's director as CreateStage1Director builds it: its length, its eight factories in
// wave-index order, the mid-boss and boss factories, and a first wave that may be any of the
// eight; and the successors that finished waves name.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "projects/game/content/StageContent.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage1/Stage1BossWave.h"
#include "projects/game/content/stage1/Stage1MidBossWave.h"
#include "projects/game/content/stage1/Stage1Waves.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;

// The fixture adds nothing to ContentStage. The tests set difficulty and seed through Open before
// they build a director or a wave.
class Stage1Director : public ContentStage {};

TEST_F(Stage1Director, LengthFactoriesAndSpecialFactories) {
    // The position in this table is the wave index, the same 0 to 7 that a finished wave returns
    // in result.next. Swapping two entries would send a successor number to a different wave, so
    // order counts as well as content.
    const WaveFactory expected[Stage1WaveCount] = {
        Stage1FighterTrioWave::Create,  Stage1MineStreamWave::Create, Stage1CeptorPathWave::Create,
        Stage1CeptorRabbitWave::Create, Stage1MineBirdWave::Create,   Stage1PotLanesWave::Create,
        Stage1FighterPathWave::Create,  Stage1PotRabbitWave::Create,
    };
    // The expected lengths are 140 s, 185 s and 275 s.
    for (int d : {0, 3, 9}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        std::unique_ptr<WaveDirector> director(CreateStageDirector(0));
        ASSERT_NE(director, nullptr);
        EXPECT_FLOAT_EQ(director->stageLength, 15.0f * d + 140.0f);
        // This has to be an ASSERT, because the next loop indexes factories up to Stage1WaveCount.
        ASSERT_EQ(director->factories.size(), static_cast<std::size_t>(Stage1WaveCount));
        for (int i = 0; i < Stage1WaveCount; ++i) EXPECT_EQ(director->factories[i], expected[i]) << "index " << i;
        EXPECT_EQ(director->midBossFactory, &Stage1MidBossWave::Create);
        EXPECT_EQ(director->bossFactory, &Stage1BossWave::Create);
        EXPECT_EQ(director->waves.size(), 1u) << "already running its first wave";
        EXPECT_EQ(director->elapsed, 0.0f);
        EXPECT_EQ(director->midBossPhase, 0);
        EXPECT_EQ(director->bossPhase, 0);
        // Destroys the director before the enemies are cleared. Left to the end of the scope, it
        // would go only after ClearEnemies.
        director.reset();
        ClearEnemies();
    }
}

TEST_F(Stage1Director, TheFirstWaveIsAnyOfTheEight) {
    std::set<std::string> first;
    // If the eight waves are equally likely, the chance that 120 seeds miss a given one is
    // (7/8)^120, about one in ten million.
    for (unsigned seed = 1; seed <= 120; ++seed) {
        Open(0, seed);
        std::unique_ptr<WaveDirector> director(CreateStage1Director());
        ASSERT_EQ(director->waves.size(), 1u);
        // Dereferencing the pointer makes typeid report the wave's real class. The names serve
        // only to tell classes apart.
        first.insert(typeid(*director->waves[0]).name());
        director.reset();
    }
    EXPECT_EQ(first.size(), static_cast<std::size_t>(Stage1WaveCount));
}

// Every finished wave names a successor among the eight, itself included.
TEST_F(Stage1Director, SuccessorsCoverEveryWaveIncludingItself) {
    std::set<std::int32_t> next;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Open(0, seed);
        Stage1PotRabbitWave wave;
        WaveResult result;
        // The wave runs without a director, for at most 400 steps of 0.01 s, which is 4 s. The
        // ASSERT below catches one that has not finished by then.
        for (int frame = 0; frame < 400 && !result.done; ++frame) wave.Update(&result, 0.01f);
        ASSERT_EQ(result.done, 1);
        next.insert(result.next);
    }
    // Comparing whole sets checks two things at once: no index is missing, and none falls outside
    // 0 to 7.
    EXPECT_EQ(next, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
