// Stage 1's eight ordinary waves and its mid-boss: what each spawns, where and when, and when it
// finishes; the path waves' ownership of their path enemies; the mine stream's aim by the
// difficulty; the pot lanes, the rabbit pairs and the ceptor paths' pots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/model/BezierPath.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/content/stage1/Stage1MidBossWave.h"
#include "projects/game/content/stage1/Stage1Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;
using contenttest::Frame;
using contenttest::IsPot;
using contenttest::Straight;

class Stage1Waves : public ContentStage {
protected:
    // Runs the wave frame by frame until it reports done or `limit` seconds pass; the time of
    // the finishing frame, or -1. Every spawn is logged with its frame's time.
    struct Spawned {
        double time;
        Enemy* enemy;
    };
    double RunToEnd(Wave& wave, double limit, std::vector<Spawned>* spawns = nullptr, bool playEnemies = false) {
        double time = 0.0;
        while (time < limit) {
            const int before = CountEnemies();
            time += Frame;
            const WaveResult result = Step(wave, Frame, playEnemies);
            if (spawns && !playEnemies) {
                for (Enemy* enemy : Newest(before)) spawns->push_back({time, enemy});
            }
            if (result.done) {
                EXPECT_GE(result.next, 0);
                EXPECT_LT(result.next, Stage1WaveCount);
                return time;
            }
            EXPECT_EQ(result.next, -1);
        }
        return -1.0;
    }
};

TEST_F(Stage1Waves, FighterTrioFliesInAWedgeAndEndsOnItsTimer) {
    for (int d : {0, 6}) {
        Open(d);
        std::unique_ptr<Wave> wave(Stage1FighterTrioWave::Create());
        const std::vector<Enemy*> trio = Enemies();
        ASSERT_EQ(trio.size(), 3u);
        // Spawned lead first; the list holds the newest first.
        const float x = Straight(trio[2])->x;
        EXPECT_FLOAT_EQ(Straight(trio[2])->z, 450.0f);
        EXPECT_FLOAT_EQ(Straight(trio[1])->x, x - 100.0f);
        EXPECT_FLOAT_EQ(Straight(trio[0])->x, x + 100.0f);
        EXPECT_FLOAT_EQ(Straight(trio[0])->z, 550.0f);
        EXPECT_LE(std::fabs(x), 250.0f);
        for (Enemy* fighter : trio) EXPECT_EQ(fighter->Owner(), nullptr);
        EXPECT_NEAR(RunToEnd(*wave, 10.0), 2.5 - 0.05 * d, 0.015);
    }
}

// Fifteen mines at d = 0, one every 0.2 s, from the top or the sides, at random points near the
// centre; the wave ends 1.5 s after the last, however soon the mines are gone.
TEST_F(Stage1Waves, MineStreamAtTheLowestDifficulty) {
    std::unique_ptr<Wave> wave(Stage1MineStreamWave::Create());
    std::vector<Spawned> spawns;
    const double end = RunToEnd(*wave, 20.0, &spawns);
    ASSERT_EQ(spawns.size(), 15u);
    std::set<int> edges;
    for (std::size_t i = 0; i < spawns.size(); ++i) {
        SCOPED_TRACE("mine " + std::to_string(i));
        const double gap = spawns[i].time - (i ? spawns[i - 1].time : 0.0);
        EXPECT_GT(gap, 0.2 - 1e-9);
        EXPECT_LT(gap, 0.2 + 2 * Frame);
        StraightMover* m = Straight(spawns[i].enemy);
        ASSERT_NE(m, nullptr);
        const bool top = m->z == 450.0f && std::fabs(m->x) <= 500.0f;
        const bool side = std::fabs(m->x) == 500.0f && std::fabs(m->z) <= 450.0f;
        EXPECT_TRUE(top || side) << m->x << ", " << m->z;
        edges.insert(top ? 0 : m->x < 0 ? 2 : 3);
        const float speed = std::hypot(m->vx, m->vz);
        EXPECT_GE(speed, 50.0f);
        EXPECT_LT(speed, 150.0f);
        // Aimed at a point of the square |x|, |z| <= 200: the flight line passes within its
        // corner distance of the centre, heading towards it.
        const float distance = std::fabs(m->x * m->vz - m->z * m->vx) / speed;
        EXPECT_LE(distance, 200.0f * std::sqrt(2.0f) + 1.0f);
        EXPECT_LT(m->x * m->vx + m->z * m->vz, 0.0f);
        EXPECT_EQ(spawns[i].enemy->hp, 1);
    }
    EXPECT_GE(edges.size(), 2u) << "mines come from more than one edge";
    EXPECT_GT(end, spawns.back().time + 1.5 - 1e-9);
    EXPECT_LT(end, spawns.back().time + 1.5 + 2 * Frame);

    // The end is measured from the last spawn: clearing every mine at once changes nothing.
    Open(0);
    wave.reset(Stage1MineStreamWave::Create());
    double time = 0.0, lastSpawn = 0.0;
    for (;;) {
        const int before = CountEnemies();
        time += Frame;
        const WaveResult result = Step(*wave, Frame);
        if (CountEnemies() > before) lastSpawn = time;
        ClearEnemies();
        if (result.done) break;
        ASSERT_LT(time, 20.0);
    }
    EXPECT_NEAR(time, end, 1e-6);
    EXPECT_NEAR(time - lastSpawn, 1.5, 2 * Frame);
}

// From d = 5 every mine is thrown at the player's position of the moment it is thrown; at d 3
// and 4 within 80 of it on each axis. The stream is 2d + 15 long.
TEST_F(Stage1Waves, MineStreamAimsAtThePlayerAtHigherDifficulties) {
    for (int d : {3, 5, 7}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        std::unique_ptr<Wave> wave(Stage1MineStreamWave::Create());
        int mines = 0;
        for (double time = 0.0; time < 30.0; time += Frame) {
            player->x = static_cast<float>(std::sin(time) * 300.0);
            player->z = static_cast<float>(-200.0 + std::cos(time * 1.3) * 150.0);
            const int before = CountEnemies();
            const WaveResult result = Step(*wave);
            for (Enemy* mine : Newest(before)) {
                ++mines;
                StraightMover* m = Straight(mine);
                ASSERT_NE(m, nullptr);
                const float speed = std::hypot(m->vx, m->vz);
                EXPECT_GE(speed, (5.0f * d + 25.0f) * 4.0f - 50.0f);
                EXPECT_LT(speed, (5.0f * d + 25.0f) * 4.0f + 50.0f);
                // Where the flight line passes the player: the perpendicular miss distance.
                const float px = player->x - m->x, pz = player->z - m->z;
                const float miss = std::fabs(px * m->vz - pz * m->vx) / speed;
                EXPECT_GT(px * m->vx + pz * m->vz, 0.0f) << "towards the player";
                if (d >= 5) {
                    EXPECT_LT(miss, 0.05f);
                } else {
                    EXPECT_LE(miss, 80.0f * std::sqrt(2.0f) + 0.5f);
                }
            }
            if (result.done) break;
        }
        EXPECT_EQ(mines, 2 * d + 15);
    }
}

TEST(Stage1MineThrow, ThrowsStraightDownWhenTheTargetIsTheStart) {
    float vx = 1.0f, vz = 1.0f;
    MineThrow(500.0f, 100.0f, 500.0f, 100.0f, 120.0f, vx, vz);
    EXPECT_FLOAT_EQ(vx, 0.0f);
    EXPECT_FLOAT_EQ(vz, -120.0f);
    MineThrow(0.0f, 450.0f, 300.0f, 50.0f, 100.0f, vx, vz);
    EXPECT_FLOAT_EQ(vx, 60.0f);
    EXPECT_FLOAT_EQ(vz, -80.0f);
}

// Two interceptors at once, then d/3 + 3 rabbit ticks 2.2 s apart: a rabbit drawn within 80 of
// the centre comes alone, any other with its mirror image.
TEST_F(Stage1Waves, CeptorRabbitWaveSendsLoneRabbitsOrMirroredPairs) {
    int alone = 0, pairs = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const int d = seed % 2 ? 0 : 6;
        Open(d, seed);
        std::unique_ptr<Wave> wave(Stage1CeptorRabbitWave::Create());
        const std::vector<Enemy*> ceptors = Enemies();
        ASSERT_EQ(ceptors.size(), 2u);
        for (Enemy* ceptor : ceptors) {
            EXPECT_EQ(ceptor->hp, 5 * d + 2);
            EXPECT_LE(std::fabs(Straight(ceptor)->x), 300.0f);
            EXPECT_NEAR(Straight(ceptor)->z, 500.0f, 50.0f);
        }
        std::vector<Spawned> spawns;
        const double end = RunToEnd(*wave, 60.0, &spawns);
        std::vector<double> ticks;
        for (std::size_t i = 0; i < spawns.size(); ++i) {
            if (ticks.empty() || spawns[i].time != ticks.back()) ticks.push_back(spawns[i].time);
            const bool paired = (i + 1 < spawns.size() && spawns[i + 1].time == spawns[i].time);
            const float x = Straight(spawns[i].enemy)->x;
            EXPECT_FLOAT_EQ(Straight(spawns[i].enemy)->z, 520.0f);
            EXPECT_EQ(spawns[i].enemy->hp, 15 * d + 7) << "a rabbit";
            if (paired) {
                EXPECT_GT(std::fabs(x), 80.0f);
                EXPECT_FLOAT_EQ(Straight(spawns[i + 1].enemy)->x, -x);
                ++pairs;
                ++i;
            } else {
                EXPECT_LE(std::fabs(x), 80.0f);
                ++alone;
            }
        }
        ASSERT_EQ(ticks.size(), static_cast<std::size_t>(d / 3 + 3));
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i] - (i ? ticks[i - 1] : 0.0), 2.2, 2 * Frame);
        }
        EXPECT_NEAR(end - ticks.back(), 2.2, 2 * Frame);
    }
    EXPECT_GT(alone, 0);
    EXPECT_GT(pairs, 0);
}

TEST_F(Stage1Waves, MineBirdWaveSendsSixMinesThenBirds) {
    for (int d : {0, 7}) {
        Open(d);
        std::unique_ptr<Wave> wave(Stage1MineBirdWave::Create());
        const std::vector<Enemy*> mines = Enemies();
        ASSERT_EQ(mines.size(), 6u);
        for (Enemy* mine : mines) {
            StraightMover* m = Straight(mine);
            EXPECT_LE(std::fabs(m->x), 150.0f);
            EXPECT_FLOAT_EQ(m->z, 450.0f);
            EXPECT_LE(std::fabs(m->vx), 80.0f);
            EXPECT_LE(m->vz, -100.0f);
            EXPECT_GT(m->vz, -200.0f);
        }
        std::vector<Spawned> spawns;
        const double end = RunToEnd(*wave, 60.0, &spawns);
        ASSERT_EQ(spawns.size(), static_cast<std::size_t>(d / 3 + 3));
        for (std::size_t i = 0; i < spawns.size(); ++i) {
            EXPECT_NEAR(spawns[i].time - (i ? spawns[i - 1].time : 0.0), 1.5, 2 * Frame);
            auto* wander = dynamic_cast<WanderMover*>(spawns[i].enemy->mover.get());
            ASSERT_NE(wander, nullptr) << "a bird";
            EXPECT_LE(std::fabs(wander->x), 500.0f);
            EXPECT_FLOAT_EQ(wander->z, 500.0f);
        }
        EXPECT_NEAR(end - spawns.back().time, 2.0, 2 * Frame);
    }
}

// Whatever order is drawn, the three pots take the lanes -300, 0 and 300 once each, 1.5 s apart.
TEST_F(Stage1Waves, PotLanesUseEachLaneOnce) {
    std::set<std::vector<int>> orders;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Open(seed % 3 == 0 ? 4 : 0, seed);
        const int d = stage->difficulty;
        std::unique_ptr<Wave> wave(Stage1PotLanesWave::Create());
        EXPECT_EQ(CountEnemies(), 0);
        std::vector<Spawned> spawns;
        const double end = RunToEnd(*wave, 20.0, &spawns);
        ASSERT_EQ(spawns.size(), 3u);
        std::vector<int> order;
        for (std::size_t i = 0; i < 3; ++i) {
            StraightMover* m = Straight(spawns[i].enemy);
            EXPECT_TRUE(IsPot(spawns[i].enemy));
            order.push_back(static_cast<int>(m->x));
            EXPECT_FLOAT_EQ(m->z, 500.0f);
            EXPECT_FLOAT_EQ(m->vx, 0.0f);
            EXPECT_FLOAT_EQ(m->vz, -130.0f - 5.0f * d);
            EXPECT_NEAR(spawns[i].time - (i ? spawns[i - 1].time : 0.0), 1.5, 2 * Frame);
        }
        EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{-300, 0, 300}));
        orders.insert(order);
        EXPECT_NEAR(end - spawns.back().time, 2.0, 2 * Frame);
    }
    EXPECT_EQ(orders.size(), 6u) << "all six orders occur";
}

TEST_F(Stage1Waves, PotRabbitWaveIsAPotBetweenTwoRabbits) {
    Open(2);
    std::unique_ptr<Wave> wave(Stage1PotRabbitWave::Create());
    const std::vector<Enemy*> enemies = Enemies();
    ASSERT_EQ(enemies.size(), 3u);
    EXPECT_TRUE(IsPot(enemies[2]));
    EXPECT_FLOAT_EQ(Straight(enemies[2])->x, 0.0f);
    EXPECT_FLOAT_EQ(Straight(enemies[2])->z, 520.0f);
    EXPECT_FLOAT_EQ(Straight(enemies[2])->vz, -140.0f);
    EXPECT_FLOAT_EQ(Straight(enemies[1])->x, -350.0f);
    EXPECT_FLOAT_EQ(Straight(enemies[0])->x, 350.0f);
    EXPECT_EQ(enemies[0]->hp, 37) << "rabbits";
    EXPECT_NEAR(RunToEnd(*wave, 10.0), 2.5, 0.015);
}

}  // namespace
