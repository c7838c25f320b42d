// The stage-4 enemy builders: hit points and weapons as the difficulty scales them (the damage
// cap, one volley per update), their movers, controllers and hit shapes, the twin-model
// enemies drawn from their outline models, and enemies whose models are missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "projects/game/content/Difficulty.h"
#include "projects/game/content/stage4/Stage4Enemies.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;
using contenttest::Part;

constexpr float Pi = std::numbers::pi_v<float>;

using WeaponSpec = contenttest::WeaponNumbers;

using BuilderCase = contenttest::BuilderCase<WeaponSpec>;

constexpr int Along = AimMode::AlongMount;
constexpr int AtPlayer = AimMode::AtPlayer;
constexpr int Random = AimMode::RandomStart;

std::vector<BuilderCase> Cases() {
    auto hindus = [] {
        return CreateHindusEnemy(150.0f, 550.0f, -100.0f, -366.6667f);
    };
    auto szyszka = [] {
        return CreateSzyszkaEnemy(0.0f, 500.0f, 0.0f, -150.0f);
    };
    auto mine = [] {
        return CreateLev4MineEnemy(100.0f, 500.0f);
    };
    auto gruszka = [] {
        return CreateGruszkaEnemy(100.0f, 525.0f, 10.0f, -200.0f);
    };
    auto jackal = [] {
        return CreateJackalEnemy(0.0f, 500.0f, 0.0f, -250.0f);
    };
    auto sokowir = [] {
        return CreateSokowirEnemy(0.0f, 550.0f);
    };
    auto weaving = [] {
        return CreateWeavingJackalEnemy(-200.0f, 550.0f);
    };
    const float pair = -(Pi + 0.4f), ring = Pi / 10.0f;
    return {
        {"hindus", 0, hindus, 6, {{1, 27, Along, 1.5f, 400, pair, 0.4f, 2, 3}}},
        {"hindus", 6, hindus, 36, {{1, 27, Along, 1.2f, 490, pair, 0.4f, 2, 8}}},
        {"hindus", 7, hindus, 41, {{1, 27, Along, 1.15f, 505, pair, 0.4f, 2, 8}}},
        {"szyszka", 0, szyszka, 10, {{0, 26, AtPlayer, 1.0f, 350, 0, 0, 1, 2}}},
        {"szyszka", 6, szyszka, 58, {{0, 26, AtPlayer, 0.76f, 440, 0, 0, 1, 8}}},
        {"szyszka", 7, szyszka, 66, {{0, 26, AtPlayer, 0.72f, 455, 0, 0, 1, 8}}},
        {"lev4 mine", 0, mine, 1, {}},
        {"lev4 mine", 6, mine, 7, {}},
        {"lev4 mine", 7, mine, 8, {}},
        {"gruszka", 0, gruszka, 12, {{0, 27, Along, 1.0f, 400, 0, 0, 1, 3}}},
        {"gruszka", 6, gruszka, 72, {{0, 27, Along, 0.88f, 520, 0, 0, 1, 6}}},
        {"gruszka", 7, gruszka, 82, {{0, 27, Along, 0.86f, 540, 0, 0, 1, 6}}},
        {"jackal", 0, jackal, 5, {{0, 23, Random, 1.0f, 250, 0, 0, 1, 2}}},
        {"jackal", 6, jackal, 29, {{0, 23, Random, 0.88f, 370, 0, 0, 1, 8}}},
        {"jackal", 7, jackal, 33, {{0, 23, Random, 0.86f, 390, 0, 0, 1, 8}}},
        {"sokowir", 0, sokowir, 100, {{0, 26, Along, 1.5f, 450, 0, ring, 20, 3}}},
        {"sokowir", 6, sokowir, 310, {{0, 26, Along, 1.32f, 540, 0, ring, 20, 8}}},
        {"sokowir", 7, sokowir, 345, {{0, 26, Along, 1.29f, 555, 0, ring, 20, 8}}},
        {"weaving jackal", 0, weaving, 5, {{0, 23, Random, 1.0f, 250, 0, 0, 1, 2}}},
        {"weaving jackal", 6, weaving, 47, {{0, 23, Random, 0.88f, 370, 0, 0, 1, 8}}},
        {"weaving jackal", 7, weaving, 54, {{0, 23, Random, 0.86f, 390, 0, 0, 1, 8}}},
    };
}

class Stage4Builders : public contenttest::BuilderStage {};

TEST_F(Stage4Builders, HitPointsAndWeaponsFollowTheDifficulty) {
    ExpectBuiltCases(Cases(), [](const WeaponSpec& want, const EnemyWeapon& got) {
        ExpectWeaponNumbers(got, want);
        EXPECT_FLOAT_EQ(got.timer, 0.0f);
    });
}

TEST_F(Stage4Builders, MoversControllersAndLooks) {
    for (int d : {0, 6, 7}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        // The twin-model enemies (their models checked on the data): no texture of their own, spinning the outline by a
        // roll of 4 from where they spawn.
        const struct {
            const char* model;
            std::function<Enemy*()> build;
        } twins[] = {
            {"hindus.avr2",
             [] {
                 return CreateHindusEnemy(-100.0f, 550.0f, 66.0f, -366.0f);
             }},
            {"szyszka.avr2",
             [] {
                 return CreateSzyszkaEnemy(-100.0f, 550.0f, 66.0f, -366.0f);
             }},
        };
        for (const auto& twin : twins) {
            SCOPED_TRACE(twin.model);
            std::unique_ptr<Enemy> enemy(twin.build());
            auto* visual = Part<TwinModelVisual>(enemy->visual);
            ASSERT_NE(visual, nullptr);
            EXPECT_EQ(visual->texture, nullptr);
            EXPECT_FLOAT_EQ(visual->scale, 1.0f);
            auto* straight = Part<StraightMover>(enemy->mover);
            ASSERT_NE(straight, nullptr);
            EXPECT_FLOAT_EQ(straight->vx, 66.0f);
            EXPECT_FLOAT_EQ(straight->vz, -366.0f);
            auto* heading = Part<HeadingController>(enemy->controller);
            ASSERT_NE(heading, nullptr);
            EXPECT_FLOAT_EQ(heading->lastX, -100.0f);
            EXPECT_FLOAT_EQ(heading->lastZ, 550.0f);
            EXPECT_FLOAT_EQ(heading->rollSpeed, 4.0f);
            EXPECT_FLOAT_EQ(heading->sway, 0.0f);
        }

        // The mine wanders d/4 + 3 waypoints, spinning at 4; its bases grow with the difficulty
        // on top of the mover's own 30 per step.
        std::unique_ptr<Enemy> mine(CreateLev4MineEnemy(-120.0f, 520.0f));
        auto* wander = Part<WanderMover>(mine->mover);
        ASSERT_NE(wander, nullptr);
        EXPECT_FLOAT_EQ(wander->x, -120.0f);
        EXPECT_FLOAT_EQ(wander->z, 520.0f);
        EXPECT_EQ(wander->waypointLimit, d / 4 + 3);
        EXPECT_FLOAT_EQ(wander->acceleration, (5.0f * d + 150.0f) * 2.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->maxSpeed, (5.0f * d + 200.0f) * 2.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(Part<HeadingController>(mine->controller)->rollSpeed, 4.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(mine->collider)->radius, 16.0f);

        // The gruszka aims at the player with a sway of 0.5.
        std::unique_ptr<Enemy> gruszka(CreateGruszkaEnemy(0.0f, 525.0f, 5.0f, -190.0f));
        auto* aim = Part<AimController>(gruszka->controller);
        ASSERT_NE(aim, nullptr);
        EXPECT_EQ(aim->target, stage->player);
        EXPECT_FLOAT_EQ(aim->sway, 0.5f);
        EXPECT_FLOAT_EQ(aim->rollSpeed, 0.0f);

        // The jackal jitters along its line; the weaving one weaves down at 200 on a fast sine.
        std::unique_ptr<Enemy> jackal(CreateJackalEnemy(0.0f, 500.0f, 100.0f, -200.0f));
        auto* jitter = Part<JitterMover>(jackal->mover);
        ASSERT_NE(jitter, nullptr);
        EXPECT_FLOAT_EQ(Part<HeadingController>(jackal->controller)->sway, 0.5f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(jackal->collider)->radius, 30.0f);
        std::unique_ptr<Enemy> weaving(CreateWeavingJackalEnemy(200.0f, 550.0f));
        auto* sine = Part<SineMover>(weaving->mover);
        ASSERT_NE(sine, nullptr);
        EXPECT_FLOAT_EQ(sine->x, 200.0f);
        EXPECT_FLOAT_EQ(sine->speedZ, -200.0f);
        EXPECT_FLOAT_EQ(sine->swayAmplitude, 100.0f);
        EXPECT_FLOAT_EQ(sine->frequency, 10.0f);
        EXPECT_GE(sine->phase, -5.0f);
        EXPECT_LT(sine->phase, 5.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(weaving->collider)->radius, 30.0f);

        // The sokowir sinks faster with the difficulty, spinning at 3.
        std::unique_ptr<Enemy> sokowir(CreateSokowirEnemy(0.0f, 550.0f));
        auto* sink = Part<StraightMover>(sokowir->mover);
        ASSERT_NE(sink, nullptr);
        EXPECT_FLOAT_EQ(sink->vx, 0.0f);
        EXPECT_FLOAT_EQ(sink->vz, -130.0f - 5.0f * d);
        EXPECT_FLOAT_EQ(Part<RotatorController>(sokowir->controller)->yawSpeed, 3.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(sokowir->collider)->radius, 64.0f);
    }
}

// Without their models the outlined enemies could never be placed as polygons; they get hit
// circles and stay hittable. Their guns find no mount and stay silent, without a fault.
TEST_F(Stage4Builders, OutlinedEnemiesWithoutTheirModelsStayHittable) {
    const std::function<Enemy*()> outlined[] = {
        [] { return CreateHindusEnemy(0.0f, 0.0f, 0.0f, 0.0f); },
        [] { return CreateSzyszkaEnemy(0.0f, 0.0f, 0.0f, 0.0f); },
        [] { return CreateGruszkaEnemy(0.0f, 0.0f, 0.0f, 0.0f); },
    };
    for (const auto& build : outlined) {
        std::unique_ptr<Enemy> enemy(build());
        enemy->mover.reset(new FixedMover(0.0f, 0.0f, 0.0f));
        ASSERT_NE(dynamic_cast<CircleCollider*>(enemy->collider.get()), nullptr);
        enemy->Draw();
        EXPECT_TRUE(enemy->TestPoint(5.0f, 5.0f, 0, nullptr)) << "a point next to its centre hits";
        for (int frame = 0; frame < 300; ++frame) {
            enemy->Draw();
            ASSERT_TRUE(enemy->Update(contenttest::Frame, nullptr));
        }
        EXPECT_EQ(stage->lists[ObjectList::EnemyShots], nullptr);
    }
}

// Every interval shrinks with the difficulty and reaches 0 between d 25 (the szyszka's) and
// d 50 (the gruszka's, the jackals' and the sokowir's); the formulas are kept, and each weapon
// fires at most one volley per update however long the update; every damage stays at the cap.
TEST_F(Stage4Builders, WeaponsFireAtMostOneVolleyPerUpdateWhenIntervalsPassZero) {
    ExpectAtMostOneVolleyPerUpdate(Cases(), {25, 30, 40, 50, 60}, 60);
}

}  // namespace
