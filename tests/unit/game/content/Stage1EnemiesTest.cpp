// The stage-1 enemy builders: hit points, weapons, movers, controllers and hit shapes as the
// difficulty scales them, the damage cap and one volley per update at high difficulties,
// and enemies whose models are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "projects/game/content/Difficulty.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/Bullet.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;

// Used for the bird's two side guns, which start at a quarter turn to either side of their mounts.
constexpr float Pi = std::numbers::pi_v<float>;
// Marks an initial timer drawn at random from [-1, 1).
constexpr float RandomTimer = 99.0f;

// What one weapon of a freshly built enemy should hold. The table rows fill it by position, so
// reordering the fields would silently change what the rows mean. For example {1, 14, 1.5f, 500,
// along, -0.3f, 0.3f, 3, 1, 0} is mount 1, kind 14, interval 1.5, speed 500, three shots starting
// at -0.3 in steps of 0.3, damage 1 and timer 0.
struct WeaponSpec {
    int mount, kind;
    float interval, speed;
    int aim;
    float start, step;
    int shots, damage;
    // Either the exact starting timer or RandomTimer, which lies outside the range of real draws
    // and so cannot be mistaken for one.
    float timer;
};

using BuilderCase = contenttest::BuilderCase<WeaponSpec>;

// Builds the table of name, difficulty, builder, hit points and weapons. The builders are lambdas,
// so a call makes a fresh enemy under whatever difficulty is open at that moment, not when the
// table is made.
std::vector<BuilderCase> Cases() {
    auto bird = [] {
        return CreateBirdEnemy(0.0f, 400.0f);
    };
    auto fighter = [] {
        return CreateFighterEnemy(0.0f, 400.0f);
    };
    // The mover gets a null path, since the rows describe only hit points and weapons. The test
    // that updates a path fighter gives it a StraightMover instead.
    auto pathFighter = [] {
        return CreatePathFighterEnemy(new PathMover(nullptr, 0.0f, 0.0f, 0));
    };
    auto pot = [] {
        return CreatePotEnemy(0.0f, 400.0f, 0.0f, -100.0f);
    };
    auto rabbit = [] {
        return CreateRabbitEnemy(0.0f, 400.0f);
    };
    auto mine = [] {
        return CreateMineEnemy(0.0f, 400.0f, 0.0f, -100.0f);
    };
    auto pathCeptor = [] {
        return CreatePathCeptorEnemy(new PathMover(nullptr, 0.0f, 0.0f, 0));
    };
    auto ceptor = [] {
        return CreateCeptorEnemy(0.0f, 400.0f);
    };
    const int along = AimMode::AlongMount, atPlayer = AimMode::AtPlayer;
    // The numbers follow straight lines in the difficulty d. The bird's hit points are 6d + 8,
    // giving 8, 44 and 50, and its first gun's interval is 2.5 - 0.15d, giving 2.5, 1.6 and 1.45.
    // Having both 6 and 7 shows the rounding: the bird's damage is d/2 + 1 in whole numbers, so 4
    // at both. Where two guns form a pair, the second timer is half the interval, such as 0.75 for
    // 1.5, which sets them half a cycle apart. A change to a builder's formula needs its rows
    // recalculated here.
    return {
        {"bird",
         0,
         bird,
         8,
         {{1, 11, 2.5f, 400, along, 0, 0, 1, 1, 0},
          {2, 10, 1.5f, 200, along, Pi / 2, 0, 1, 1, 0},
          {8, 10, 1.5f, 200, along, -Pi / 2, 0, 1, 1, 0.75f}}},
        {"bird",
         6,
         bird,
         44,
         {{1, 11, 1.6f, 520, along, 0, 0, 1, 4, 0},
          {2, 10, 1.02f, 320, along, Pi / 2, 0, 1, 4, 0},
          {8, 10, 1.02f, 320, along, -Pi / 2, 0, 1, 4, 0.51f}}},
        {"bird",
         7,
         bird,
         50,
         {{1, 11, 1.45f, 540, along, 0, 0, 1, 4, 0},
          {2, 10, 0.94f, 340, along, Pi / 2, 0, 1, 4, 0},
          {8, 10, 0.94f, 340, along, -Pi / 2, 0, 1, 4, 0.47f}}},
        {"fighter", 0, fighter, 3, {{1, 14, 1.5f, 500, along, -0.3f, 0.3f, 3, 1, 0}}},
        {"fighter", 6, fighter, 33, {{1, 14, 1.26f, 560, along, -0.3f, 0.3f, 3, 7, 0}}},
        {"fighter", 7, fighter, 38, {{1, 14, 1.22f, 570, along, -0.3f, 0.3f, 3, 8, 0}}},
        {"path fighter", 0, pathFighter, 2, {{1, 14, 1.5f, 500, along, -0.3f, 0.3f, 3, 1, RandomTimer}}},
        {"path fighter", 6, pathFighter, 32, {{1, 14, 1.32f, 560, along, -0.3f, 0.3f, 3, 7, RandomTimer}}},
        {"path fighter", 7, pathFighter, 37, {{1, 14, 1.29f, 570, along, -0.3f, 0.3f, 3, 8, RandomTimer}}},
        {"pot", 0, pot, 12, {{0, 11, 0.2f, 400, along, 0, 0, 1, 1, 0}}},
        {"pot", 6, pot, 72, {{0, 11, 0.11f, 490, along, 0, 0, 1, 7, 0}}},
        {"pot", 7, pot, 82, {{0, 11, 0.095f, 505, along, 0, 0, 1, 8, 0}}},
        {"rabbit",
         0,
         rabbit,
         7,
         {{2, 12, 2.5f, 200, atPlayer, 0, 0, 1, 2, 0}, {7, 12, 2.5f, 200, atPlayer, 0, 0, 1, 2, 1.25f}}},
        {"rabbit",
         6,
         rabbit,
         97,
         {{2, 12, 2.14f, 320, atPlayer, 0, 0, 1, 5, 0}, {7, 12, 2.14f, 320, atPlayer, 0, 0, 1, 5, 1.07f}}},
        {"rabbit",
         7,
         rabbit,
         112,
         {{2, 12, 2.08f, 340, atPlayer, 0, 0, 1, 5, 0}, {7, 12, 2.08f, 340, atPlayer, 0, 0, 1, 5, 1.04f}}},
        {"mine", 0, mine, 1, {}},
        {"mine", 7, mine, 1, {}},
        {"path ceptor",
         0,
         pathCeptor,
         1,
         {{1, 10, 1.0f, 350, along, 0, 0, 1, 1, 0}, {2, 11, 1.5f, 350, along, 0, 0, 1, 1, 0}}},
        {"path ceptor",
         6,
         pathCeptor,
         19,
         {{1, 10, 0.82f, 440, along, 0, 0, 1, 7, 0}, {2, 11, 1.32f, 440, along, 0, 0, 1, 4, 0}}},
        {"path ceptor",
         7,
         pathCeptor,
         22,
         {{1, 10, 0.79f, 455, along, 0, 0, 1, 8, 0}, {2, 11, 1.29f, 455, along, 0, 0, 1, 4, 0}}},
        {"ceptor", 0, ceptor, 2, {{1, 10, 1.0f, 350, along, 0, 0, 1, 1, 0}, {2, 11, 1.5f, 350, along, 0, 0, 1, 1, 0}}},
        {"ceptor",
         6,
         ceptor,
         32,
         {{1, 10, 0.82f, 440, along, 0, 0, 1, 7, 0}, {2, 11, 1.32f, 440, along, 0, 0, 1, 4, 0}}},
        {"ceptor",
         7,
         ceptor,
         37,
         {{1, 10, 0.79f, 455, along, 0, 0, 1, 8, 0}, {2, 11, 1.29f, 455, along, 0, 0, 1, 4, 0}}},
    };
}

// The fixture adds nothing of its own. The tests choose the difficulty with Open and then call a
// builder, and that order matters because the builders scale their numbers by the stage that is
// open.
class Stage1Builders : public contenttest::BuilderStage {};

TEST_F(Stage1Builders, HitPointsAndWeaponsFollowTheDifficulty) {
    // The callback compares one expected weapon with one built weapon.
    ExpectBuiltCases(Cases(), [](const WeaponSpec& want, const EnemyWeapon& got) {
        // The order differs from WeaponSpec: aim moves ahead of interval and speed. Passing the
        // fields in their declared order would compare the wrong numbers.
        ExpectWeaponNumbers(got, {want.mount, want.kind, want.aim, want.interval, want.speed, want.start, want.step,
                                  want.shots, want.damage});
        // The largest damage in the table is 8, so the test can pass only while the cap is at
        // least 8.
        EXPECT_LE(got.damage, content::MaxWeaponDamage);
        // Exact comparison of floats is fine here, because the table stores this very constant and
        // nothing is calculated from it.
        if (want.timer == RandomTimer) {
            EXPECT_GE(got.timer, -1.0f);
            EXPECT_LT(got.timer, 1.0f);
        } else {
            // Some timers are halves of calculated intervals, such as 0.51 from 1.02, so rounding
            // needs a small tolerance.
            EXPECT_NEAR(got.timer, want.timer, 1e-4f);
        }
    });
}

// The straight flyers' speeds, the bird's wander and the parts each builder is made of.
TEST_F(Stage1Builders, MoversControllersAndHitShapes) {
    // One enemy that flies straight down the field, with its expected z speed at difficulties 0
    // and 7.
    struct Straight {
        const char* name;
        std::function<Enemy*()> build;
        float vz0, vz7;
    };
    // The speeds grow by a fixed amount per difficulty step: 5 for the fighter and the ceptor, 3
    // for the rabbit. The rabbit at 7 is therefore -180 - 3 * 7 = -201.
    const Straight flyers[] = {
        {"fighter", [] { return CreateFighterEnemy(10.0f, 450.0f); }, -250.0f, -285.0f},
        {"rabbit", [] { return CreateRabbitEnemy(10.0f, 450.0f); }, -180.0f, -201.0f},
        {"ceptor", [] { return CreateCeptorEnemy(10.0f, 450.0f); }, -200.0f, -235.0f},
    };
    for (const Straight& f : flyers) {
        SCOPED_TRACE(f.name);
        for (int d : {0, 7}) {
            Open(d);
            // No update runs before the checks, so the mover still holds the builder's own x and
            // z.
            std::unique_ptr<Enemy> enemy(f.build());
            StraightMover* mover = contenttest::Straight(enemy.get());
            ASSERT_NE(mover, nullptr);
            EXPECT_FLOAT_EQ(mover->x, 10.0f);
            EXPECT_FLOAT_EQ(mover->z, 450.0f);
            EXPECT_FLOAT_EQ(mover->vx, 0.0f);
            EXPECT_FLOAT_EQ(mover->vz, d == 0 ? f.vz0 : f.vz7);
        }
    }

    // The bird leaves after d/3 + 3 waypoints; the wander mover adds 30 per difficulty step to
    // the builder's acceleration and speed.
    for (int d : {0, 6}) {
        // At difficulty 0 this expects 3 waypoints, acceleration 300 and top speed 400. At 6 it
        // expects 5 waypoints, (30 + 150) * 2 + 180 = 540 and (30 + 200) * 2 + 180 = 640.
        Open(d);
        std::unique_ptr<Enemy> bird(CreateBirdEnemy(-20.0f, 500.0f));
        auto* wander = dynamic_cast<WanderMover*>(bird->mover.get());
        ASSERT_NE(wander, nullptr);
        EXPECT_EQ(wander->waypointLimit, d / 3 + 3);
        EXPECT_FLOAT_EQ(wander->acceleration, (5.0f * d + 150.0f) * 2.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->maxSpeed, (5.0f * d + 200.0f) * 2.0f + 30.0f * d);
        EXPECT_FLOAT_EQ(wander->x, -20.0f);
        EXPECT_FLOAT_EQ(wander->z, 500.0f);
    }

    // The loop above leaves difficulty 6 open, so the parts below are checked on a stage reopened
    // at 0.
    Open(0);
    std::unique_ptr<Enemy> pot(CreatePotEnemy(5.0f, 500.0f, 80.0f, -80.0f));
    // The pot and the mine share RotatorController. The pot has a fixed turn about one axis, while
    // the mine's three rates are random.
    auto* spin = dynamic_cast<RotatorController*>(pot->controller.get());
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->yawSpeed, 3.0f);
    EXPECT_FLOAT_EQ(spin->pitchSpeed, 0.0f);
    EXPECT_FLOAT_EQ(spin->rollSpeed, 0.0f);
    auto* potCircle = dynamic_cast<CircleCollider*>(pot->collider.get());
    ASSERT_NE(potCircle, nullptr);
    EXPECT_FLOAT_EQ(potCircle->radius, 64.0f);
    EXPECT_FLOAT_EQ(contenttest::Straight(pot.get())->vx, 80.0f);

    // The mine tumbles about all three axes at rates drawn separately.
    std::unique_ptr<Enemy> mine(CreateMineEnemy(0.0f, 450.0f, 10.0f, -150.0f));
    auto* tumble = dynamic_cast<RotatorController*>(mine->controller.get());
    ASSERT_NE(tumble, nullptr);
    for (float rate : {tumble->yawSpeed, tumble->pitchSpeed, tumble->rollSpeed}) {
        EXPECT_GE(rate, -3.0f);
        EXPECT_LT(rate, 3.0f);
    }
    // Two equal rates would still pass. Only three equal ones fail, which is what a single draw
    // reused for the three axes would give.
    EXPECT_FALSE(tumble->yawSpeed == tumble->pitchSpeed && tumble->pitchSpeed == tumble->rollSpeed);
    auto* mineCircle = dynamic_cast<CircleCollider*>(mine->collider.get());
    ASSERT_NE(mineCircle, nullptr);
    EXPECT_FLOAT_EQ(mineCircle->radius, 16.0f);

    std::unique_ptr<Enemy> ceptor(CreateCeptorEnemy(0.0f, 450.0f));
    auto* heading = dynamic_cast<HeadingController*>(ceptor->controller.get());
    ASSERT_NE(heading, nullptr);
    EXPECT_FLOAT_EQ(heading->sway, 0.5f);
    auto* ceptorCircle = dynamic_cast<CircleCollider*>(ceptor->collider.get());
    ASSERT_NE(ceptorCircle, nullptr);
    EXPECT_FLOAT_EQ(ceptorCircle->radius, 22.0f);

    // A null path is enough, because this enemy is never updated or drawn and only its controller
    // is read.
    std::unique_ptr<Enemy> pathFighter(CreatePathFighterEnemy(new PathMover(nullptr, 0.0f, 0.0f, 0)));
    auto* aim = dynamic_cast<AimController*>(pathFighter->controller.get());
    ASSERT_NE(aim, nullptr);
    // The controller must point at the stage's own player object, so this compares pointers and
    // not positions.
    EXPECT_EQ(aim->target, stage->player);
    std::unique_ptr<Enemy> fighter(CreateFighterEnemy(0.0f, 450.0f));
    // The fighter and the rabbit both use SwayController, and push tells them apart: 0 here, 20
    // for the rabbit below.
    auto* sway = dynamic_cast<SwayController*>(fighter->controller.get());
    ASSERT_NE(sway, nullptr);
    EXPECT_FLOAT_EQ(sway->push, 0.0f);
    std::unique_ptr<Enemy> rabbit(CreateRabbitEnemy(0.0f, 450.0f));
    auto* rabbitSway = dynamic_cast<SwayController*>(rabbit->controller.get());
    ASSERT_NE(rabbitSway, nullptr);
    EXPECT_FLOAT_EQ(rabbitSway->push, 20.0f);
}

// Without their models the outlined enemies could never be placed as polygons, so they would be
// targets nothing can hit; they get hit circles, and the rest of them still works: they fly,
// draw, switch on, and fire nothing (there is no muzzle to fire from).
TEST_F(Stage1Builders, EnemiesWithoutTheirModelsStayHittable) {
    // Pot, mine and ceptor are left out, since the test above already expects circles on them.
    const std::function<Enemy*()> outlined[] = {
        [] { return CreateBirdEnemy(0.0f, 0.0f); },
        [] { return CreateFighterEnemy(0.0f, 0.0f); },
        [] { return CreatePathFighterEnemy(new StraightMover(0.0f, 0.0f, 0.0f, 0.0f)); },
        [] { return CreateRabbitEnemy(0.0f, 0.0f); },
    };
    for (const auto& build : outlined) {
        std::unique_ptr<Enemy> enemy(build());
        ASSERT_NE(dynamic_cast<CircleCollider*>(enemy->collider.get()), nullptr);
        // No update comes before this, so drawing alone must be enough to leave the enemy active.
        enemy->Draw();
        EXPECT_EQ(enemy->active, 1);
        // The enemy sits at the origin, so the point is about 7.1 units from its centre and the
        // circle has to reach at least that far.
        EXPECT_TRUE(enemy->TestPoint(5.0f, 5.0f, 0, nullptr)) << "a point next to its centre hits";
        // The updates must keep returning true. The ASSERT stops at the first one that reports the
        // enemy as finished.
        for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(enemy->Update(contenttest::Frame, nullptr));
    }
    // Shots belong to the stage and not to the enemy, so they are counted once after the loop, by
    // walking the list through next. A single shot in it from any of the four enemies fails the
    // test.
    int shots = 0;
    for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next) ++shots;
    EXPECT_EQ(shots, 0);
}

// Intervals shrink with the difficulty and pass 0 at high ones (the bird's beak gun at d = 17,
// the pot's gun at d = 14); they are kept as their formulas give them, and a weapon then fires
// one volley in every update, never more, however long the update.
TEST_F(Stage1Builders, WeaponsFireAtMostOneVolleyPerUpdateWhenIntervalsPassZero) {
    // An enemy at a difficulty high enough to bring its shortest interval to 0 or below.
    struct High {
        const char* name;
        int difficulty;
        float shortest;  // the formula's shortest interval at that difficulty
        std::function<Enemy*()> build;
    };
    // The shortest intervals come to -0.5 for the bird, -0.2 for the rabbit and the ceptor, -0.25
    // for the pot and -0.1 for the fighter. The difficulties differ because the formulas shrink at
    // different rates: the pot passes 0 soon after 13, the rabbit only after 41.
    const High cases[] = {
        {"bird", 20, 2.5f - 0.15f * 20,
         [] {
             return CreateBirdEnemy(0.0f, 0.0f);
         }},
        {"rabbit", 45, 2.5f - 0.06f * 45,
         [] {
             return CreateRabbitEnemy(0.0f, 0.0f);
         }},
        {"ceptor", 40, 1.0f - 0.03f * 40,
         [] {
             return CreateCeptorEnemy(0.0f, 0.0f);
         }},
        {"pot", 30, 0.2f - 0.015f * 30,
         [] {
             return CreatePotEnemy(0.0f, 0.0f, 0.0f, 0.0f);
         }},
        {"fighter", 40, 1.5f - 0.04f * 40,
         [] {
             return CreateFighterEnemy(0.0f, 0.0f);
         }},
    };
    for (const High& c : cases) {
        // The short step checks that a weapon past 0 fires even when hardly any time has gone by,
        // the long one that it does not make up for lost time with extra volleys.
        for (double dt : {1.0 / 240.0, 0.5}) {
            SCOPED_TRACE(std::string(c.name) + " with updates of " + std::to_string(dt) + " s");
            // Stage and enemy are made anew for each step length, so timers and shots from the
            // first run cannot affect the second.
            Open(c.difficulty);
            std::unique_ptr<Enemy> enemy(c.build());
            EXPECT_NEAR(contenttest::ShortestInterval(*enemy), c.shortest, 1e-4f) << "the formula is kept";
            // Guards the premise of the test. If a formula changed and the interval became
            // positive again, the volley limits below would no longer be tested at the edge.
            EXPECT_LE(contenttest::ShortestInterval(*enemy), 0.0f);
            // Damage already reaches 8 at difficulty 7 in the table above, so these much higher
            // difficulties show whether the cap holds.
            for (const EnemyWeapon& weapon : enemy->weapons) EXPECT_LE(weapon.damage, content::MaxWeaponDamage);
            const int updates = 60;
            int total = 0;
            // Returns the highest number of shots seen in one update and adds up the shots of the
            // whole run in total. The peak catches a single burst, and the sum checks the run as a
            // whole.
            const int most = MostShotsInOneUpdate(*enemy, updates, dt, &total);
            // An enemy that never fired would meet both upper limits, so the lower limits are
            // needed too.
            EXPECT_GT(most, 0);
            EXPECT_LE(most, contenttest::VolleyShots(*enemy)) << "more than one volley of a weapon in an update";
            EXPECT_LE(total, updates * contenttest::VolleyShots(*enemy));
            // The weapon past 0 fires in every update.
            EXPECT_GE(total, updates);
        }
    }
}

}  // namespace
