// The skies of stages 2 to 4 drawn for real in play on a real X display (Xvfb), with the game's own
// pictures from data.vrk, under the stage and its HUD: each steady and in the red of a boss phase,
// the swamp with its boss effect object; each kept as a PNG file beside the test for a look by eye
// and checked for staying dark behind play, for moving, and for its tint. A sky whose picture is not
// in the archive yet is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/StateStack.h"
#include "projects/game/backgrounds/BioBackground.h"
#include "projects/game/backgrounds/IonStormBackground.h"
#include "projects/game/backgrounds/WarpBackground.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/frontend/Profiles.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/integration/game/SkyShots.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using skyshots::BoxMeans;
using skyshots::Field;
using skyshots::RunFrames;
using skyshots::SavePng;

constexpr double DarkLimit = 0.25 * 255;

class StageSkyShots : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
        ASSERT_TRUE(enginedemo::StartEngineForScene(false, "Skyvorn skies test", SKYVORN_DATA_ARCHIVE));
        started = true;
    }
    void TearDown() override {
        if (!started) return;
        StateStack::DeleteAll();
        EXPECT_EQ(g_Stage, nullptr);
        enginedemo::StopEngineForScene();
    }

    static bool InArchive(const char* name) { return ArchiveManager::Instance()->FindEntry(name) != nullptr; }

    // The stack of play for a stage, as a change of stage leaves it: its sky, the stage, the fader;
    // no waves, so the sky shows alone behind the player.
    static Stage* PlayStage(std::int32_t stageIndex) {
        ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
        if (!CurrentProfile()) {
            AddProfile(FirstProfileName);
            g_CurrentProfile = static_cast<std::int32_t>(g_Profiles.size()) - 1;
        }
        StateStack::Push(CreateStageBackground(stageIndex));
        StateStack::Push(new Stage(stageIndex, 0, CurrentProfile()));
        StateStack::Push(fader);
        if (g_Stage) {
            g_Stage->directorFactory = [](std::int32_t) {
                return new WaveDirector(100000.0f);
            };
        }
        return g_Stage;
    }

    // The steady sky past the fade-in and the opening caption: not black, and moving (a second
    // later the field differs).
    static enginedemo::Screenshot SteadySky(const std::string& file) {
        enginedemo::Screenshot steady, later;
        RunFrames(200, &steady);
        SavePng(file, steady);
        EXPECT_GT(Field(steady).Value(), 4.0) << "the sky is not black";
        RunFrames(60, &later);
        int changed = 0;
        for (int y = steady.height / 10; y < steady.height * 9 / 10; y += 4) {
            for (int x = 0; x < steady.width; x += 4) {
                if (steady.Rgb(x, y) != later.Rgb(x, y)) ++changed;
            }
        }
        EXPECT_GT(changed, 1000) << "the layers scroll";
        return steady;
    }

    // Starts a boss phase and runs past the two-second blend.
    static enginedemo::Screenshot BossSky(Stage* stage, const std::string& file) {
        EXPECT_NE(stage->director, nullptr);
        if (stage->director) stage->director->bossPhase = 1;
        enginedemo::Screenshot boss;
        RunFrames(150, &boss);
        SavePng(file, boss);
        return boss;
    }

    static void EndBossPhase(Stage* stage, enginedemo::Screenshot* after) {
        if (stage->director) stage->director->bossPhase = 0;
        RunFrames(150, after);
    }

    // The stack of play of stage `stageIndex` with its sky of type `Sky`; null (and the stack left
    // empty) when the sky's first picture is not in the archive.
    template <class Sky>
    static Sky* PlaySky(std::int32_t stageIndex, const char* picture, Stage** stage) {
        if (!InArchive(picture)) return nullptr;
        *stage = PlayStage(stageIndex);
        return *stage ? dynamic_cast<Sky*>((*stage)->Background()) : nullptr;
    }

    static void ExpectDark(const enginedemo::Screenshot& shot, const char* what) {
        EXPECT_LE(Field(shot).Value(), DarkLimit) << what << ": the sky stays dark behind play";
    }

    bool started = false;
};

TEST_F(StageSkyShots, SwampWithItsBossEffectObject) {
    Stage* stage = nullptr;
    auto* sky = PlaySky<BioBackground>(1, "swamp_1.png", &stage);
    if (!stage) GTEST_SKIP() << "swamp_1.png is not in the archive yet";
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->swampTexture, nullptr);
    const enginedemo::Screenshot steady = SteadySky("swamp_steady.png");
    const BoxMeans calm = Field(steady);
    EXPECT_GT(calm.red, calm.blue) << "the ground is tinted warm";

    BossSky(stage, "swamp_boss.png");
    ASSERT_NE(sky->bossObject, nullptr) << "the boss phase put its object into the Scenery list";
    int listed = 0;
    for (GameObject* o = stage->lists[ObjectList::Scenery]; o; o = o->next) listed += o == sky->bossObject;
    EXPECT_EQ(listed, 1);

    enginedemo::Screenshot after;
    EndBossPhase(stage, &after);
    EXPECT_EQ(sky->bossObject, nullptr) << "the end of the phase killed the object";
    RunFrames(300);
    EXPECT_EQ(stage->lists[ObjectList::Scenery], nullptr) << "its death played out and the stage removed it";
}

// Ground, multiplied haze and overlay together stay dark behind play, steady and in a boss phase.
TEST_F(StageSkyShots, SwampStaysDarkBehindPlay) {
    Stage* stage = nullptr;
    auto* sky = PlaySky<BioBackground>(1, "swamp_1.png", &stage);
    if (!stage) GTEST_SKIP() << "swamp_1.png is not in the archive yet";
    ASSERT_NE(sky, nullptr);
    ExpectDark(SteadySky("swamp_steady.png"), "steady");
    ExpectDark(BossSky(stage, "swamp_boss.png"), "boss phase");
}

TEST_F(StageSkyShots, WarpStarsAndVeilAndTheirBossRed) {
    Stage* stage = nullptr;
    auto* sky = PlaySky<WarpBackground>(2, "dynamic_stars.jpg", &stage);
    if (!stage) GTEST_SKIP() << "dynamic_stars.jpg is not in the archive yet";
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->starsTexture, nullptr);
    ASSERT_NE(sky->cloudsTexture, nullptr);
    const enginedemo::Screenshot steady = SteadySky("warp_steady.png");
    ExpectDark(steady, "steady");
    EXPECT_GT(Field(steady, 300).lit, 100) << "bright star streaks";
    const BoxMeans calm = Field(steady);

    const enginedemo::Screenshot boss = BossSky(stage, "warp_boss.png");
    ExpectDark(boss, "boss phase");
    const BoxMeans red = Field(boss);
    EXPECT_EQ(sky->bossEffectOn, 1);
    EXPECT_GT(red.red, red.blue + 4.0) << "red stars and veil in a boss phase";
    EXPECT_LT(red.blue, calm.blue);

    enginedemo::Screenshot after;
    EndBossPhase(stage, &after);
    EXPECT_EQ(sky->bossEffectOn, 0);
    const BoxMeans back = Field(after);
    EXPECT_NEAR(back.red - back.blue, calm.red - calm.blue, 6.0) << "back in the steady colours";
}

TEST_F(StageSkyShots, IonStormDoesNotBurnOutAndTurnsRed) {
    Stage* stage = nullptr;
    auto* sky = PlaySky<IonStormBackground>(3, "back4.jpg", &stage);
    if (!stage) GTEST_SKIP() << "back4.jpg is not in the archive";
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->stormTexture, nullptr);
    const enginedemo::Screenshot steady = SteadySky("storm_steady.png");
    ExpectDark(steady, "steady");
    const BoxMeans calm = Field(steady);
    EXPECT_GT(calm.blue, calm.red + 8.0) << "indigo masses";
    EXPECT_GT(Field(steady, 360).lit, 200) << "lightning";
    // Three layers added together: only the bolts may reach full strength.
    EXPECT_LT(calm.saturated, calm.pixels / 50) << "the storm does not burn out";

    const enginedemo::Screenshot boss = BossSky(stage, "storm_boss.png");
    ExpectDark(boss, "boss phase");
    const BoxMeans red = Field(boss);
    EXPECT_GT(red.red, red.blue + 8.0) << "the storm is red in a boss phase";
    EXPECT_LT(red.saturated, red.pixels / 50);

    enginedemo::Screenshot after;
    EndBossPhase(stage, &after);
    const BoxMeans back = Field(after);
    EXPECT_GT(back.blue, back.red + 8.0);
}

}  // namespace
