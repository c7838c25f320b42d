// Stage 2's ordinary waves: the bat trio's two layouts, the mine field's size, the larva fan's
// corners and directions, the jellyfish stream's end, the matwas on their mirrored paths with the
// jellyfish they bring from d 2 on, and the snake: its head, middle parts and tail in order, all
// on one path and following one another, the mines it brings from d 2 on, and its end once every
// part is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/model/BezierPath.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/stage2/Stage2Waves.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;
using contenttest::Frame;

constexpr float Pi = std::numbers::pi_v<float>;

// The enemies by their builders' marks (without models every one keeps its first collider).
bool IsMine(Enemy* e) { return dynamic_cast<JitterMover*>(e->mover.get()) && e->weapons.empty(); }
bool IsMackoryj(Enemy* e) { return dynamic_cast<SineMover*>(e->mover.get()) != nullptr; }
bool IsSnakeMid(Enemy* e) { return e->weapons.size() == 1 && e->weapons[0].shots == 2; }
bool IsSnakeTail(Enemy* e) { return e->weapons.size() == 1 && std::fabs(e->weapons[0].startAngle - Pi) < 1e-5f; }

// Seeds of the shared generator spread over its range: the first draws of nearby seeds lie close
// together.
unsigned SpreadSeed(unsigned i) { return i * 7919u; }

class Stage2Waves : public ContentStage {};

TEST_F(Stage2Waves, BatTrioComesInOneOfTwoCrossings) {
    std::set<std::vector<float>> layouts;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage2BatTrioWave wave;
        const std::vector<Enemy*> bats = Enemies();
        ASSERT_EQ(bats.size(), 3u);
        // Spawned first, so last in the list: the bat down the middle.
        StraightMover* middle = contenttest::Straight(bats[2]);
        EXPECT_FLOAT_EQ(middle->x, 0.0f);
        EXPECT_FLOAT_EQ(middle->z, 500.0f);
        EXPECT_FLOAT_EQ(middle->vz, -200.0f);
        std::vector<float> layout;
        for (int i : {1, 0}) {
            StraightMover* side = contenttest::Straight(bats[i]);
            EXPECT_FLOAT_EQ(std::fabs(side->x), 500.0f);
            EXPECT_FLOAT_EQ(side->vx, side->x < 0.0f ? 200.0f : -200.0f) << "flies towards the far side";
            EXPECT_FLOAT_EQ(side->vz, 0.0f);
            layout.push_back(side->x);
            layout.push_back(side->z);
        }
        EXPECT_FLOAT_EQ(layout[1], -layout[3]) << "the two cross at mirrored heights";
        layouts.insert(layout);
        // Finished on the first frame past 4 s.
        EXPECT_EQ(FramesUntilDone(wave, 0.5, 20), 9);
        ClearEnemies();
    }
    EXPECT_EQ(layouts, (std::set<std::vector<float>>{{-500, -200, 500, 200}, {-500, 200, 500, -200}}));
}

TEST_F(Stage2Waves, MineFieldSizeGrowsWithTheDifficulty) {
    for (int d : {0, 5}) {
        std::set<int> sizes;
        for (unsigned seed = 1; seed <= 80; ++seed) {
            Open(d, seed);
            Stage2MineFieldWave wave;
            const std::vector<Enemy*> mines = Enemies();
            sizes.insert(static_cast<int>(mines.size()));
            for (Enemy* mine : mines) {
                ASSERT_TRUE(IsMine(mine));
                auto* jitter = static_cast<JitterMover*>(mine->mover.get());
                EXPECT_FLOAT_EQ(jitter->vx, 0.0f);
                EXPECT_GE(jitter->vz, -200.0f);
                EXPECT_LT(jitter->vz, -100.0f);
                EXPECT_EQ(mine->Owner(), nullptr);
            }
            EXPECT_EQ(FramesUntilDone(wave, 0.25, 20), 9) << "finished on the first frame past 2 s";
        }
        EXPECT_EQ(*sizes.begin(), d + 8);
        EXPECT_EQ(*sizes.rbegin(), d + 14);
    }
}

// A fan from a corner starts there, heading into the field within 0.8 rad of the diagonal; from
// the middle it heads down within 0.8 rad of straight down.
TEST_F(Stage2Waves, KiewkaFanFromEachSide) {
    std::set<int> sides, totals;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Open(0, seed);
        Stage2KiewkaFanWave wave;
        sides.insert(wave.side);
        totals.insert(wave.total);
        const float x0[3] = {0.0f, -500.0f, 500.0f};
        const float centre[3] = {0.0f, Pi / 4.0f, -Pi / 4.0f};
        int frames = 0;
        WaveResult result;
        while (!result.done && frames < 2000) {
            const int before = CountEnemies();
            result = Step(wave);
            ++frames;
            for (Enemy* kiewka : Newest(before)) {
                auto* jitter = dynamic_cast<JitterMover*>(kiewka->mover.get());
                ASSERT_NE(jitter, nullptr);
                EXPECT_FLOAT_EQ(jitter->x, x0[wave.side]);
                EXPECT_FLOAT_EQ(jitter->z, 500.0f);
                EXPECT_NEAR(std::hypot(jitter->vx, jitter->vz), 250.0f, 1e-2f);
                const float angle = std::atan2(jitter->vx, -jitter->vz);
                EXPECT_GE(angle, centre[wave.side] - 0.8f - 1e-5f);
                EXPECT_LT(angle, centre[wave.side] + 0.8f);
            }
        }
        ASSERT_EQ(result.done, 1);
        EXPECT_EQ(CountEnemies(), wave.total);
        EXPECT_EQ(wave.spawned, wave.total);
        // 0.6 s apart (the first frame past it), and done on the first frame 1 s past the last.
        EXPECT_EQ(frames, wave.total * 61 + 101);
        ClearEnemies();
    }
    EXPECT_EQ(sides, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(*totals.begin(), 5);
    EXPECT_EQ(*totals.rbegin(), 11);
}

// From d 20 the fan's interval is 0 or below: a larva comes in every update, one at a time
// however long the update, until the wave's total is in.
TEST_F(Stage2Waves, KiewkaFanSpawnsOneLarvaPerUpdatePastZero) {
    for (double dt : {0.004, 0.5}) {
        SCOPED_TRACE("updates of " + std::to_string(dt) + " s");
        Open(30);
        Stage2KiewkaFanWave wave;
        int updates = 0;
        while (wave.spawned < wave.total && updates < 100) {
            const int before = CountEnemies();
            Step(wave, dt);
            EXPECT_EQ(CountEnemies() - before, 1) << "update " << updates;
            ++updates;
        }
        EXPECT_EQ(wave.spawned, wave.total);
        EXPECT_EQ(updates, wave.total);
        Step(wave, dt);
        EXPECT_EQ(CountEnemies(), wave.total) << "no larva past the total";
    }
}

TEST_F(Stage2Waves, MackoryjStreamEndsThreeSecondsAfterTheLast) {
    std::set<int> totals;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Open(0, seed);
        Stage2MackoryjStreamWave wave;
        totals.insert(wave.total);
        int frames = 0, lastSpawn = 0;
        WaveResult result;
        while (!result.done && frames < 5000) {
            const int before = CountEnemies();
            result = Step(wave);
            ++frames;
            for (Enemy* e : Newest(before)) {
                ASSERT_TRUE(IsMackoryj(e));
                auto* sine = static_cast<SineMover*>(e->mover.get());
                EXPECT_GE(sine->x, -350.0f);
                EXPECT_LT(sine->x, 350.0f);
                EXPECT_FLOAT_EQ(sine->z, 520.0f);
                lastSpawn = frames;
            }
            // Shooting them all down does not shorten it.
            ClearEnemies();
        }
        ASSERT_EQ(result.done, 1);
        EXPECT_EQ(lastSpawn, wave.total * 81);
        EXPECT_EQ(frames, lastSpawn + 301);
    }
    EXPECT_EQ(*totals.begin(), 4);
    EXPECT_EQ(*totals.rbegin(), 8);
}

// Eight matwas at ticks 1 to 8, odd ticks on the mirrored path B with offsets +40 per tick, even
// ticks on path A with -40 per tick; jellyfish every fourth tick from d 2 on, at x 300 on ticks
// 4, 12, ... and -300 on ticks 8, 16, ...
TEST_F(Stage2Waves, MatwaPathWaveTicks) {
    for (int d : {0, 1, 2, 6}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Stage2MatwaPathWave wave;
        ASSERT_EQ(wave.pathA->segmentCount, 1u);
        ASSERT_EQ(wave.pathB->segmentCount, 1u);
        const BezierSegment& a = wave.pathA->segments[0];
        const BezierSegment& b = wave.pathB->segments[0];
        EXPECT_FLOAT_EQ(a.p0.x, -50.0f);
        EXPECT_FLOAT_EQ(a.p0.y, 500.0f);
        EXPECT_FLOAT_EQ(a.p3.x, -250.0f);
        EXPECT_FLOAT_EQ(a.p3.y, -600.0f);
        EXPECT_FLOAT_EQ(b.p1.x, -250.0f);
        EXPECT_FLOAT_EQ(b.p2.x, -350.0f);
        EXPECT_FLOAT_EQ(b.p3.x, 250.0f);
        EXPECT_FLOAT_EQ(a.length, 4.0f);
        std::map<int, float> mackoryjX;
        for (int tick = 1; tick <= 16; ++tick) {
            const int before = CountEnemies();
            ASSERT_EQ(Step(wave, 0.41).done, 0);
            ASSERT_EQ(wave.tick, tick);
            int matwas = 0;
            for (Enemy* e : Newest(before)) {
                if (IsMackoryj(e)) {
                    EXPECT_EQ(e->Owner(), nullptr) << "jellyfish are not owned";
                    mackoryjX[tick] = static_cast<SineMover*>(e->mover.get())->x;
                    continue;
                }
                ++matwas;
                EXPECT_EQ(e->Owner(), &wave);
                auto* mover = dynamic_cast<PathMover*>(e->mover.get());
                ASSERT_NE(mover, nullptr);
                const bool odd = tick % 2 == 1;
                EXPECT_EQ(mover->path, odd ? wave.pathB.get() : wave.pathA.get());
                EXPECT_FLOAT_EQ(mover->offsetX, (odd ? 40.0f : -40.0f) * tick);
                EXPECT_FLOAT_EQ(mover->offsetZ, 0.0f);
            }
            EXPECT_EQ(matwas, tick <= 8 ? 1 : 0);
        }
        if (d <= 1) {
            EXPECT_TRUE(mackoryjX.empty());
        } else {
            EXPECT_EQ(mackoryjX, (std::map<int, float>{{4, 300.0f}, {8, -300.0f}, {12, 300.0f}, {16, -300.0f}}));
        }
    }
}

// Owned matwas keep the wave running until all eight are gone, whether shot down or flown out
// of the field.
TEST_F(Stage2Waves, MatwaPathWaveEndsWhenEveryMatwaIsGone) {
    {
        Stage2MatwaPathWave wave;
        for (int tick = 0; tick < 8; ++tick) Step(wave, 0.41);
        ASSERT_EQ(wave.Members().size(), 8u);
        const std::vector<GameObject*> members = wave.Members();
        for (std::size_t i = 0; i + 1 < members.size(); ++i) {
            stage->RemoveObject(members[i]);
            delete members[i];
        }
        EXPECT_EQ(wave.removed, 7);
        EXPECT_EQ(Step(wave).done, 0) << "one matwa is left";
        ShootDownMembers(wave);
        const WaveResult result = Step(wave);
        EXPECT_EQ(result.done, 1);
        EXPECT_GE(result.next, 0);
        EXPECT_LT(result.next, Stage2WaveCount);
    }
    ClearEnemies();
    {
        Stage2MatwaPathWave wave;
        // Nobody shoots: the matwas fly their 4-second path out of the bottom of the field.
        const int frames = FramesUntilDone(wave, Frame, 2000, true);
        EXPECT_GT(frames, 0) << "the wave ends once they have left";
        EXPECT_EQ(wave.removed, 8);
    }
}

TEST_F(Stage2Waves, SnakeHeadMiddlePartsAndTailInOrder) {
    std::set<int> lengths;
    std::set<bool> mirrored;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage2SnakeWave wave;
        lengths.insert(wave.segments);
        ASSERT_EQ(wave.path->segmentCount, 2u);
        EXPECT_FLOAT_EQ(wave.path->segments[0].p0.y, 450.0f);
        EXPECT_FLOAT_EQ(std::fabs(wave.path->segments[1].p3.x), 650.0f);
        EXPECT_FLOAT_EQ(wave.path->segments[0].length, 4.0f);
        mirrored.insert(wave.path->segments[0].p3.x > 0.0f);
        std::vector<Enemy*> parts;
        for (int tick = 0; tick < wave.segments + 3; ++tick) {
            const int before = CountEnemies();
            Step(wave, 0.11);
            for (Enemy* e : Newest(before)) parts.push_back(e);
            EXPECT_EQ(CountEnemies(), std::min(tick + 1, wave.segments)) << "one part a tick, no mines at d 0";
        }
        ASSERT_EQ(static_cast<int>(parts.size()), wave.segments);
        for (int i = 0; i < wave.segments; ++i) {
            SCOPED_TRACE("part " + std::to_string(i));
            Enemy* part = parts[i];
            EXPECT_EQ(part->Owner(), &wave);
            auto* mover = dynamic_cast<PathMover*>(part->mover.get());
            ASSERT_NE(mover, nullptr);
            EXPECT_EQ(mover->path, wave.path.get());
            EXPECT_FLOAT_EQ(mover->offsetX, 0.0f);
            EXPECT_FLOAT_EQ(mover->offsetZ, 0.0f);
            const bool tail = i == wave.segments - 1;
            EXPECT_EQ(IsSnakeMid(part), i > 0 && !tail);
            EXPECT_EQ(IsSnakeTail(part), tail);
            EXPECT_EQ(part->hp, i > 0 && !tail ? 2 : 5);
        }
        ClearEnemies();
    }
    EXPECT_EQ(*lengths.begin(), 10);
    EXPECT_EQ(*lengths.rbegin(), 19);
    EXPECT_EQ(mirrored, (std::set<bool>{false, true}));
}

// Every part flies the same path from its own start, so each part is where the one ahead of it
// was a tick earlier: the snake keeps its shape, also after a part has been shot out of it.
TEST_F(Stage2Waves, SnakePartsFollowOneAnother) {
    Stage2SnakeWave wave;
    std::map<Enemy*, std::vector<std::pair<float, float>>> tracks;
    std::vector<Enemy*> order;
    for (int frame = 0; frame < 250; ++frame) {
        const int before = CountEnemies();
        Step(wave, 0.01, true);
        for (Enemy* e : Newest(before)) order.push_back(e);
        if (frame == 150) {
            // A middle part shot out.
            stage->RemoveObject(order[3]);
            delete order[3];
            tracks.erase(order[3]);
            order[3] = nullptr;
        }
        for (Enemy* e : order) {
            if (!e) continue;
            D3DXVECTOR3 p;
            e->mover->GetPosition(&p);
            tracks[e].push_back({p.x, p.z});
        }
    }
    ASSERT_EQ(static_cast<int>(order.size()), wave.segments);
    const std::vector<std::pair<float, float>>& head = tracks[order[0]];
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (!order[i]) continue;
        SCOPED_TRACE("part " + std::to_string(i));
        const std::vector<std::pair<float, float>>& track = tracks[order[i]];
        ASSERT_GT(track.size(), 20u);
        for (std::size_t k = 0; k < track.size(); ++k) {
            EXPECT_FLOAT_EQ(track[k].first, head[k].first);
            EXPECT_FLOAT_EQ(track[k].second, head[k].second);
        }
        // The part ahead is further along the path.
        D3DXVECTOR3 here, ahead;
        order[i]->mover->GetPosition(&here);
        order[0]->mover->GetPosition(&ahead);
        EXPECT_GT(std::hypot(here.x - ahead.x, here.z - ahead.z), 1.0f);
    }
}

// From d 2 on a mine comes on every fourth tick, the first with the head; never below.
TEST_F(Stage2Waves, SnakeMinesFromDifficultyTwo) {
    for (int d : {0, 1, 2, 5}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Stage2SnakeWave wave;
        std::vector<int> mineTicks;
        for (int tick = 0; tick < 12; ++tick) {
            const int before = CountEnemies();
            Step(wave, 0.11);
            for (Enemy* e : Newest(before)) {
                if (!IsMine(e)) continue;
                mineTicks.push_back(tick);
                EXPECT_EQ(e->Owner(), nullptr) << "mines are not owned";
            }
        }
        if (d <= 1) {
            EXPECT_TRUE(mineTicks.empty());
        } else {
            EXPECT_EQ(mineTicks, (std::vector<int>{0, 4, 8}));
        }
    }
}

TEST_F(Stage2Waves, SnakeEndsOnceEveryPartIsGone) {
    {
        Stage2SnakeWave wave;
        for (int tick = 0; tick < 5; ++tick) Step(wave, 0.11);
        ShootDownMembers(wave);
        EXPECT_EQ(Step(wave, 0.01).done, 0) << "parts still to come";
        for (int tick = 5; tick < wave.segments; ++tick) Step(wave, 0.11);
        ASSERT_EQ(wave.tick, wave.segments);
        EXPECT_EQ(Step(wave, 0.01).done, 0) << "the rest of the snake is in play";
        ShootDownMembers(wave);
        EXPECT_EQ(wave.removed, wave.segments);
        EXPECT_EQ(Step(wave, 0.01).done, 1);
    }
    ClearEnemies();
    {
        // Not shot at all: the snake flies its two 4-second segments out of the field.
        Stage2SnakeWave wave;
        EXPECT_GT(FramesUntilDone(wave, Frame, 3000, true), 0);
        EXPECT_EQ(wave.removed, wave.segments);
    }
}

}  // namespace
