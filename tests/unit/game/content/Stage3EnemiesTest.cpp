// The stage-3 enemy builders: hit points and weapons as the difficulty scales them (the damage
// cap, one volley per update), the flyer's weapon phase, their movers, controllers and hit
// shapes, and enemies whose models are missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "projects/game/content/Difficulty.h"
#include "projects/game/content/stage3/Stage3Enemies.h"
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

struct WeaponSpec {
    int kind, aim;
    float interval, speed, start, step;
    int shots, damage;
    float timer;        // the initial timer, or the centre of a drawn one
    float timerSpread;  // 0: exactly `timer`; else drawn within timer +- spread
};

using BuilderCase = contenttest::BuilderCase<WeaponSpec>;

constexpr int Along = AimMode::AlongMount;
constexpr int Random = AimMode::RandomStart;

std::vector<BuilderCase> Cases() {
    auto flyer = [] {
        return CreateFlyerEnemy(OnPath(), -0.45f);
    };
    auto crusher = [] {
        return CreateCrusherEnemy(-500.0f, 50.0f);
    };
    auto mine = [] {
        return CreateLev3MineEnemy(100.0f, 500.0f);
    };
    auto awing = [] {
        return CreateAwingEnemy(100.0f, 480.0f);
    };
    auto station = [] {
        return CreateStationEnemy(100.0f, 500.0f);
    };
    auto head = [] {
        return CreateCrystalHeadEnemy(OnPath());
    };
    auto bind = [] {
        return CreateCrystalBindEnemy(OnPath());
    };
    auto mid = [] {
        return CreateCrystalMidEnemy(OnPath());
    };
    const float ring = Pi / 10.0f, star = 2.0f * Pi / 5.0f;
    return {
        {"flyer",
         0,
         flyer,
         3,
         {{23, Along, 1.0f, 350, 1, 0, 1, 2, -0.45f, 0}, {23, Along, 1.0f, 350, -1, 0, 1, 2, -0.45f, 0}}},
        {"flyer",
         6,
         flyer,
         15,
         {{23, Along, 0.7f, 410, 1, 0, 1, 8, -0.45f, 0}, {23, Along, 0.7f, 410, -1, 0, 1, 8, -0.45f, 0}}},
        {"flyer",
         7,
         flyer,
         17,
         {{23, Along, 0.65f, 420, 1, 0, 1, 8, -0.45f, 0}, {23, Along, 0.65f, 420, -1, 0, 1, 8, -0.45f, 0}}},
        {"crusher", 0, crusher, 20, {{23, Along, 1.0f, 450, 1, 0, 1, 2, 0, 1}}},
        {"crusher", 6, crusher, 122, {{23, Along, 0.82f, 510, 1, 0, 1, 8, 0, 1}}},
        {"crusher", 7, crusher, 139, {{23, Along, 0.79f, 520, 1, 0, 1, 8, 0, 1}}},
        {"lev3 mine", 0, mine, 1, {}},
        {"lev3 mine", 7, mine, 1, {}},
        {"awing", 0, awing, 6, {{23, Along, 0.5f, 300, 0, 0, 1, 3, 0, 0}}},
        {"awing", 6, awing, 42, {{23, Along, 0.44f, 390, 0, 0, 1, 8, 0, 0}}},
        {"awing", 7, awing, 48, {{23, Along, 0.43f, 405, 0, 0, 1, 8, 0, 0}}},
        {"station", 0, station, 80, {{24, Along, 1.7f, 250, 0, ring, 20, 2, 0, 0}}},
        {"station", 6, station, 380, {{24, Along, 1.1f, 400, 0, ring, 20, 8, 0, 0}}},
        {"station", 7, station, 430, {{24, Along, 1.0f, 425, 0, ring, 20, 8, 0, 0}}},
        {"crystal head", 0, head, 3, {{24, Along, 0.8f, 350, 0, 0, 1, 3, 0, 0}}},
        {"crystal head", 6, head, 21, {{24, Along, 0.68f, 410, 0, 0, 1, 6, 0, 0}}},
        {"crystal head", 7, head, 24, {{24, Along, 0.66f, 420, 0, 0, 1, 6, 0, 0}}},
        {"crystal bind", 0, bind, 3, {}},
        {"crystal bind", 6, bind, 15, {}},
        {"crystal bind", 7, bind, 17, {}},
        {"crystal mid", 0, mid, 2, {{23, Random, 4.0f, 250, 0, star, 5, 1, 2.5f, 0}}},
        {"crystal mid", 6, mid, 20, {{23, Random, 3.4f, 400, 0, star, 5, 7, 2.5f, 0}}},
        {"crystal mid", 7, mid, 23, {{23, Random, 3.3f, 425, 0, star, 5, 8, 2.5f, 0}}},
    };
}

class Stage3Builders : public contenttest::BuilderStage {};

TEST_F(Stage3Builders, HitPointsAndWeaponsFollowTheDifficulty) {
    ExpectBuiltCases(Cases(), [](const WeaponSpec& want, const EnemyWeapon& got) {
        ExpectWeaponNumbers(
            got, {0, want.kind, want.aim, want.interval, want.speed, want.start, want.step, want.shots, want.damage});
        if (want.timerSpread > 0.0f) {
            EXPECT_GE(got.timer, want.timer - want.timerSpread);
            EXPECT_LT(got.timer, want.timer + want.timerSpread);
        } else {
            EXPECT_FLOAT_EQ(got.timer, want.timer);
        }
    });
}

// The flyer's phase is the start of both its guns' timers: a flyer of phase -0.6 fires its first
// volley 0.6 s after one of phase 0, both guns together.
TEST_F(Stage3Builders, FlyerPhaseDelaysTheFirstVolley) {
    auto firstVolley = [](float phase) {
        std::unique_ptr<Enemy> flyer(CreateFlyerEnemy(new FixedMover(0.0f, 0.0f, 100.0f), phase));
        for (int frame = 1; frame <= 400; ++frame) {
            flyer->Draw();  // drawing arms its guns
            flyer->Update(0.01, nullptr);
            if (flyer->weapons[0].timer == 0.0f) {
                EXPECT_EQ(flyer->weapons[1].timer, 0.0f) << "both guns fire together";
                return frame;
            }
        }
        return -1;
    };
    const int prompt = firstVolley(0.0f);
    const int delayed = firstVolley(-0.6f);
    ASSERT_GT(prompt, 0);
    EXPECT_NEAR(prompt, 100, 1);
    EXPECT_NEAR(delayed - prompt, 60, 1);
}

TEST_F(Stage3Builders, MoversControllersAndHitShapes) {
    for (int d : {0, 6}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        // The flyer keeps its path and sways by a drawn amount (0 or below: it does not roll).
        std::unique_ptr<Enemy> flyer(CreateFlyerEnemy(OnPath(), 0.0f));
        EXPECT_NE(dynamic_cast<PathMover*>(flyer->mover.get()), nullptr) << "keeps the given mover";
        auto* flyerHeading = Part<HeadingController>(flyer->controller);
        ASSERT_NE(flyerHeading, nullptr);
        EXPECT_GE(flyerHeading->sway, -1.0f);
        EXPECT_LT(flyerHeading->sway, 1.0f);
        EXPECT_FLOAT_EQ(flyerHeading->rollSpeed, 0.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(flyer->collider)->radius, 22.0f);

        // The crusher wanders through five waypoints, aiming at the player with a fast roll.
        std::unique_ptr<Enemy> crusher(CreateCrusherEnemy(500.0f, -40.0f));
        auto* wander = Part<WanderMover>(crusher->mover);
        ASSERT_NE(wander, nullptr);
        EXPECT_FLOAT_EQ(wander->x, 500.0f);
        EXPECT_FLOAT_EQ(wander->z, -40.0f);
        EXPECT_EQ(wander->waypointLimit, 5);
        EXPECT_FLOAT_EQ(wander->acceleration, 200.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->maxSpeed, 300.0f + 30.0f * d);
        auto* aim = Part<AimController>(crusher->controller);
        ASSERT_NE(aim, nullptr);
        EXPECT_EQ(aim->target, stage->player);
        EXPECT_FLOAT_EQ(aim->sway, 0.0f);
        EXPECT_FLOAT_EQ(aim->rollSpeed, 8.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(crusher->collider)->radius, 50.0f);

        // The mine weaves down at 100 to 300 on a drawn weave, spinning at 4.
        std::unique_ptr<Enemy> mine(CreateLev3MineEnemy(-120.0f, 500.0f));
        auto* sine = Part<SineMover>(mine->mover);
        ASSERT_NE(sine, nullptr);
        EXPECT_FLOAT_EQ(sine->x, -120.0f);
        EXPECT_FLOAT_EQ(sine->z, 500.0f);
        EXPECT_GE(sine->speedZ, -300.0f);
        EXPECT_LT(sine->speedZ, -100.0f);
        EXPECT_GE(sine->swayAmplitude, 30.0f);
        EXPECT_LT(sine->swayAmplitude, 70.0f);
        EXPECT_GE(sine->frequency, 2.0f);
        EXPECT_LT(sine->frequency, 6.0f);
        EXPECT_GE(sine->phase, -5.0f);
        EXPECT_LT(sine->phase, 5.0f);
        auto* spin = Part<HeadingController>(mine->controller);
        ASSERT_NE(spin, nullptr);
        EXPECT_FLOAT_EQ(spin->lastX, -120.0f);
        EXPECT_FLOAT_EQ(spin->lastZ, 500.0f);
        EXPECT_FLOAT_EQ(spin->rollSpeed, 4.0f);
        EXPECT_FLOAT_EQ(spin->sway, 0.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(mine->collider)->radius, 16.0f);

        // The station weaves slowly down, turning at 0.5.
        std::unique_ptr<Enemy> station(CreateStationEnemy(40.0f, 500.0f));
        auto* weave = Part<SineMover>(station->mover);
        ASSERT_NE(weave, nullptr);
        EXPECT_FLOAT_EQ(weave->speedZ, -100.0f);
        EXPECT_GE(weave->swayAmplitude, 50.0f);
        EXPECT_LT(weave->swayAmplitude, 150.0f);
        auto* rotator = Part<RotatorController>(station->controller);
        ASSERT_NE(rotator, nullptr);
        EXPECT_FLOAT_EQ(rotator->yawSpeed, 0.5f);
        EXPECT_FLOAT_EQ(rotator->pitchSpeed, 0.0f);
        EXPECT_FLOAT_EQ(rotator->rollSpeed, 0.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(station->collider)->radius, 74.0f);

        // The crystal pieces keep their movers; the middle piece rolls at a drawn speed.
        std::unique_ptr<Enemy> mid(CreateCrystalMidEnemy(OnPath()));
        auto* midHeading = Part<HeadingController>(mid->controller);
        ASSERT_NE(midHeading, nullptr);
        EXPECT_GE(midHeading->rollSpeed, -5.0f);
        EXPECT_LT(midHeading->rollSpeed, 5.0f);
        EXPECT_FLOAT_EQ(midHeading->sway, 0.5f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(mid->collider)->radius, 15.0f);
        std::unique_ptr<Enemy> bind(CreateCrystalBindEnemy(OnPath()));
        EXPECT_FLOAT_EQ(Part<HeadingController>(bind->controller)->sway, 0.5f);
        EXPECT_FLOAT_EQ(Part<HeadingController>(bind->controller)->rollSpeed, 0.0f);
        EXPECT_FLOAT_EQ(Part<CircleCollider>(bind->collider)->radius, 15.0f);
    }
}

// Each fighter drifts sideways by its own draw within +-40 while it dives at 200; its heading
// starts where it spawns.
TEST_F(Stage3Builders, AwingDriftIsDrawnForEach) {
    std::set<float> drifts;
    for (int i = 0; i < 30; ++i) {
        std::unique_ptr<Enemy> awing(CreateAwingEnemy(-200.0f, 480.0f));
        auto* straight = Part<StraightMover>(awing->mover);
        ASSERT_NE(straight, nullptr);
        EXPECT_FLOAT_EQ(straight->x, -200.0f);
        EXPECT_FLOAT_EQ(straight->z, 480.0f);
        EXPECT_FLOAT_EQ(straight->vz, -200.0f);
        EXPECT_GE(straight->vx, -40.0f);
        EXPECT_LT(straight->vx, 40.0f);
        drifts.insert(straight->vx);
        auto* heading = Part<HeadingController>(awing->controller);
        ASSERT_NE(heading, nullptr);
        EXPECT_FLOAT_EQ(heading->lastX, -200.0f);
        EXPECT_FLOAT_EQ(heading->lastZ, 480.0f);
        EXPECT_FLOAT_EQ(heading->rollSpeed, 0.0f);
    }
    EXPECT_GT(drifts.size(), 20u);
}

// Without their models the outlined enemies could never be placed as polygons; they get hit
// circles and stay hittable.
TEST_F(Stage3Builders, OutlinedEnemiesWithoutTheirModelsStayHittable) {
    const std::function<Enemy*()> outlined[] = {
        [] { return CreateAwingEnemy(0.0f, 0.0f); },
        [] { return CreateCrystalHeadEnemy(new StraightMover(0.0f, 0.0f, 0.0f, 0.0f)); },
    };
    for (const auto& build : outlined) {
        std::unique_ptr<Enemy> enemy(build());
        enemy->mover.reset(new FixedMover(0.0f, 0.0f, 0.0f));
        ASSERT_NE(dynamic_cast<CircleCollider*>(enemy->collider.get()), nullptr);
        enemy->Draw();
        EXPECT_TRUE(enemy->TestPoint(5.0f, 5.0f, 0, nullptr)) << "a point next to its centre hits";
        for (int frame = 0; frame < 200; ++frame) ASSERT_TRUE(enemy->Update(contenttest::Frame, nullptr));
    }
}

// Every interval shrinks with the difficulty and reaches 0 between d 17 (the station's rings)
// and d 50 (the fighter's gun), all of them by d 60; the formulas are kept, and each weapon fires
// at most one volley per update however long the update; every damage stays at the cap.
TEST_F(Stage3Builders, WeaponsFireAtMostOneVolleyPerUpdateWhenIntervalsPassZero) {
    ExpectAtMostOneVolleyPerUpdate(Cases(), {17, 20, 40, 50, 60}, 60);
}

}  // namespace
