// Stage 4's mid-boss, boss and director, with every model missing: the mid-boss's weapons, looks,
// turns and hit points and its end; the boss's three bodies as built and armed, stacked on one
// centre at their heights, the top body's death (the boss kill's blow ends the others unless they
// are too stout, and a survivor must still be shot down), the one uncapped weapon; the
// director's length and factories.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/content/stage4/Stage4MidBossWave.h"
#include "projects/game/content/stage4/Stage4Waves.h"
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
constexpr int Along = AimMode::AlongMount, AtPlayer = AimMode::AtPlayer, Random = AimMode::RandomStart;

unsigned SpreadSeed(unsigned i) { return i * 7919u; }

struct WeaponSpec {
    int kind, aim;
    float interval, speed, start, step;
    int shots, damage;
    float timer;
};

void ExpectWeapons(const Enemy& enemy, const std::vector<WeaponSpec>& weapons) {
    ASSERT_EQ(enemy.weapons.size(), weapons.size());
    for (std::size_t w = 0; w < weapons.size(); ++w) {
        SCOPED_TRACE("weapon " + std::to_string(w));
        const EnemyWeapon& got = enemy.weapons[w];
        EXPECT_EQ(got.mount, 0);
        EXPECT_EQ(got.bulletKind, weapons[w].kind);
        EXPECT_EQ(got.aimMode, weapons[w].aim);
        EXPECT_NEAR(got.interval, weapons[w].interval, 1e-4f);
        EXPECT_NEAR(got.speed, weapons[w].speed, 1e-3f);
        EXPECT_NEAR(got.startAngle, weapons[w].start, 1e-5f);
        EXPECT_NEAR(got.angleStep, weapons[w].step, 1e-5f);
        EXPECT_EQ(got.shots, weapons[w].shots);
        EXPECT_EQ(got.damage, weapons[w].damage);
        EXPECT_FLOAT_EQ(got.timer, weapons[w].timer);
    }
}

class Stage4MidBoss : public bosstest::MidBossStage {};

TEST_F(Stage4MidBoss, WeaponsAtThreeDifficulties) {
    const float ring = 2 * Pi / 30;
    const std::map<int, std::vector<WeaponSpec>> cases = {
        {0,
         {{26, Along, 2.0f, 300, 0, 0, 1, 4, 0},
          {23, Along, 4.0f, 200, 0, ring, 30, 3, 0},
          {27, AtPlayer, 1.0f, 400, 0, 0, 1, 2, 0},
          {12, Random, 2.0f, 350, 0, 0.1f, 3, 2, 0}}},
        {6,
         {{26, Along, 1.7f, 420, 0, 0, 1, 8, 0},
          {23, Along, 3.4f, 350, 0, ring, 30, 8, 0},
          {27, AtPlayer, 0.88f, 520, 0, 0, 1, 8, 0},
          {12, Random, 1.7f, 410, 0, 0.1f, 9, 8, 0}}},
        {7,
         {{26, Along, 1.65f, 440, 0, 0, 1, 8, 0},
          {23, Along, 3.3f, 375, 0, ring, 30, 8, 0},
          {27, AtPlayer, 0.86f, 540, 0, 0, 1, 8, 0},
          {12, Random, 1.65f, 420, 0, 0.1f, 10, 8, 0}}},
    };
    for (const auto& [d, weapons] : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        std::unique_ptr<Enemy> boss(CreateStage4MidBoss());
        ExpectWeapons(*boss, weapons);
    }
    // Far up the difficulties (every interval 0 or below from d 50) each is kept as its formula
    // gives it, and each weapon fires at most one volley per update however long the update.
    for (int d : {40, 50, 60}) ExpectFarIntervals(CreateStage4MidBoss, d);
}

// The look decides the turn: the sokowir (hit circle 75) spins at 2; the hindus (drawn from its
// twin under the boss texture) aims with no sway or faces its heading, rolling at 6; the gruszka
// (its outline's stand-in circle of 38 without its model) turns one of the three shared ways.
// The hit points are drawn from (d + 1) x 350 up to (5d + 5) x 8 more; it wanders at z 450.
TEST_F(Stage4MidBoss, DrawnLookTurnAndHitPoints) {
    std::map<std::string, std::set<std::string>> turns;
    for (int d : {0, 4}) {
        int lowest = 1 << 30, highest = 0;
        for (unsigned seed = 1; seed <= 90; ++seed) {
            Open(d, SpreadSeed(seed));
            std::unique_ptr<Enemy> boss(CreateStage4MidBoss());
            const std::string controller = typeid(*boss->controller).name();
            if (auto* twin = dynamic_cast<TwinModelVisual*>(boss->visual.get())) {
                turns["hindus"].insert(controller);
                EXPECT_FLOAT_EQ(twin->scale, 1.25f);
                if (auto* aim = dynamic_cast<AimController*>(boss->controller.get())) {
                    EXPECT_FLOAT_EQ(aim->sway, 0.0f) << "its outline never turns";
                    EXPECT_FLOAT_EQ(aim->rollSpeed, 6.0f);
                    EXPECT_EQ(aim->target, stage->player);
                } else {
                    auto* heading = dynamic_cast<HeadingController*>(boss->controller.get());
                    ASSERT_NE(heading, nullptr);
                    EXPECT_FLOAT_EQ(heading->rollSpeed, 6.0f);
                    EXPECT_FLOAT_EQ(heading->sway, 0.0f);
                }
            } else {
                auto* visual = dynamic_cast<ModelVisual*>(boss->visual.get());
                ASSERT_NE(visual, nullptr);
                EXPECT_FLOAT_EQ(visual->scale, 1.25f);
                auto* circle = dynamic_cast<CircleCollider*>(boss->collider.get());
                ASSERT_NE(circle, nullptr);
                if (circle->radius == 75.0f) {
                    turns["sokowir"].insert(controller);
                    auto* rotator = dynamic_cast<RotatorController*>(boss->controller.get());
                    ASSERT_NE(rotator, nullptr);
                    EXPECT_FLOAT_EQ(rotator->yawSpeed, 2.0f);
                } else {
                    EXPECT_FLOAT_EQ(circle->radius, 38.0f);
                    turns["gruszka"].insert(controller);
                }
            }
            EXPECT_GE(boss->hp, (d + 1) * 350);
            EXPECT_LT(boss->hp, (d + 1) * 350 + (5 * d + 5) * 8);
            lowest = std::min(lowest, boss->hp);
            highest = std::max(highest, boss->hp);
            auto* wander = dynamic_cast<WanderMover*>(boss->mover.get());
            ASSERT_NE(wander, nullptr);
            EXPECT_FLOAT_EQ(wander->z, 450.0f);
            EXPECT_EQ(wander->waypointLimit, -1) << "never leaves";
        }
        EXPECT_GT(highest - lowest, (5 * d + 5) * 4) << "the hit points are drawn";
    }
    EXPECT_EQ(turns["sokowir"].size(), 1u);
    EXPECT_EQ(turns["hindus"].size(), 2u) << "aims or faces its heading";
    EXPECT_EQ(turns["gruszka"].size(), 3u) << "aims, sways or faces its heading";
}

TEST_F(Stage4MidBoss, WaveEndsWhenTheMidBossIsGone) {
    ExpectWaveEndsWhenTheMidBossIsGone<Stage4MidBossWave>(Stage4WaveCount);
}

class Stage4Boss : public bosstest::BossWaveStage<Stage4BossWave> {
protected:
    std::vector<Enemy*> Bodies() const { return {wave->bodies.begin(), wave->bodies.end()}; }
};

TEST_F(Stage4Boss, ThreeBodiesAsBuiltAndArmed) {
    const float ring = 2 * Pi / 15;
    for (int d : {0, 6, 7}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Start();
        EXPECT_EQ(Enemies(), Bodies()) << "bodies 0, 1 and 2 in this order at the tail";
        EXPECT_EQ(g_CurrentBoss, wave->bodies[0]);
        const float scales[3] = {1.0f, 1.5f, 2.0f}, spins[3] = {1.0f, -1.0f, 0.5f}, radii[3] = {70, 105, 140};
        const int hp[3] = {(d + 1) * 700, (d + 1) * 600, (d + 1) * 500};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("body " + std::to_string(i));
            Enemy* body = wave->bodies[i];
            EXPECT_EQ(body->Owner(), wave.get());
            EXPECT_EQ(body->hp, hp[i]);
            EXPECT_FLOAT_EQ(Place(body).z, 600.0f) << "above the field until first moved";
            auto* visual = dynamic_cast<ModelVisual*>(body->visual.get());
            ASSERT_NE(visual, nullptr);
            EXPECT_FLOAT_EQ(visual->scale, scales[i]);
            auto* rotator = dynamic_cast<RotatorController*>(body->controller.get());
            ASSERT_NE(rotator, nullptr);
            EXPECT_FLOAT_EQ(rotator->yawSpeed, spins[i]);
            auto* circle = dynamic_cast<CircleCollider*>(body->collider.get());
            ASSERT_NE(circle, nullptr);
            EXPECT_FLOAT_EQ(circle->radius, radii[i]);
        }
        ExpectWeapons(*wave->bodies[0],
                      {{26, Along, 7.0f - 0.1f * d, 30.0f * d + 250, 0, ring, 15, std::min(d / 2 + 5, 8), 3.5f},
                       {27, Along, 3.5f - 0.1f * d, 30.0f * d + 400, Pi / 15, ring, 15, std::min(d + 4, 8), 3.5f}});
        const float fanInterval = 1.0f - 0.05f * d, fanSpeed = (5.0f * d + 200) * 2;
        ExpectWeapons(*wave->bodies[1],
                      {{12, AtPlayer, fanInterval, fanSpeed, -0.1f, 0.1f, 3, std::min(d + 2, 8), 0.5f}});
        ExpectWeapons(*wave->bodies[2], {{23, Random, fanInterval, fanSpeed, -0.1f, 0.1f, 3, d + 2, 0.5f}});
        auto* wander = wave->mover.get();
        ASSERT_NE(wander, nullptr);
        EXPECT_FLOAT_EQ(wander->z, 600.0f);
        EXPECT_EQ(wander->waypointLimit, -1);
        EXPECT_FLOAT_EQ(wander->acceleration, 400.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->maxSpeed, 300.0f + 30.0f * d);
        wave.reset();
        ClearEnemies();
    }
}

// From d 7 the bottom body's fan deals 9 and more a bullet; every other weapon of the stage's
// boss stays at 8 or below. Its intervals reach 0 at d 20 (the fans) and d 35 and are kept as
// their formulas give them.
TEST_F(Stage4Boss, OnlyTheBottomBodysDamageGoesPastTheCap) {
    for (int d = 7; d <= 60; d += 1) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Start();
        EXPECT_EQ(wave->bodies[2]->weapons[0].damage, d + 2);
        for (int i = 0; i < 2; ++i) {
            for (const EnemyWeapon& weapon : wave->bodies[i]->weapons) EXPECT_LE(weapon.damage, 8);
        }
        const float top[] = {7.0f - 0.1f * d, 3.5f - 0.1f * d};
        for (int w = 0; w < 2; ++w) EXPECT_NEAR(wave->bodies[0]->weapons[w].interval, top[w], 1e-4f);
        for (int i = 1; i < 3; ++i) EXPECT_NEAR(wave->bodies[i]->weapons[0].interval, 1.0f - 0.05f * d, 1e-4f);
        wave.reset();
        ClearEnemies();
    }
}

// Every frame the three bodies stand on the shared mover's centre, at heights 40, 20 and 0.
TEST_F(Stage4Boss, BodiesStackOnOneCentre) {
    Start();
    std::set<float> xs;
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        D3DXVECTOR3 p;
        wave->mover->GetPosition(&p);
        for (int i = 0; i < 3; ++i) {
            const FixedMover& place = Place(wave->bodies[i]);
            ASSERT_FLOAT_EQ(place.x, p.x);
            ASSERT_FLOAT_EQ(place.z, p.z);
            ASSERT_FLOAT_EQ(place.y, Stage4BossWave::Heights[i]);
        }
        xs.insert(p.x);
        ASSERT_EQ(result.done, 0);
    }
    EXPECT_GT(xs.size(), 100u) << "the boss moves";
    EXPECT_FLOAT_EQ(Stage4BossWave::Heights[0], 40.0f);
    EXPECT_FLOAT_EQ(Stage4BossWave::Heights[1], 20.0f);
    EXPECT_FLOAT_EQ(Stage4BossWave::Heights[2], 0.0f);
}

// The top body's death is the boss kill: its blow of 10000 ends the other bodies where they
// have no more hit points, which is below d 16 for the middle body and d 20 for the bottom one.
// The wave deals nothing of its own; a body that survives stays in play, and the wave is done
// only when it is shot down too.
TEST_F(Stage4Boss, TheTopBodysDeathAndTheBodiesThatOutliveIt) {
    struct Case {
        int d;
        bool middleSurvives, bottomSurvives;
    };
    for (const Case& c : {Case{0, false, false}, Case{15, false, false}, Case{16, true, false}, Case{20, true, true}}) {
        SCOPED_TRACE("difficulty " + std::to_string(c.d));
        Open(c.d);
        Start();
        Frame();
        Enemy* top = wave->bodies[0];
        top->OnMessage(GameMessage::Damage, top->hp, nullptr);
        stage->KillAllEnemies();
        for (int frame = 0; frame < 400 && wave->bodies[0]; ++frame) Frame();
        EXPECT_EQ(wave->bodies[0], nullptr);
        EXPECT_EQ(g_CurrentBoss, nullptr);
        // Long enough for any death animation to have finished.
        for (int frame = 0; frame < 600; ++frame) Frame();
        EXPECT_EQ(wave->bodies[1] != nullptr, c.middleSurvives);
        EXPECT_EQ(wave->bodies[2] != nullptr, c.bottomSurvives);
        const bool anySurvives = c.middleSurvives || c.bottomSurvives;
        EXPECT_EQ(result.done, anySurvives ? 0 : 1);
        if (c.middleSurvives) EXPECT_EQ(wave->bodies[1]->hp, (c.d + 1) * 600 - 10000);
        if (anySurvives) {
            for (Enemy* body : Bodies()) {
                if (body) body->OnMessage(GameMessage::Damage, body->hp, nullptr);
            }
            for (int frame = 0; frame < 600 && !result.done; ++frame) Frame();
        }
        EXPECT_EQ(result.done, 1);
        EXPECT_EQ(result.next, 0);
        EXPECT_EQ(CountEnemies(), 0);
        wave.reset();
    }
}

// A lower body shot down first leaves the others in play on the centre; the current boss stays
// the top body.
TEST_F(Stage4Boss, ALowerBodyShotDownAlone) {
    Start();
    Frame();
    wave->bodies[2]->OnMessage(GameMessage::Damage, 100000, nullptr);
    for (int frame = 0; frame < 600; ++frame) Frame();
    EXPECT_EQ(wave->bodies[2], nullptr);
    ASSERT_NE(wave->bodies[0], nullptr);
    ASSERT_NE(wave->bodies[1], nullptr);
    EXPECT_EQ(g_CurrentBoss, wave->bodies[0]);
    EXPECT_EQ(result.done, 0);
    EXPECT_EQ(CountEnemies(), 2);
}

TEST_F(Stage4Boss, WithoutAStageNothingIsBuiltAndTheWaveEnds) {
    stage.reset();
    Stage4BossWave lone;
    EXPECT_EQ(lone.bodies[0], nullptr);
    EXPECT_EQ(g_CurrentBoss, nullptr);
    WaveResult out;
    lone.Update(&out, 0.01f);
    EXPECT_EQ(out.done, 1);
    EXPECT_EQ(out.next, 0);
}

class Stage4Director : public bosstest::DirectorStage {};

TEST_F(Stage4Director, LengthFactoriesAndSpecialFactories) {
    ExpectDirector({3,
                    15.0f * 11,
                    {Stage4HindusVWave::Create, Stage4MineFieldWave::Create, Stage4SzyszkaTrioWave::Create,
                     Stage4JackalFanWave::Create, Stage4SokowirGroupWave::Create, Stage4GruszkaStreamWave::Create},
                    &Stage4MidBossWave::Create,
                    &Stage4BossWave::Create,
                    {0, 1, 6}});
}

TEST_F(Stage4Director, TheFirstWaveIsAnyOfTheSix) {
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 60; ++seed) seeds.push_back(SpreadSeed(seed));
    EXPECT_EQ(FirstWaves(CreateStage4Director, seeds).size(), 6u);
}

}  // namespace
