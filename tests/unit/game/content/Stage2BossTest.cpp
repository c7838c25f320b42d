// Stage 2's mid-boss, boss and director, with every model missing: the mid-boss's looks, turns,
// hit points and weapons and its end; the boss's pig and trunks, the larvae the trunks shoot, the
// pig's death ending the rest and the wave; the director's length and factories.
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
#include "projects/game/content/stage2/Stage2BossWave.h"
#include "projects/game/content/stage2/Stage2MidBossWave.h"
#include "projects/game/content/stage2/Stage2Waves.h"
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

class Stage2MidBoss : public bosstest::MidBossStage {};

TEST_F(Stage2MidBoss, WeaponsAtThreeDifficulties) {
    const int along = AimMode::AlongMount, atPlayer = AimMode::AtPlayer, random = AimMode::RandomStart;
    const std::map<int, std::vector<bosstest::MidBossWeapon>> cases = {
        {0,
         {{19, along, 2.0f, 300, 0, 1, 2},
          {18, along, 4.0f, 200, 2 * Pi / 30, 30, 2},
          {17, atPlayer, 1.0f, 400, 0, 1, 3},
          {21, random, 2.0f, 350, 0.1f, 3, 1}}},
        {6,
         {{19, along, 1.7f, 420, 0, 1, 8},
          {18, along, 3.4f, 320, 2 * Pi / 30, 30, 5},
          {17, atPlayer, 0.88f, 460, 0, 1, 8},
          {21, random, 1.7f, 440, 0.1f, 6, 7}}},
        {7,
         {{19, along, 1.65f, 440, 0, 1, 8},
          {18, along, 3.3f, 340, 2 * Pi / 30, 30, 5},
          {17, atPlayer, 0.86f, 470, 0, 1, 8},
          {21, random, 1.65f, 455, 0.1f, 6, 8}}},
    };
    ExpectMidBossWeapons(CreateStage2MidBoss, cases);
    // Far up the difficulties every interval is past 0 as its formula gives it, and each weapon
    // fires one volley per update, never more, however long the update.
    ExpectFarIntervals(CreateStage2MidBoss, 60);
}

// The look (by its hit shape), the turn and the hit points are drawn; the mid-boss wanders at
// z 450 and never leaves.
TEST_F(Stage2MidBoss, DrawnLookTurnAndHitPoints) {
    std::set<float> radii;
    std::set<std::string> controllers;
    for (int d : {0, 4}) {
        int lowest = 1 << 30, highest = 0;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            Open(d, SpreadSeed(seed));
            std::unique_ptr<Enemy> boss(CreateStage2MidBoss());
            auto* circle = dynamic_cast<CircleCollider*>(boss->collider.get());
            ASSERT_NE(circle, nullptr) << "without models every look has a hit circle";
            radii.insert(circle->radius);
            controllers.insert(typeid(*boss->controller).name());
            lowest = std::min(lowest, boss->hp);
            highest = std::max(highest, boss->hp);
            EXPECT_FLOAT_EQ(static_cast<ModelVisual*>(boss->visual.get())->scale, 1.25f);
            auto* wander = dynamic_cast<WanderMover*>(boss->mover.get());
            ASSERT_NE(wander, nullptr);
            EXPECT_FLOAT_EQ(wander->z, 450.0f);
            EXPECT_GE(wander->x, -400.0f);
            EXPECT_LT(wander->x, 400.0f);
            EXPECT_LE(wander->waypointLimit, 0);
            EXPECT_FLOAT_EQ(wander->acceleration, 300.0f + 30.0f * d);
        }
        EXPECT_GE(lowest, 200 * d + 250);
        EXPECT_LT(highest, 200 * d + 250 + (5 * d + 5) * 8);
        EXPECT_GT(highest - lowest, (5 * d + 5) * 4) << "the hit points are drawn";
    }
    EXPECT_EQ(radii.size(), 3u) << "jellyfish, bat and matwa";
    EXPECT_TRUE(radii.count(36.0f)) << "the jellyfish's own circle";
    EXPECT_EQ(controllers, (std::set<std::string>{typeid(AimController).name(), typeid(SwayController).name(),
                                                  typeid(HeadingController).name()}));
}

TEST_F(Stage2MidBoss, WaveEndsWhenTheMidBossIsGone) {
    ExpectWaveEndsWhenTheMidBossIsGone<Stage2MidBossWave>(Stage2WaveCount);
}

class Stage2Boss : public bosstest::BossWaveStage<Stage2BossWave> {
protected:
    Stage2Boss() { drawParts = false; }
    static float Yaw(Enemy* part) { return static_cast<RotatorController*>(part->controller.get())->yaw; }
};

TEST_F(Stage2Boss, PigAndTrunksAsBuilt) {
    for (int d : {0, 6}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Start();
        std::vector<Enemy*> expected = {wave->body, wave->trunks[0], wave->trunks[1], wave->trunks[2]};
        std::vector<Enemy*> listed = Enemies();
        EXPECT_EQ(listed, expected) << "the pig first, its trunks behind it";
        for (Enemy* part : listed) {
            EXPECT_EQ(part->Owner(), wave.get());
            EXPECT_FLOAT_EQ(Place(part).z, 600.0f) << "above the field until first moved";
        }
        EXPECT_EQ(g_CurrentBoss, wave->body);
        Enemy* pig = wave->body;
        EXPECT_EQ(pig->hp, (d + 1) * 500);
        EXPECT_FLOAT_EQ(static_cast<CircleCollider*>(pig->collider.get())->radius, 80.0f);
        EXPECT_FLOAT_EQ(static_cast<RotatorController*>(pig->controller.get())->yawSpeed, 0.5f);
        ASSERT_EQ(pig->weapons.size(), 2u);
        for (int w = 0; w < 2; ++w) {
            const EnemyWeapon& ring = pig->weapons[w];
            EXPECT_EQ(ring.bulletKind, w == 0 ? 21 : 20);
            EXPECT_EQ(ring.shots, 15);
            EXPECT_NEAR(ring.angleStep, 2 * Pi / 15, 1e-5f);
            EXPECT_NEAR(ring.startAngle, w == 0 ? 0.0f : Pi / 15, 1e-5f);
            EXPECT_NEAR(ring.interval, 7.0f - 0.2f * d, 1e-4f);
            EXPECT_NEAR(ring.speed, w == 0 ? 20.0f * d + 250.0f : 15.0f * d + 400.0f, 1e-3f);
            EXPECT_EQ(ring.damage, content::CapDamage(w == 0 ? d + 3 : d / 2 + 4));
            EXPECT_FLOAT_EQ(ring.timer, 3.5f);
        }
        for (int i = 0; i < 3; ++i) {
            Enemy* trunk = wave->trunks[i];
            EXPECT_EQ(trunk->hp, (d + 2) * 150);
            EXPECT_TRUE(trunk->weapons.empty());
            auto* spin = static_cast<RotatorController*>(trunk->controller.get());
            EXPECT_NEAR(spin->yaw, i * 2.0944f, 1e-5f) << "120 degrees apart";
            EXPECT_FLOAT_EQ(spin->yawSpeed, 0.5f);
            EXPECT_FLOAT_EQ(spin->pitchSpeed, 0.0f);
            EXPECT_FLOAT_EQ(wave->trunkTimers[i], static_cast<float>(i));
        }
        auto* wander = wave->mover.get();
        EXPECT_FLOAT_EQ(wander->z, 600.0f);
        EXPECT_LE(wander->waypointLimit, 0);
        EXPECT_FLOAT_EQ(wander->maxSpeed, (5.0f * d + 50.0f) * 2.0f + 30.0f * d);
        wave.reset();
        ClearEnemies();
    }
    // Far up the difficulties the rings' interval is past 0 as its formula gives it (a ring in
    // every update, as for any weapon there).
    Open(40);
    Start();
    for (const EnemyWeapon& ring : wave->body->weapons) EXPECT_NEAR(ring.interval, 7.0f - 0.2f * 40, 1e-4f);
}

// Each trunk shoots its first larva 6 - i s after the boss is built, then one every 7.9 s, from
// its mouth 190 from the centre, opposite to the way its yaw faces, at 250; the parts follow
// the shared mover.
TEST_F(Stage2Boss, TrunksShootLarvaeFromTheirMouths) {
    Start();
    std::map<int, std::vector<float>> shots;
    float time = 0.0f;
    for (int frame = 0; frame < 2000; ++frame) {
        time += 0.01f;
        const int before = CountEnemies();
        wave->Update(&result, 0.01f);
        const D3DXVECTOR3 p = MoverPosition();
        for (Enemy* part : {wave->body, wave->trunks[0], wave->trunks[1], wave->trunks[2]}) {
            ASSERT_FLOAT_EQ(Place(part).x, p.x);
            ASSERT_FLOAT_EQ(Place(part).z, p.z);
        }
        for (Enemy* larva : Newest(before)) {
            EXPECT_EQ(larva->Owner(), nullptr) << "the larvae are not the wave's";
            auto* wander = dynamic_cast<WanderMover*>(larva->mover.get());
            ASSERT_NE(wander, nullptr);
            EXPECT_LE(wander->waypointLimit, 0) << "never leaves on its own";
            int trunk = -1;
            for (int i = 0; i < 3; ++i) {
                const float yaw = Yaw(wave->trunks[i]);
                if (std::fabs(wander->x - (p.x - 190.0f * std::sin(yaw))) < 0.01f &&
                    std::fabs(wander->z - (p.z - 190.0f * std::cos(yaw))) < 0.01f &&
                    std::fabs(wander->vx + 250.0f * std::sin(yaw)) < 0.01f &&
                    std::fabs(wander->vz + 250.0f * std::cos(yaw)) < 0.01f) {
                    trunk = i;
                }
            }
            ASSERT_GE(trunk, 0) << "comes from a trunk's mouth at " << time;
            shots[trunk].push_back(time);
        }
        stage->UpdateList(0.01, nullptr, ObjectList::Enemies);
    }
    ASSERT_EQ(shots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("trunk " + std::to_string(i));
        ASSERT_GE(shots[i].size(), 2u);
        EXPECT_NEAR(shots[i][0], 6.0f - i, 0.015f);
        for (std::size_t k = 1; k < shots[i].size(); ++k) EXPECT_NEAR(shots[i][k] - shots[i][k - 1], 7.9f, 0.015f);
    }
    EXPECT_EQ(result.done, 0);
}

// A trunk can be shot down on its own: the others and the pig go on, and so does the wave.
TEST_F(Stage2Boss, ATrunkShotDownAlone) {
    Start();
    Enemy* trunk = wave->trunks[1];
    stage->RemoveObject(trunk);
    delete trunk;
    EXPECT_EQ(wave->trunks[1], nullptr);
    EXPECT_EQ(g_CurrentBoss, wave->body);
    int larvae = 0;
    for (int frame = 0; frame < 700; ++frame) larvae += static_cast<int>(Frame().size());
    EXPECT_EQ(larvae, 2) << "trunks 0 and 2 shot; trunk 1 is gone";
    EXPECT_EQ(result.done, 0);
}

// A trunk shot down shoots no more larvae while its death plays out, though it still follows
// the pig until it is gone.
TEST_F(Stage2Boss, ATrunkShotDownShootsNoMore) {
    Start();
    Frame();
    Enemy* trunk = wave->trunks[0];
    trunk->OnMessage(GameMessage::Damage, 1000000, nullptr);
    ASSERT_LT(trunk->hp, 1);
    wave->trunkTimers[0] = 5.999f;  // due in the next frame
    wave->trunkTimers[1] = 5.999f;
    const std::vector<Enemy*> larvae = Frame();
    ASSERT_EQ(larvae.size(), 1u) << "only the live trunk shoots";
    if (wave->trunks[0]) {
        const D3DXVECTOR3 p = MoverPosition();
        EXPECT_FLOAT_EQ(Place(wave->trunks[0]).x, p.x);
        EXPECT_FLOAT_EQ(Place(wave->trunks[0]).z, p.z);
    }
    EXPECT_EQ(result.done, 0);
}

// In the frame the pig dies the trunks left are finished, stop following and stop shooting;
// once every part has gone the wave is done and nobody is the current boss.
TEST_F(Stage2Boss, ThePigsDeathEndsTheRest) {
    Start();
    for (int frame = 0; frame < 100; ++frame) Frame();
    Enemy* loose = wave->trunks[2];
    stage->RemoveObject(loose);
    delete loose;                   // one trunk already shot down
    wave->trunkTimers[0] = 5.999f;  // due in this very frame
    wave->body->OnMessage(GameMessage::Damage, 1000000, nullptr);
    ASSERT_LT(wave->body->hp, 1);
    EXPECT_TRUE(Frame().empty()) << "no larva once the pig is dead";
    EXPECT_LT(wave->trunks[0]->hp, 1);
    EXPECT_LT(wave->trunks[1]->hp, 1);
    // The finishing hit jolts a trunk a little; from then on it stands while the mover goes on.
    ExpectStandsUntilTheWaveEnds(wave->trunks[0], true);
    EXPECT_EQ(wave->body, nullptr);
    for (Enemy* trunk : wave->trunks) EXPECT_EQ(trunk, nullptr);
}

TEST_F(Stage2Boss, WithoutAStageNothingIsBuiltAndTheWaveEnds) { ExpectNothingBuiltWithoutAStage<Stage2MidBossWave>(); }

class Stage2Director : public bosstest::DirectorStage {};

TEST_F(Stage2Director, LengthFactoriesAndSpecialFactories) {
    ExpectDirector({1,
                    145.0f,
                    {Stage2BatTrioWave::Create, Stage2MineFieldWave::Create, Stage2MatwaPathWave::Create,
                     Stage2KiewkaFanWave::Create, Stage2MackoryjStreamWave::Create, Stage2SnakeWave::Create},
                    &Stage2MidBossWave::Create,
                    &Stage2BossWave::Create,
                    {0, 3, 9}});
}

TEST_F(Stage2Director, TheFirstWaveAndTheSuccessorsAreAnyOfTheSix) {
    std::set<std::string> first;
    std::set<std::int32_t> next;
    for (unsigned seed = 1; seed <= 120; ++seed) {
        Open(0, seed);
        std::unique_ptr<WaveDirector> director(CreateStage2Director());
        ASSERT_EQ(director->waves.size(), 1u);
        first.insert(typeid(*director->waves[0]).name());
        director.reset();
        ClearEnemies();
        Stage2MineFieldWave wave;
        WaveResult result;
        for (int frame = 0; frame < 400 && !result.done; ++frame) wave.Update(&result, 0.01f);
        ASSERT_EQ(result.done, 1);
        next.insert(result.next);
        ClearEnemies();
    }
    EXPECT_EQ(first.size(), static_cast<std::size_t>(Stage2WaveCount));
    EXPECT_EQ(next, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
