// Stage 3's ordinary waves: the crusher pair, the mine and fighter streams and their ends, the
// station, the crystal chain (its head, bind and middle pieces in order on one sine, trailing one
// another, its end in the frame of the last piece whatever became of the chain, and its chance
// to follow itself), and the flyers on their mirrored paths with the mines they bring from d 3 on
// until the last flyer is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/model/BezierPath.h"
#include "projects/game/content/stage3/Stage3Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;

// Seeds of the shared generator spread over its range: the first draws of nearby seeds lie close
// together.
unsigned SpreadSeed(unsigned i) { return i * 7919u; }

// The enemies by their builders' marks (without models every one keeps its first collider).
bool IsMine(Enemy* e) { return dynamic_cast<SineMover*>(e->mover.get()) && e->weapons.empty() && e->hp == 1; }
bool IsFlyer(Enemy* e) { return dynamic_cast<PathMover*>(e->mover.get()) && e->weapons.size() == 2; }
bool IsCrystalHead(Enemy* e) {
    return e->weapons.size() == 1 && e->weapons[0].bulletKind == 24 && e->weapons[0].shots == 1;
}
bool IsCrystalMid(Enemy* e) { return e->weapons.size() == 1 && e->weapons[0].shots == 5; }
bool IsCrystalBind(Enemy* e) { return e->weapons.empty(); }

class Stage3Waves : public ContentStage {};

TEST_F(Stage3Waves, CrusherPairFromBothEdges) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage3CrusherPairWave wave;
        const std::vector<Enemy*> crushers = Enemies();
        ASSERT_EQ(crushers.size(), 2u);
        // Spawned first, so last in the list: the crusher from the left.
        const float xs[2] = {500.0f, -500.0f};
        for (int i = 0; i < 2; ++i) {
            auto* wander = dynamic_cast<WanderMover*>(crushers[i]->mover.get());
            ASSERT_NE(wander, nullptr);
            EXPECT_FLOAT_EQ(wander->x, xs[i]);
            EXPECT_GE(wander->z, -100.0f);
            EXPECT_LT(wander->z, 100.0f);
            EXPECT_EQ(crushers[i]->Owner(), nullptr);
        }
        EXPECT_EQ(FramesUntilDone(wave, 0.5, 20), 6) << "finished on the first frame past 2.5 s";
        ClearEnemies();
    }
}

// d + 10 mines, one on the first frame past 0.2 s after the previous, from x within +-350 at the
// top; done on the first frame 2 s past the last, however soon they are shot down.
TEST_F(Stage3Waves, MineStreamCountAndEnd) {
    for (int d : {0, 3}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Stage3MineStreamWave wave;
        const double dt = 0.03;  // 7 frames past 0.2 s, 67 past 2 s
        int frames = 0, spawned = 0, lastSpawn = 0;
        WaveResult result;
        while (!result.done && frames < 5000) {
            const int before = CountEnemies();
            result = Step(wave, dt);
            ++frames;
            for (Enemy* mine : Newest(before)) {
                ASSERT_TRUE(IsMine(mine));
                auto* sine = static_cast<SineMover*>(mine->mover.get());
                EXPECT_GE(sine->x, -350.0f);
                EXPECT_LT(sine->x, 350.0f);
                EXPECT_FLOAT_EQ(sine->z, 500.0f);
                EXPECT_EQ(mine->Owner(), nullptr);
                ++spawned;
                EXPECT_EQ(frames, spawned * 7) << "one every 0.2 s";
                lastSpawn = frames;
            }
            ClearEnemies();
        }
        ASSERT_EQ(result.done, 1);
        EXPECT_EQ(spawned, d + 10);
        EXPECT_EQ(frames, lastSpawn + 67);
        EXPECT_GE(result.next, 0);
        EXPECT_LT(result.next, Stage3WaveCount);
    }
}

TEST_F(Stage3Waves, AwingStreamOfEight) {
    Stage3AwingStreamWave wave;
    const double dt = 0.03;  // 17 frames past 0.5 s, 84 past 2.5 s
    int frames = 0, spawned = 0, lastSpawn = 0;
    std::set<float> drifts;
    WaveResult result;
    while (!result.done && frames < 5000) {
        const int before = CountEnemies();
        result = Step(wave, dt);
        ++frames;
        for (Enemy* awing : Newest(before)) {
            StraightMover* straight = contenttest::Straight(awing);
            ASSERT_NE(straight, nullptr);
            EXPECT_GE(straight->x, -400.0f);
            EXPECT_LT(straight->x, 400.0f);
            EXPECT_FLOAT_EQ(straight->z, 480.0f);
            drifts.insert(straight->vx);
            ++spawned;
            EXPECT_EQ(frames, spawned * 17);
            lastSpawn = frames;
        }
    }
    ASSERT_EQ(result.done, 1);
    EXPECT_EQ(spawned, 8);
    EXPECT_EQ(frames, lastSpawn + 84);
    EXPECT_EQ(drifts.size(), 8u) << "each drifts its own way";
}

TEST_F(Stage3Waves, StationAlone) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage3StationWave wave;
        const std::vector<Enemy*> listed = Enemies();
        ASSERT_EQ(listed.size(), 1u);
        auto* sine = dynamic_cast<SineMover*>(listed[0]->mover.get());
        ASSERT_NE(sine, nullptr);
        EXPECT_GE(sine->x, -300.0f);
        EXPECT_LT(sine->x, 300.0f);
        EXPECT_FLOAT_EQ(sine->z, 500.0f);
        EXPECT_EQ(listed[0]->weapons[0].shots, 20) << "the station's ring";
        ClearEnemies();  // shot down at once: the wave runs its time all the same
        EXPECT_EQ(FramesUntilDone(wave, 0.5, 20), 8) << "finished on the first frame past 3.5 s";
    }
}

// Twenty pieces: the head, then bind and middle pieces in turn, one on the first frame past
// 0.1 s after the previous, all from the chain's place on the same sine at phase 0, so that each
// runs where the one before it ran; done in the frame of the twentieth. The enemies move after
// the wave in every frame, as in play.
TEST_F(Stage3Waves, CrystalChainPiecesInOrder) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage3CrystalChainWave wave;
        EXPECT_GE(wave.x, -300.0f);
        EXPECT_LT(wave.x, 300.0f);
        const double dt = 0.03;  // 4 frames past 0.1 s
        std::vector<Enemy*> pieces;
        int frames = 0;
        WaveResult result;
        while (!result.done && frames < 1000) {
            const int before = CountEnemies();
            result = Step(wave, dt, true);
            ++frames;
            const std::vector<Enemy*> fresh = Newest(before);
            ASSERT_LE(fresh.size(), 1u);
            if (fresh.empty()) continue;
            Enemy* piece = fresh[0];
            const int index = static_cast<int>(pieces.size());
            EXPECT_EQ(frames, (index + 1) * 4);
            EXPECT_EQ(piece->Owner(), nullptr) << "the pieces are not the wave's";
            auto* sine = dynamic_cast<SineMover*>(piece->mover.get());
            ASSERT_NE(sine, nullptr);
            EXPECT_FLOAT_EQ(sine->speedZ, -200.0f);
            EXPECT_FLOAT_EQ(sine->swayAmplitude, 130.0f + wave.amplitudeOffset);
            EXPECT_FLOAT_EQ(sine->frequency, 4.0f + wave.frequencyOffset);
            // Moved once since its spawn: from (x, 450) at phase 0.
            const float phase = sine->frequency * static_cast<float>(dt);
            EXPECT_NEAR(sine->phase, phase, 1e-5f);
            EXPECT_NEAR(sine->z, 450.0f - 200.0f * dt, 1e-3f);
            EXPECT_NEAR(sine->x, wave.x + std::sin(phase) * sine->swayAmplitude * dt, 1e-3f);
            if (index == 0) {
                EXPECT_TRUE(IsCrystalHead(piece)) << "the head leads";
            } else if (index % 2 == 0) {
                EXPECT_TRUE(IsCrystalMid(piece)) << "piece " << index;
            } else {
                EXPECT_TRUE(IsCrystalBind(piece)) << "piece " << index;
            }
            pieces.push_back(piece);
        }
        ASSERT_EQ(result.done, 1);
        ASSERT_EQ(pieces.size(), 20u);
        EXPECT_EQ(frames, 80) << "done in the frame of the last piece";
        // Each piece is where the one spawned before it was 0.12 s ago: 24 units behind it
        // down the screen, on the same weave.
        for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
            auto* ahead = static_cast<SineMover*>(pieces[k]->mover.get());
            auto* behind = static_cast<SineMover*>(pieces[k + 1]->mover.get());
            EXPECT_NEAR(behind->z - ahead->z, 24.0f, 0.05f);
            EXPECT_NEAR(behind->phase, ahead->phase - 4 * dt * ahead->frequency, 1e-3f);
        }
        ClearEnemies();
    }
}

// The chain ends when its last piece is out, not when it is destroyed: shot down as it comes,
// it still brings all twenty.
TEST_F(Stage3Waves, CrystalChainShotDownStillComesWhole) {
    Stage3CrystalChainWave wave;
    int spawned = 0, frames = 0;
    WaveResult result;
    while (!result.done && frames < 1000) {
        const int before = CountEnemies();
        result = Step(wave, 0.03);
        ++frames;
        spawned += static_cast<int>(Newest(before).size());
        ClearEnemies();
    }
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(spawned, 20);
}

// On finishing, the chain names itself (index 4) with a chance of 252 in 666, else any of the six.
TEST_F(Stage3Waves, CrystalChainFollowsItselfByChance) {
    std::map<std::int32_t, int> next;
    const int runs = 600;
    for (int run = 0; run < runs; ++run) {
        if (run % 50 == 0) Open(0, SpreadSeed(run + 1));
        Stage3CrystalChainWave wave;
        WaveResult result;
        for (int frame = 0; frame < 200 && !result.done; ++frame) result = Step(wave, 0.11);
        ASSERT_EQ(result.done, 1);
        ++next[result.next];
        ClearEnemies();
    }
    EXPECT_EQ(next.size(), 6u) << "any of the six may follow";
    for (const auto& [index, count] : next) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, Stage3WaveCount);
    }
    // Itself: 252/666 + (414/666) / 6, about 0.482; any other about 0.104.
    EXPECT_NEAR(next[4] / double(runs), 0.482, 0.06);
    EXPECT_NEAR(next[0] / double(runs), 0.104, 0.05);
}

// Fourteen flyers at ticks 0 to 13: even ticks on path A shifted down by 10 per tick, odd ticks
// on the mirrored path B shifted by 10 per tick - 190; each one's guns 0.15 s later than the one
// before's; all owned by the wave. From d 3 a mine on every tick, also after the last flyer.
TEST_F(Stage3Waves, FlyerPathTicks) {
    for (int d : {0, 2, 3, 6}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Stage3FlyerPathWave wave;
        ASSERT_EQ(wave.pathA->segmentCount, 1u);
        ASSERT_EQ(wave.pathB->segmentCount, 1u);
        const BezierSegment& a = wave.pathA->segments[0];
        const BezierSegment& b = wave.pathB->segments[0];
        EXPECT_FLOAT_EQ(a.p0.x, -500.0f);
        EXPECT_FLOAT_EQ(a.p0.y, 450.0f);
        EXPECT_FLOAT_EQ(a.p1.x, 300.0f);
        EXPECT_FLOAT_EQ(a.p1.y, 450.0f);
        EXPECT_FLOAT_EQ(a.p2.x, 500.0f);
        EXPECT_FLOAT_EQ(a.p2.y, 0.0f);
        EXPECT_FLOAT_EQ(a.p3.x, 150.0f);
        EXPECT_FLOAT_EQ(a.p3.y, -600.0f);
        EXPECT_FLOAT_EQ(b.p0.x, 500.0f);
        EXPECT_FLOAT_EQ(b.p1.x, -300.0f);
        EXPECT_FLOAT_EQ(b.p2.x, -500.0f);
        EXPECT_FLOAT_EQ(b.p3.x, -150.0f);
        EXPECT_FLOAT_EQ(b.p3.y, -600.0f);
        EXPECT_FLOAT_EQ(a.length, 5.0f);
        for (int tick = 0; tick < 20; ++tick) {
            const int before = CountEnemies();
            ASSERT_EQ(Step(wave, 0.31).done, 0);
            ASSERT_EQ(wave.tick, tick + 1);
            int flyers = 0, mines = 0;
            for (Enemy* e : Newest(before)) {
                if (IsMine(e)) {
                    EXPECT_EQ(e->Owner(), nullptr) << "mines are not owned";
                    ++mines;
                    continue;
                }
                ASSERT_TRUE(IsFlyer(e));
                ++flyers;
                EXPECT_EQ(e->Owner(), &wave);
                auto* path = static_cast<PathMover*>(e->mover.get());
                const bool even = tick % 2 == 0;
                EXPECT_EQ(path->path, even ? wave.pathA.get() : wave.pathB.get());
                EXPECT_FLOAT_EQ(path->offsetX, 0.0f);
                EXPECT_FLOAT_EQ(path->offsetZ, even ? -10.0f * tick : 10.0f * tick - 190.0f);
                for (const EnemyWeapon& gun : e->weapons) EXPECT_NEAR(gun.timer, -0.15f * tick, 1e-5f);
            }
            EXPECT_EQ(flyers, tick < 14 ? 1 : 0) << "tick " << tick;
            EXPECT_EQ(mines, d > 2 ? 1 : 0) << "tick " << tick;
        }
        ClearEnemies();
    }
}

// Done once all fourteen are out and gone, whether shot down or flown off the field.
TEST_F(Stage3Waves, FlyerPathEndsWhenEveryFlyerIsGone) {
    {
        Stage3FlyerPathWave wave;
        for (int tick = 0; tick < 13; ++tick) Step(wave, 0.31);
        ShootDownMembers(wave);
        EXPECT_EQ(wave.removed, 13);
        EXPECT_EQ(Step(wave, 0.01).done, 0) << "the fourteenth is still to come";
        EXPECT_EQ(Step(wave, 0.31).done, 0);
        EXPECT_EQ(wave.tick, 14);
        ShootDownMembers(wave);
        const WaveResult result = Step(wave, 0.01);
        EXPECT_EQ(result.done, 1);
        EXPECT_GE(result.next, 0);
        EXPECT_LT(result.next, Stage3WaveCount);
    }
    ClearEnemies();
    // Unshot, they fly their paths out of the field and the wave still ends.
    Stage3FlyerPathWave wave;
    const int frames = FramesUntilDone(wave, 0.02, 2000, true);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(wave.removed, 14);
    EXPECT_GT(frames * 0.02, 13 * 0.3 + 5.0 - 1.0) << "the last flyer left near the end of its path";
}

}  // namespace
