// The stage-2 enemy builders: hit points and weapons as the difficulty scales them (the damage
// cap, one volley per update), their movers, controllers and hit shapes, and enemies whose
// models are missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "projects/game/content/Difficulty.h"
#include "projects/game/content/stage2/Stage2Enemies.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;
using contenttest::OnPath;
using contenttest::Part;

constexpr float Pi = std::numbers::pi_v<float>;

// An initial timer drawn at random: RandomSigned() times `spread`; 0 when not drawn.
struct Timer {
    float value;
    float spread;
};
constexpr Timer Zero = {0.0f, 0.0f};
constexpr Timer HalfRandom = {0.0f, 0.5f};
constexpr Timer FullRandom = {0.0f, 1.0f};

struct WeaponSpec {
    int mount, kind;
    float interval, speed, start, step;
    int shots, damage;
    Timer timer;
};

using BuilderCase = contenttest::BuilderCase<WeaponSpec>;

std::vector<BuilderCase> Cases() {
    auto mackoryj = [] {
        return CreateMackoryjEnemy(0.0f, 450.0f);
    };
    auto kiewka = [] {
        return CreateKiewkaEnemy(0.0f, 450.0f, 50.0f, -200.0f);
    };
    auto trunkKiewka = [] {
        return CreateTrunkKiewkaEnemy(0.0f, 450.0f, 50.0f, -200.0f);
    };
    auto bat = [] {
        return CreateBatEnemy(0.0f, 450.0f, 0.0f, -200.0f);
    };
    auto mine = [] {
        return CreateLev2MineEnemy(0.0f, -150.0f);
    };
    auto matwa = [] {
        return CreateLev2MatwaEnemy(OnPath());
    };
    auto head = [] {
        return CreateSnakeHeadEnemy(OnPath());
    };
    auto tail = [] {
        return CreateSnakeTailEnemy(OnPath());
    };
    auto mid = [] {
        return CreateSnakeMidEnemy(OnPath());
    };
    return {
        {"mackoryj", 0, mackoryj, 6, {{0, 20, 0.8f, 400, 0, 0, 1, 2, Zero}}},
        {"mackoryj", 6, mackoryj, 36, {{0, 20, 0.56f, 460, 0, 0, 1, 8, Zero}}},
        {"mackoryj", 7, mackoryj, 41, {{0, 20, 0.52f, 470, 0, 0, 1, 8, Zero}}},
        {"kiewka", 0, kiewka, 2, {{0, 18, 0.9f, 450, 0, 0, 1, 1, Zero}}},
        {"kiewka", 6, kiewka, 26, {{0, 18, 0.66f, 510, 0, 0, 1, 4, Zero}}},
        {"kiewka", 7, kiewka, 30, {{0, 18, 0.62f, 520, 0, 0, 1, 4, Zero}}},
        {"trunk kiewka", 0, trunkKiewka, 2, {{0, 18, 0.9f, 450, 0, 0, 1, 1, Zero}}},
        {"trunk kiewka", 6, trunkKiewka, 26, {{0, 18, 0.66f, 510, 0, 0, 1, 4, Zero}}},
        {"trunk kiewka", 7, trunkKiewka, 30, {{0, 18, 0.62f, 520, 0, 0, 1, 4, Zero}}},
        {"bat", 0, bat, 8, {{1, 17, 0.8f, 400, 0, 0, 1, 2, Zero}}},
        {"bat", 6, bat, 68, {{1, 17, 0.62f, 460, 0, 0, 1, 8, Zero}}},
        {"bat", 7, bat, 78, {{1, 17, 0.59f, 470, 0, 0, 1, 8, Zero}}},
        {"lev2 mine", 0, mine, 1, {}},
        {"lev2 mine", 7, mine, 1, {}},
        {"matwa", 0, matwa, 5, {{1, 21, 0.9f, 350, 0, 0, 1, 2, HalfRandom}}},
        {"matwa", 6, matwa, 35, {{1, 21, 0.66f, 440, 0, 0, 1, 8, HalfRandom}}},
        {"matwa", 7, matwa, 40, {{1, 21, 0.62f, 455, 0, 0, 1, 8, HalfRandom}}},
        {"snake head", 0, head, 5, {{0, 22, 0.5f, 500, 0, 0, 1, 2, HalfRandom}}},
        {"snake head", 6, head, 29, {{0, 22, 0.38f, 560, 0, 0, 1, 8, HalfRandom}}},
        {"snake head", 7, head, 33, {{0, 22, 0.36f, 570, 0, 0, 1, 8, HalfRandom}}},
        {"snake tail", 0, tail, 5, {{0, 22, 0.7f, 250, Pi, 0, 1, 2, HalfRandom}}},
        {"snake tail", 6, tail, 29, {{0, 22, 0.58f, 370, Pi, 0, 1, 5, HalfRandom}}},
        {"snake tail", 7, tail, 33, {{0, 22, 0.56f, 390, Pi, 0, 1, 5, HalfRandom}}},
        {"snake mid", 0, mid, 2, {{0, 22, 0.7f, 250, Pi / 2, Pi, 2, 1, FullRandom}}},
        {"snake mid", 6, mid, 26, {{0, 22, 0.58f, 370, Pi / 2, Pi, 2, 7, FullRandom}}},
        {"snake mid", 7, mid, 30, {{0, 22, 0.56f, 390, Pi / 2, Pi, 2, 8, FullRandom}}},
    };
}

class Stage2Builders : public contenttest::BuilderStage {};

TEST_F(Stage2Builders, HitPointsAndWeaponsFollowTheDifficulty) {
    ExpectBuiltCases(Cases(), [](const WeaponSpec& want, const EnemyWeapon& got) {
        ExpectWeaponNumbers(got, {want.mount, want.kind, AimMode::AlongMount, want.interval, want.speed, want.start,
                                  want.step, want.shots, want.damage});
        if (want.timer.spread > 0.0f) {
            EXPECT_GE(got.timer, -want.timer.spread);
            EXPECT_LT(got.timer, want.timer.spread);
        } else {
            EXPECT_FLOAT_EQ(got.timer, want.timer.value);
        }
    });
}

// Random initial timers spread the first volleys of enemies that enter together.
TEST_F(Stage2Builders, DrawnTimersDiffer) {
    const std::function<Enemy*()> builders[] = {
        [] { return CreateLev2MatwaEnemy(OnPath()); },
        [] { return CreateSnakeHeadEnemy(OnPath()); },
        [] { return CreateSnakeTailEnemy(OnPath()); },
        [] { return CreateSnakeMidEnemy(OnPath()); },
    };
    for (const auto& build : builders) {
        std::unique_ptr<Enemy> a(build()), b(build());
        EXPECT_NE(a->weapons[0].timer, b->weapons[0].timer);
    }
}

TEST_F(Stage2Builders, MoversOfTheFreeFlyers) {
    for (int d : {0, 6}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        // The jellyfish drifts down at 200 on a weave of amplitude 100 +- 50, frequency 4 +- 2
        // and phase +- 5, each drawn; its heading starts as if it came from 10 units above.
        std::unique_ptr<Enemy> mackoryj(CreateMackoryjEnemy(30.0f, 450.0f));
        auto* sine = Part<SineMover>(mackoryj->mover);
        ASSERT_NE(sine, nullptr);
        EXPECT_FLOAT_EQ(sine->x, 30.0f);
        EXPECT_FLOAT_EQ(sine->z, 450.0f);
        EXPECT_FLOAT_EQ(sine->speedZ, -200.0f);
        EXPECT_GE(sine->swayAmplitude, 50.0f);
        EXPECT_LT(sine->swayAmplitude, 150.0f);
        EXPECT_GE(sine->frequency, 2.0f);
        EXPECT_LT(sine->frequency, 6.0f);
        EXPECT_GE(sine->phase, -5.0f);
        EXPECT_LT(sine->phase, 5.0f);
        auto* heading = Part<HeadingController>(mackoryj->controller);
        ASSERT_NE(heading, nullptr);
        EXPECT_FLOAT_EQ(heading->lastX, 30.0f);
        EXPECT_FLOAT_EQ(heading->lastZ, 440.0f);
        EXPECT_FLOAT_EQ(heading->rollSpeed, 0.0f);
        EXPECT_FLOAT_EQ(heading->sway, 0.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(mackoryj->collider)->radius, 36.0f);

        // The larva jitters along its velocity (150 plus 10 per difficulty step, a change about
        // every second); its heading starts from where it came from, rolling at a drawn speed.
        std::unique_ptr<Enemy> kiewka(CreateKiewkaEnemy(-500.0f, 500.0f, 120.0f, -200.0f));
        auto* jitter = Part<JitterMover>(kiewka->mover);
        ASSERT_NE(jitter, nullptr);
        EXPECT_FLOAT_EQ(jitter->x, -500.0f);
        EXPECT_FLOAT_EQ(jitter->vx, 120.0f);
        EXPECT_FLOAT_EQ(jitter->vz, -200.0f);
        EXPECT_FLOAT_EQ(jitter->jitterX, 150.0f + 10.0f * d);
        EXPECT_FLOAT_EQ(jitter->jitterZ, 150.0f + 10.0f * d);
        EXPECT_FLOAT_EQ(jitter->interval, 1.0f);
        auto* kiewkaHeading = Part<HeadingController>(kiewka->controller);
        ASSERT_NE(kiewkaHeading, nullptr);
        EXPECT_FLOAT_EQ(kiewkaHeading->lastX, -620.0f);
        EXPECT_FLOAT_EQ(kiewkaHeading->lastZ, 700.0f);
        EXPECT_GE(kiewkaHeading->rollSpeed, -5.0f);
        EXPECT_LT(kiewkaHeading->rollSpeed, 5.0f);
        EXPECT_FLOAT_EQ(kiewkaHeading->sway, 0.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(kiewka->collider)->radius, 25.0f);

        // The trunk's larva wanders without a waypoint limit: it never leaves on its own.
        std::unique_ptr<Enemy> spawn(CreateTrunkKiewkaEnemy(10.0f, 400.0f, -250.0f, 0.0f));
        auto* wander = Part<WanderMover>(spawn->mover);
        ASSERT_NE(wander, nullptr);
        EXPECT_LE(wander->waypointLimit, 0);
        EXPECT_FLOAT_EQ(wander->acceleration, 200.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->maxSpeed, 400.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->vx, -250.0f);
        EXPECT_FLOAT_EQ(wander->x, 10.0f);
        EXPECT_FLOAT_EQ(Part<HeadingController>(spawn->controller)->lastX, 260.0f);

        std::unique_ptr<Enemy> bat(CreateBatEnemy(-500.0f, 200.0f, 200.0f, 0.0f));
        auto* straight = Part<StraightMover>(bat->mover);
        ASSERT_NE(straight, nullptr);
        EXPECT_FLOAT_EQ(straight->vx, 200.0f);
        EXPECT_FLOAT_EQ(straight->vz, 0.0f);
        auto* aim = Part<AimController>(bat->controller);
        ASSERT_NE(aim, nullptr);
        EXPECT_EQ(aim->target, stage->player);
        EXPECT_FLOAT_EQ(aim->sway, 0.2f);
        EXPECT_FLOAT_EQ(aim->rollSpeed, 0.0f);
    }
}

// The spore mine draws its size first and sizes both its model and its hit circle by it; it
// picks its own start near the top edge.
TEST_F(Stage2Builders, MineSizeAndStart) {
    float smallest = 10.0f, largest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        std::unique_ptr<Enemy> mine(CreateLev2MineEnemy(5.0f, -150.0f));
        auto* visual = Part<ModelVisual>(mine->visual);
        ASSERT_NE(visual, nullptr);
        EXPECT_GE(visual->scale, 0.9f);
        EXPECT_LT(visual->scale, 1.7f);
        smallest = std::min(smallest, visual->scale);
        largest = std::max(largest, visual->scale);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(mine->collider)->radius, 16.0f * visual->scale);
        auto* jitter = Part<JitterMover>(mine->mover);
        ASSERT_NE(jitter, nullptr);
        EXPECT_GE(jitter->x, -400.0f);
        EXPECT_LT(jitter->x, 400.0f);
        EXPECT_GE(jitter->z, 400.0f);
        EXPECT_LT(jitter->z, 500.0f);
        EXPECT_FLOAT_EQ(jitter->vx, 5.0f);
        EXPECT_FLOAT_EQ(jitter->vz, -150.0f);
        EXPECT_FLOAT_EQ(jitter->jitterX, 500.0f);
        EXPECT_FLOAT_EQ(jitter->interval, 0.5f);
        auto* tumble = Part<RotatorController>(mine->controller);
        ASSERT_NE(tumble, nullptr);
        for (float rate : {tumble->yawSpeed, tumble->pitchSpeed, tumble->rollSpeed}) {
            EXPECT_GE(rate, -3.0f);
            EXPECT_LT(rate, 3.0f);
        }
        EXPECT_TRUE(mine->weapons.empty());
    }
    EXPECT_GT(largest - smallest, 0.2f) << "the size is drawn";
}

// The path enemies: headings with a sway, the snake at twice the size, the middle parts on a
// small circle rolling at a drawn speed.
TEST_F(Stage2Builders, PathEnemiesPartsAndScales) {
    struct Case {
        const char* name;
        std::function<Enemy*()> build;
        float scale;
    };
    const Case cases[] = {
        {"matwa", [] { return CreateLev2MatwaEnemy(OnPath()); }, 1.0f},
        {"head", [] { return CreateSnakeHeadEnemy(OnPath()); }, 2.0f},
        {"tail", [] { return CreateSnakeTailEnemy(OnPath()); }, 2.0f},
        {"mid", [] { return CreateSnakeMidEnemy(OnPath()); }, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Enemy> enemy(c.build());
        ASSERT_NE(dynamic_cast<PathMover*>(enemy->mover.get()), nullptr) << "keeps the given mover";
        EXPECT_FLOAT_EQ(Part<ModelVisual>(enemy->visual)->scale, c.scale);
        auto* heading = Part<HeadingController>(enemy->controller);
        ASSERT_NE(heading, nullptr);
        EXPECT_FLOAT_EQ(heading->sway, 0.5f);
        if (std::string(c.name) == "mid") {
            EXPECT_GE(heading->rollSpeed, -5.0f);
            EXPECT_LT(heading->rollSpeed, 5.0f);
            EXPECT_FLOAT_EQ(Part<CircleCollider>(enemy->collider)->radius, 12.0f);
        } else {
            EXPECT_FLOAT_EQ(heading->rollSpeed, 0.0f);
        }
    }
}

// Without their models the outlined enemies could never be placed as polygons; they get hit
// circles and stay hittable.
TEST_F(Stage2Builders, OutlinedEnemiesWithoutTheirModelsStayHittable) {
    const std::function<Enemy*()> outlined[] = {
        [] { return CreateBatEnemy(0.0f, 0.0f, 0.0f, 0.0f); },
        [] { return CreateLev2MatwaEnemy(new StraightMover(0.0f, 0.0f, 0.0f, 0.0f)); },
        [] { return CreateSnakeHeadEnemy(new StraightMover(0.0f, 0.0f, 0.0f, 0.0f)); },
        [] { return CreateSnakeTailEnemy(new StraightMover(0.0f, 0.0f, 0.0f, 0.0f)); },
    };
    for (const auto& build : outlined) {
        std::unique_ptr<Enemy> enemy(build());
        ASSERT_NE(dynamic_cast<CircleCollider*>(enemy->collider.get()), nullptr);
        enemy->Draw();
        EXPECT_TRUE(enemy->TestPoint(5.0f, 5.0f, 0, nullptr)) << "a point next to its centre hits";
        for (int frame = 0; frame < 200; ++frame) ASSERT_TRUE(enemy->Update(contenttest::Frame, nullptr));
    }
}

// Every interval shrinks with the difficulty and reaches 0 between d 20 (the jellyfish) and
// d 25 (the snake's head), all of them by d 40; the formulas are kept, and each weapon fires at
// most one volley per update however long the update; every damage stays at the cap.
TEST_F(Stage2Builders, WeaponsFireAtMostOneVolleyPerUpdateWhenIntervalsPassZero) {
    ExpectAtMostOneVolleyPerUpdate(Cases(), {20, 25, 40}, 40);
}

}  // namespace
