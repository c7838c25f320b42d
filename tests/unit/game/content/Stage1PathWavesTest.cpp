// Stage 1's path waves and mid-boss: the ceptor layouts with their pots, the fighter path with
// its straight fighters, ownership and the end once every path enemy is gone (shot or out of the
// field), and the mid-boss's looks, weapons and end.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/model/BezierPath.h"
#include "projects/game/content/stage1/Stage1MidBossWave.h"
#include "projects/game/content/stage1/Stage1Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;
using contenttest::Frame;
using contenttest::IsPot;
using contenttest::Straight;

class Stage1PathWaves : public ContentStage {
protected:
    // A ceptor path wave of the layout, found by trying seeds.
    std::unique_ptr<Stage1CeptorPathWave> CeptorWave(int layout, int difficulty = 0) {
        for (unsigned seed = 1; seed < 500; ++seed) {
            Open(difficulty, seed);
            std::unique_ptr<Stage1CeptorPathWave> wave(new Stage1CeptorPathWave);
            if (wave->layout == layout) return wave;
        }
        ADD_FAILURE() << "no seed gives layout " << layout;
        return nullptr;
    }
};

// In every layout a pot comes at ticks 5, 10, 15, ... (also after the twelfth ceptor, until the
// last ceptor is gone), and the twelve ceptors trail along the layout's paths with growing offsets.
TEST_F(Stage1PathWaves, CeptorLayoutsWithPotsEveryFifthTick) {
    for (int layout = 0; layout < 3; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        std::unique_ptr<Stage1CeptorPathWave> wave = CeptorWave(layout);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->pathB != nullptr, layout == 2);
        EXPECT_EQ(wave->pathA->segmentCount, layout == 2 ? 2u : 1u);
        int ceptors = 0;
        std::set<bool> potSides;
        for (int tick = 1; tick <= 21; ++tick) {
            const int before = CountEnemies();
            const WaveResult result = Step(*wave, 0.41);
            ASSERT_EQ(wave->tick, tick);
            EXPECT_EQ(result.done, 0);
            int pots = 0;
            for (Enemy* enemy : Newest(before)) {
                if (IsPot(enemy)) {
                    ++pots;
                    EXPECT_EQ(enemy->Owner(), nullptr) << "pots are not owned";
                    StraightMover* m = Straight(enemy);
                    const bool fromLeft = m->vx > 0.0f;
                    EXPECT_FLOAT_EQ(m->vx, fromLeft ? 80.0f : -80.0f);
                    EXPECT_FLOAT_EQ(m->vz, -80.0f);
                    EXPECT_FLOAT_EQ(m->z, 500.0f);
                    EXPECT_NEAR(m->x, fromLeft ? -400.0f : 400.0f, 100.0f);
                    if (layout == 0) EXPECT_FALSE(fromLeft);
                    if (layout == 1) EXPECT_TRUE(fromLeft);
                    potSides.insert(fromLeft);
                    continue;
                }
                ++ceptors;
                EXPECT_EQ(enemy->Owner(), wave.get());
                auto* path = dynamic_cast<PathMover*>(enemy->mover.get());
                ASSERT_NE(path, nullptr);
                EXPECT_EQ(path->ownsPath, 0);
                EXPECT_FLOAT_EQ(path->offsetZ, 0.0f);
                if (layout == 0) {
                    EXPECT_EQ(path->path, wave->pathA.get());
                    EXPECT_FLOAT_EQ(path->offsetX, 30.0f * tick);
                } else if (layout == 1) {
                    EXPECT_EQ(path->path, wave->pathA.get());
                    EXPECT_FLOAT_EQ(path->offsetX, -30.0f * tick);
                } else {
                    EXPECT_EQ(path->path, tick % 2 ? wave->pathA.get() : wave->pathB.get());
                    EXPECT_FLOAT_EQ(path->offsetX, tick % 2 ? -5.0f * tick : 5.0f * tick);
                }
            }
            EXPECT_EQ(pots, tick % 5 == 0 ? 1 : 0) << "tick " << tick;
            EXPECT_EQ(ceptors, std::min(tick, 12));
        }
        if (layout == 2) EXPECT_EQ(potSides.size(), 2u) << "both sides over four pots (seeded)";
        ShootDownMembers(*wave);
        EXPECT_EQ(wave->removed, 12);
        const WaveResult result = Step(*wave);
        EXPECT_EQ(result.done, 1);
        EXPECT_GE(result.next, 0);
        EXPECT_LT(result.next, Stage1WaveCount);
    }
}

// The first layout's path from the left, mirrored in the second; the third's two loops mirror
// each other.
TEST_F(Stage1PathWaves, CeptorPathsMirrorEachOther) {
    std::unique_ptr<Stage1CeptorPathWave> left = CeptorWave(0);
    std::unique_ptr<Stage1CeptorPathWave> right = CeptorWave(1);
    std::unique_ptr<Stage1CeptorPathWave> loops = CeptorWave(2);
    ASSERT_TRUE(left && right && loops);
    for (float t : {0.0f, 1.3f, 2.5f, 5.0f}) {
        D3DXVECTOR2 a, b;
        left->pathA->PointAt(&a, t);
        right->pathA->PointAt(&b, t);
        EXPECT_NEAR(a.x, -b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        loops->pathA->PointAt(&a, t);
        loops->pathB->PointAt(&b, t);
        EXPECT_NEAR(a.x, -b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
    }
    D3DXVECTOR2 start;
    left->pathA->PointAt(&start, 0.0f);
    EXPECT_NEAR(start.x, -400.0f, 1e-3f);
    EXPECT_NEAR(start.y, 450.0f, 1e-3f);
    EXPECT_FLOAT_EQ(left->pathA->segments[0].length, 5.0f);
}

// Nobody shoots: every path enemy flies off the field and dies there, and the wave still ends.
TEST_F(Stage1PathWaves, PathWavesEndWhenTheirEnemiesLeaveTheField) {
    for (int layout = 0; layout < 3; ++layout) {
        SCOPED_TRACE("ceptor layout " + std::to_string(layout));
        std::unique_ptr<Stage1CeptorPathWave> wave = CeptorWave(layout);
        ASSERT_NE(wave, nullptr);
        double time = 0.0;
        WaveResult result;
        while (!result.done && time < 40.0) {
            result = Step(*wave, Frame, true);
            time += Frame;
        }
        EXPECT_EQ(result.done, 1) << "still running after " << time << " s";
        EXPECT_EQ(wave->removed, 12);
        EXPECT_GT(time, 12 * 0.4);
    }

    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        Open(0, seed);
        std::unique_ptr<Stage1FighterPathWave> wave(new Stage1FighterPathWave);
        double time = 0.0;
        WaveResult result;
        int straightFighters = 0;
        while (!result.done && time < 40.0) {
            const int tick = wave->tick;
            result = Step(*wave, Frame, true);
            time += Frame;
            if (wave->tick != tick && tick % 2 == 0) ++straightFighters;
        }
        EXPECT_EQ(result.done, 1) << "seed " << seed << ": still running after " << time << " s";
        EXPECT_EQ(wave->removed, Stage1FighterPathWave::PathFighters);
        // A straight fighter every second tick, 1.6 s apart, for as long as the wave ran.
        EXPECT_EQ(straightFighters, (wave->tick + 1) / 2);
        EXPECT_GT(wave->tick, Stage1FighterPathWave::PathFighters) << "they keep coming after the fifth";
    }
}

// The first tick (0.8 s in) brings a straight fighter and a path fighter; path fighters come on
// five ticks, straight ones on every even tick; only the path fighters are owned.
TEST_F(Stage1PathWaves, FighterPathTicks) {
    std::unique_ptr<Stage1FighterPathWave> wave(new Stage1FighterPathWave);
    EXPECT_EQ(CountEnemies(), 0);
    std::map<int, std::pair<int, int>> byTick;  // tick -> (straight, path)
    for (int tick = 0; tick < 8; ++tick) {
        const int before = CountEnemies();
        Step(*wave, 0.81);
        for (Enemy* enemy : Newest(before)) {
            if (auto* path = dynamic_cast<PathMover*>(enemy->mover.get())) {
                ++byTick[tick].second;
                EXPECT_EQ(enemy->Owner(), wave.get());
                EXPECT_EQ(path->path, wave->path.get());
                EXPECT_FLOAT_EQ(path->offsetX, 0.0f);
                EXPECT_LE(std::fabs(path->offsetZ), 50.0f);
            } else {
                ++byTick[tick].first;
                EXPECT_EQ(enemy->Owner(), nullptr);
                EXPECT_FLOAT_EQ(Straight(enemy)->z, 500.0f);
                EXPECT_LE(std::fabs(Straight(enemy)->x), 400.0f);
            }
        }
    }
    for (int tick = 0; tick < 8; ++tick) {
        EXPECT_EQ(byTick[tick].first, tick % 2 == 0 ? 1 : 0) << "tick " << tick;
        EXPECT_EQ(byTick[tick].second, tick < 5 ? 1 : 0) << "tick " << tick;
    }
    D3DXVECTOR2 start;
    wave->path->PointAt(&start, 0.0f);
    EXPECT_NEAR(std::fabs(start.x), 500.0f, 1e-3f);
    EXPECT_NEAR(start.y, 350.0f, 1e-3f);
    ShootDownMembers(*wave);
    EXPECT_EQ(Step(*wave).done, 1);
}

// Path segment times shrink with the difficulty; at d = 80 the fighters' would be 0 and the
// path's point a division by it. They stop at half a second: the enemies still fly the path.
TEST_F(Stage1PathWaves, PathsStayFlyableAtExtremeDifficulties) {
    Open(80);
    std::unique_ptr<Stage1FighterPathWave> fighters(new Stage1FighterPathWave);
    EXPECT_GT(fighters->path->segments[0].length, 0.0f);
    Step(*fighters, 0.81);
    Step(*fighters, Frame, true);
    for (Enemy* enemy : Enemies()) {
        D3DXVECTOR3 p;
        enemy->mover->GetPosition(&p);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
        EXPECT_GT(enemy->hp, 0) << "still in the field at (" << p.x << ", " << p.z << ")";
    }
    Open(200);
    std::unique_ptr<Stage1CeptorPathWave> ceptors(new Stage1CeptorPathWave);
    EXPECT_GT(ceptors->pathA->segments[0].length, 0.0f);
}

// The mid-boss: appended at the tail, owned, the current boss, wandering along z 525 for good,
// with four weapons from the centre mount; its removal ends the wave and clears the boss.
TEST_F(Stage1PathWaves, MidBossWaveHoldsTheBossUntilItIsGone) {
    for (int d : {0, 3}) {
        Open(d);
        std::unique_ptr<Wave> wave(Stage1MidBossWave::Create());
        const std::vector<Enemy*> enemies = Enemies();
        ASSERT_EQ(enemies.size(), 1u);
        Enemy* boss = enemies[0];
        EXPECT_EQ(g_CurrentBoss, boss);
        EXPECT_EQ(boss->Owner(), wave.get());
        auto* wander = dynamic_cast<WanderMover*>(boss->mover.get());
        ASSERT_NE(wander, nullptr);
        EXPECT_FLOAT_EQ(wander->z, 525.0f);
        EXPECT_LE(std::fabs(wander->x), 400.0f);
        EXPECT_LE(wander->waypointLimit, 0) << "never leaves";
        EXPECT_FLOAT_EQ(wander->maxSpeed, 200.0f + 30.0f * d);
        EXPECT_GE(boss->hp, (d + 1) * 150);
        EXPECT_LT(boss->hp, (d + 1) * 150 + (5 * d + 5) * 4);
        auto* visual = dynamic_cast<ModelVisual*>(boss->visual.get());
        ASSERT_NE(visual, nullptr);
        EXPECT_FLOAT_EQ(visual->scale, 1.25f);
        EXPECT_EQ(Step(*wave).done, 0);

        // An enemy appended later stays behind the boss texture's owner: the boss is at the tail.
        stage->AddObject(new Enemy(new FixedMover(0, 0, 0), nullptr, nullptr, nullptr, 1, ObjectList::Enemies, 0));
        EXPECT_EQ(stage->GetObjectAt(ObjectList::Enemies, 1), boss);

        stage->RemoveObject(boss);
        delete boss;
        EXPECT_EQ(g_CurrentBoss, nullptr);
        const WaveResult result = Step(*wave);
        EXPECT_EQ(result.done, 1);
        EXPECT_GE(result.next, 0);
        EXPECT_LT(result.next, Stage1WaveCount);
    }
}

TEST_F(Stage1PathWaves, MidBossWeaponsFollowTheDifficulty) {
    struct Spec {
        int kind;
        float interval, speed;
        int aim;
        float step;
        int shots, damage;
    };
    const float step30 = 2.0f * std::numbers::pi_v<float> / 30.0f;
    const std::map<int, std::vector<Spec>> table = {
        {0,
         {{12, 2.0f, 300, AimMode::AlongMount, 0, 1, 2},
          {13, 4.0f, 200, AimMode::AlongMount, step30, 30, 1},
          {15, 1.5f, 400, AimMode::AtPlayer, 0, 1, 2},
          {12, 2.0f, 350, AimMode::RandomStart, 0.1f, 3, 2}}},
        {7,
         {{12, 1.3f, 510, AimMode::AlongMount, 0, 1, 8},
          {13, 3.3f, 305, AimMode::AlongMount, step30, 30, 8},
          {15, 1.15f, 540, AimMode::AtPlayer, 0, 1, 5},
          {12, 1.3f, 455, AimMode::RandomStart, 0.1f, 6, 8}}},
        {40,  // at and past the intervals' zero: kept as the formulas give them
         {{12, -2.0f, 1500, AimMode::AlongMount, 0, 1, 8},
          {13, 0.0f, 800, AimMode::AlongMount, step30, 30, 8},
          {15, -0.5f, 1200, AimMode::AtPlayer, 0, 1, 8},
          {12, -2.0f, 950, AimMode::RandomStart, 0.1f, 23, 8}}},
    };
    for (const auto& [d, specs] : table) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        std::unique_ptr<Enemy> boss(CreateStage1MidBoss());
        ASSERT_EQ(boss->weapons.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("weapon " + std::to_string(i));
            const EnemyWeapon& w = boss->weapons[i];
            EXPECT_EQ(w.mount, 0);
            EXPECT_EQ(w.bulletKind, specs[i].kind);
            EXPECT_NEAR(w.interval, specs[i].interval, 1e-4f);
            EXPECT_NEAR(w.speed, specs[i].speed, 1e-3f);
            EXPECT_EQ(w.aimMode, specs[i].aim);
            EXPECT_FLOAT_EQ(w.startAngle, 0.0f);
            EXPECT_NEAR(w.angleStep, specs[i].step, 1e-6f);
            EXPECT_EQ(w.shots, specs[i].shots);
            EXPECT_EQ(w.damage, specs[i].damage);
            EXPECT_FLOAT_EQ(w.timer, 0.0f);
        }
    }
}

// Over many draws all four looks occur; the fighter, rabbit and bird turn by any of the three
// controllers; the pot never sways or aims: it spins at 6 radians per second.
TEST_F(Stage1PathWaves, MidBossLooksAndThePotThatOnlySpins) {
    // Without the models the outlines are circles of the look's own radius; the pot's is 64.
    const std::map<float, const char*> looks = {{30.0f, "fighter"}, {45.0f, "rabbit"}, {50.0f, "bird"}, {64.0f, "pot"}};
    std::map<std::string, int> seen;
    std::set<std::string> controllers;
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<Enemy> boss(CreateStage1MidBoss());
        auto* circle = dynamic_cast<CircleCollider*>(boss->collider.get());
        ASSERT_NE(circle, nullptr);
        ASSERT_EQ(looks.count(circle->radius), 1u) << circle->radius;
        const std::string look = looks.at(circle->radius);
        ++seen[look];
        Controller* c = boss->controller.get();
        if (look == "pot") {
            auto* spin = dynamic_cast<RotatorController*>(c);
            ASSERT_NE(spin, nullptr);
            EXPECT_FLOAT_EQ(spin->yawSpeed, 6.0f);
            EXPECT_FLOAT_EQ(spin->pitchSpeed, 0.0f);
            EXPECT_FLOAT_EQ(spin->rollSpeed, 0.0f);
            continue;
        }
        if (auto* aim = dynamic_cast<AimController*>(c)) {
            EXPECT_FLOAT_EQ(aim->sway, 0.5f);
            EXPECT_EQ(aim->target, stage->player);
            controllers.insert("aim");
        } else if (auto* sway = dynamic_cast<SwayController*>(c)) {
            EXPECT_FLOAT_EQ(sway->push, 20.0f);
            controllers.insert("sway");
        } else if (auto* heading = dynamic_cast<HeadingController*>(c)) {
            EXPECT_FLOAT_EQ(heading->sway, 0.5f);
            controllers.insert("heading");
        } else {
            ADD_FAILURE() << look << " with another controller";
        }
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(controllers.size(), 3u);
}

}  // namespace
