// Stage 3's mid-boss, boss and director, with every model missing: the mid-boss's looks, turns,
// hit points and weapons and its end; the boss's core and claws on their twin models, the claws'
// opening rings, a claw shot down alone, the core's death ending the rest and the wave; the
// director's length and factories.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage3/Stage3BossWave.h"
#include "projects/game/content/stage3/Stage3MidBossWave.h"
#include "projects/game/content/stage3/Stage3Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/unit/game/content/BossStageScene.h"

namespace {

using contenttest::ContentStage;

constexpr float Pi = std::numbers::pi_v<float>;

unsigned SpreadSeed(unsigned i) { return i * 7919u; }

class Stage3MidBoss : public bosstest::MidBossStage {};

TEST_F(Stage3MidBoss, WeaponsAtThreeDifficulties) {
    const int along = AimMode::AlongMount, atPlayer = AimMode::AtPlayer, random = AimMode::RandomStart;
    const std::map<int, std::vector<bosstest::MidBossWeapon>> cases = {
        {0,
         {{15, along, 2.0f, 300, 0, 1, 4},
          {23, along, 4.0f, 200, 2 * Pi / 30, 30, 3},
          {24, atPlayer, 1.0f, 400, 0, 1, 3},
          {12, random, 2.0f, 350, 0.1f, 3, 2}}},
        {6,
         {{15, along, 1.7f, 420, 0, 1, 8},
          {23, along, 3.4f, 350, 2 * Pi / 30, 30, 6},
          {24, atPlayer, 0.88f, 460, 0, 1, 8},
          {12, random, 1.7f, 470, 0.1f, 9, 8}}},
        {7,
         {{15, along, 1.65f, 440, 0, 1, 8},
          {23, along, 3.3f, 375, 2 * Pi / 30, 30, 6},
          {24, atPlayer, 0.86f, 470, 0, 1, 8},
          {12, random, 1.65f, 490, 0.1f, 10, 8}}},
    };
    ExpectMidBossWeapons(CreateStage3MidBoss, cases);
    // Far up the difficulties every interval is past 0 as its formula gives it, and each weapon
    // fires one volley per update, never more, however long the update.
    ExpectFarIntervals(CreateStage3MidBoss, 60);
}

// The look (by its hit circle: station 75, crusher 50, the fighter's stand-in 38 without its
// model) decides the turn: the station spins at 2, the crusher aims or faces its heading rolling
// at 6, the fighter turns one of three ways. The hit points are drawn; it wanders at z 450.
TEST_F(Stage3MidBoss, DrawnLookTurnAndHitPoints) {
    std::map<float, std::set<std::string>> turns;
    for (int d : {0, 4}) {
        int lowest = 1 << 30, highest = 0;
        for (unsigned seed = 1; seed <= 80; ++seed) {
            Open(d, SpreadSeed(seed));
            std::unique_ptr<Enemy> boss(CreateStage3MidBoss());
            auto* circle = dynamic_cast<CircleCollider*>(boss->collider.get());
            ASSERT_NE(circle, nullptr) << "without models every look has a hit circle";
            turns[circle->radius].insert(typeid(*boss->controller).name());
            if (auto* rotator = dynamic_cast<RotatorController*>(boss->controller.get())) {
                EXPECT_FLOAT_EQ(rotator->yawSpeed, 2.0f);
            }
            if (circle->radius == 50.0f) {
                if (auto* aim = dynamic_cast<AimController*>(boss->controller.get())) {
                    EXPECT_FLOAT_EQ(aim->sway, 0.0f);
                    EXPECT_FLOAT_EQ(aim->rollSpeed, 6.0f);
                }
                if (auto* heading = dynamic_cast<HeadingController*>(boss->controller.get())) {
                    EXPECT_FLOAT_EQ(heading->rollSpeed, 6.0f);
                    EXPECT_FLOAT_EQ(heading->sway, 0.0f);
                }
            }
            lowest = std::min(lowest, boss->hp);
            highest = std::max(highest, boss->hp);
            EXPECT_FLOAT_EQ(static_cast<ModelVisual*>(boss->visual.get())->scale, 1.25f);
            auto* wander = dynamic_cast<WanderMover*>(boss->mover.get());
            ASSERT_NE(wander, nullptr);
            EXPECT_FLOAT_EQ(wander->z, 450.0f);
            EXPECT_GE(wander->x, -400.0f);
            EXPECT_LT(wander->x, 400.0f);
            EXPECT_LE(wander->waypointLimit, 0);
        }
        EXPECT_GE(lowest, (5 * d + 5) * 64);
        EXPECT_LT(highest, (5 * d + 5) * 72);
        EXPECT_GT(highest - lowest, (5 * d + 5) * 4) << "the hit points are drawn";
    }
    const std::string rotator = typeid(RotatorController).name(), aim = typeid(AimController).name(),
                      heading = typeid(HeadingController).name(), sway = typeid(SwayController).name();
    EXPECT_EQ(turns[75.0f], (std::set<std::string>{rotator})) << "the station";
    EXPECT_EQ(turns[50.0f], (std::set<std::string>{aim, heading})) << "the crusher";
    EXPECT_EQ(turns[38.0f], (std::set<std::string>{aim, sway, heading})) << "the fighter";
    EXPECT_EQ(turns.size(), 3u);
}

TEST_F(Stage3MidBoss, WaveEndsWhenTheMidBossIsGone) {
    ExpectWaveEndsWhenTheMidBossIsGone<Stage3MidBossWave>(Stage3WaveCount);
}

class Stage3Boss : public bosstest::BossWaveStage<Stage3BossWave> {
protected:
    std::vector<Enemy*> Parts() const {
        std::vector<Enemy*> parts = {wave->core};
        parts.insert(parts.end(), wave->claws.begin(), wave->claws.end());
        return parts;
    }
};

TEST_F(Stage3Boss, CoreAndClawsAsBuilt) {
    for (int d : {0, 6}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Start();
        EXPECT_EQ(Enemies(), Parts()) << "the core first, its claws behind it";
        for (Enemy* part : Parts()) {
            EXPECT_EQ(part->Owner(), wave.get());
            EXPECT_FLOAT_EQ(Place(part).z, 600.0f) << "above the field until first moved";
        }
        EXPECT_EQ(g_CurrentBoss, wave->core);
        Enemy* core = wave->core;
        EXPECT_EQ(core->hp, (d + 2) * 300);
        EXPECT_NE(dynamic_cast<ModelVisual*>(core->visual.get()), nullptr);
        EXPECT_FLOAT_EQ(static_cast<CircleCollider*>(core->collider.get())->radius, 40.0f);
        EXPECT_FLOAT_EQ(static_cast<RotatorController*>(core->controller.get())->yawSpeed, 0.5f);
        ASSERT_EQ(core->weapons.size(), 2u);
        for (int w = 0; w < 2; ++w) {
            const EnemyWeapon& ring = core->weapons[w];
            EXPECT_EQ(ring.mount, 0);
            EXPECT_EQ(ring.bulletKind, w == 0 ? 24 : 23);
            EXPECT_EQ(ring.shots, 15);
            EXPECT_NEAR(ring.angleStep, 2 * Pi / 15, 1e-5f);
            EXPECT_NEAR(ring.startAngle, w == 0 ? 0.0f : Pi / 15, 1e-5f);
            EXPECT_NEAR(ring.interval, 7.0f - 0.2f * d, 1e-4f);
            EXPECT_NEAR(ring.speed, w == 0 ? (d + 10) * 25.0f : (5.0f * d + 100.0f) * 4.0f, 1e-3f);
            EXPECT_EQ(ring.damage, content::CapDamage(w == 0 ? d + 3 : d / 2 + 4));
            EXPECT_FLOAT_EQ(ring.timer, 3.5f);
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("claw " + std::to_string(i));
            Enemy* claw = wave->claws[i];
            auto* twin = dynamic_cast<TwinModelVisual*>(claw->visual.get());
            ASSERT_NE(twin, nullptr) << "a claw is drawn from its model and its outline twin";
            EXPECT_FLOAT_EQ(twin->scale, 1.0f);
            EXPECT_EQ(twin->texture, nullptr);
            EXPECT_EQ(claw->hp, (d + 1) * 300);
            auto* spin = static_cast<RotatorController*>(claw->controller.get());
            EXPECT_NEAR(spin->yaw, i * Pi / 2, 1e-5f) << "90 degrees apart";
            EXPECT_FLOAT_EQ(spin->yawSpeed, 0.5f);
            EXPECT_FLOAT_EQ(spin->pitchSpeed, 0.0f);
            EXPECT_FLOAT_EQ(spin->rollSpeed, 1.0f);
            ASSERT_EQ(claw->weapons.size(), 1u);
            const EnemyWeapon& ring = claw->weapons[0];
            const float interval = 8.0f - 0.3f * d;
            EXPECT_EQ(ring.mount, 2) << "from the tip";
            EXPECT_EQ(ring.bulletKind, 11);
            EXPECT_EQ(ring.shots, 15);
            EXPECT_NEAR(ring.angleStep, 2 * Pi / 15, 1e-5f);
            EXPECT_NEAR(ring.interval, interval, 1e-4f);
            EXPECT_NEAR(ring.speed, (d + 5) * 30.0f, 1e-3f);
            EXPECT_EQ(ring.damage, content::CapDamage(d + 2));
            EXPECT_NEAR(ring.timer, i == 0 ? interval : interval / i, 1e-4f);
        }
        auto* wander = wave->mover.get();
        EXPECT_FLOAT_EQ(wander->z, 600.0f);
        EXPECT_LE(wander->waypointLimit, 0);
        EXPECT_FLOAT_EQ(wander->maxSpeed, (5.0f * d + 50.0f) * 2.0f + 30.0f * d);
        wave.reset();
        ClearEnemies();
    }
    // Far up the difficulties every interval is past 0 as its formula gives it (the core's rings
    // and the claws' fans in every update, as for any weapon there), and the claws' first timers
    // are numbers.
    Open(40);
    Start();
    for (const EnemyWeapon& ring : wave->core->weapons) EXPECT_NEAR(ring.interval, 7.0f - 0.2f * 40, 1e-4f);
    for (Enemy* claw : wave->claws) {
        EXPECT_NEAR(claw->weapons[0].interval, 8.0f - 0.3f * 40, 1e-4f);
        EXPECT_TRUE(std::isfinite(claw->weapons[0].timer));
    }
}

// Claws 0 and 1 fire at their first armed update, claw 2 half an interval later, claw 3 two
// thirds of one later; then each every interval. All five parts follow the shared mover.
TEST_F(Stage3Boss, ClawsOpenInTurn) {
    Start();
    const float interval = wave->claws[0]->weapons[0].interval;
    std::map<int, std::vector<float>> volleys;
    float time = 0.0f;
    for (int frame = 0; frame < 2000; ++frame) {
        Frame();
        time += 0.01f;
        const D3DXVECTOR3 p = MoverPosition();
        for (Enemy* part : Parts()) {
            ASSERT_FLOAT_EQ(Place(part).x, p.x);
            ASSERT_FLOAT_EQ(Place(part).z, p.z);
        }
        for (int i = 0; i < 4; ++i) {
            if (wave->claws[i]->weapons[0].timer == 0.0f) volleys[i].push_back(time);
        }
    }
    const float first[4] = {0.01f, 0.01f, interval / 2, interval * 2 / 3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("claw " + std::to_string(i));
        ASSERT_GE(volleys[i].size(), 2u);
        EXPECT_NEAR(volleys[i][0], first[i], 0.025f);
        for (std::size_t k = 1; k < volleys[i].size(); ++k)
            EXPECT_NEAR(volleys[i][k] - volleys[i][k - 1], interval, 0.025f);
    }
    EXPECT_EQ(result.done, 0);
}

// A claw can be shot down on its own: the others and the core go on, and so does the wave.
TEST_F(Stage3Boss, AClawShotDownAlone) {
    Start();
    Enemy* claw = wave->claws[2];
    stage->RemoveObject(claw);
    delete claw;
    EXPECT_EQ(wave->claws[2], nullptr);
    EXPECT_EQ(g_CurrentBoss, wave->core);
    for (int frame = 0; frame < 300; ++frame) Frame();
    EXPECT_EQ(result.done, 0);
    EXPECT_EQ(CountEnemies(), 4);
    for (int i : {0, 1, 3}) EXPECT_GT(wave->claws[i]->hp, 0);
}

// In the frame the core dies the claws left are finished and stop following; once every part
// has gone the wave is done and nobody is the current boss.
TEST_F(Stage3Boss, TheCoresDeathEndsTheRest) {
    Start();
    for (int frame = 0; frame < 100; ++frame) Frame();
    Enemy* loose = wave->claws[3];
    stage->RemoveObject(loose);
    delete loose;  // one claw already shot down
    wave->core->OnMessage(GameMessage::Damage, 1000000, nullptr);
    ASSERT_LT(wave->core->hp, 1);
    Frame();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(wave->claws[i], nullptr);
        EXPECT_LT(wave->claws[i]->hp, 1) << "claw " << i;
    }
    ExpectStandsUntilTheWaveEnds(wave->claws[0], false);
    EXPECT_EQ(wave->core, nullptr);
    for (Enemy* claw : wave->claws) EXPECT_EQ(claw, nullptr);
}

TEST_F(Stage3Boss, WithoutAStageNothingIsBuiltAndTheWaveEnds) { ExpectNothingBuiltWithoutAStage<Stage3MidBossWave>(); }

class Stage3Director : public bosstest::DirectorStage {};

TEST_F(Stage3Director, LengthFactoriesAndSpecialFactories) {
    ExpectDirector({2,
                    160.0f,
                    {Stage3CrusherPairWave::Create, Stage3MineStreamWave::Create, Stage3AwingStreamWave::Create,
                     Stage3StationWave::Create, Stage3CrystalChainWave::Create, Stage3FlyerPathWave::Create},
                    &Stage3MidBossWave::Create,
                    &Stage3BossWave::Create,
                    {0, 3, 9}});
}

TEST_F(Stage3Director, TheFirstWaveIsAnyOfTheSix) {
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 120; ++seed) seeds.push_back(seed);
    EXPECT_EQ(FirstWaves(CreateStage3Director, seeds).size(), static_cast<std::size_t>(Stage3WaveCount));
}

}  // namespace
