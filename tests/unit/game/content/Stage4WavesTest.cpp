// Stage 4's ordinary waves: the hindus V and where it crosses, the mine field and its mines'
// exit, the szyszka trio, the jackal fan from the top or a side, the sokowir group always
// followed by the szyszka trio, the gruszka stream; their spawn times, their ends and their
// successors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "projects/game/content/stage4/Stage4Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace {

using contenttest::ContentStage;

constexpr float Pi = std::numbers::pi_v<float>;

unsigned SpreadSeed(unsigned i) { return i * 7919u; }

// The enemies by their builders' marks (without models every one keeps its first collider).
bool IsHindus(Enemy* e) {
    return dynamic_cast<TwinModelVisual*>(e->visual.get()) && e->weapons.size() == 1 && e->weapons[0].mount == 1;
}
bool IsSzyszka(Enemy* e) {
    return dynamic_cast<TwinModelVisual*>(e->visual.get()) && e->weapons.size() == 1 &&
           e->weapons[0].aimMode == AimMode::AtPlayer;
}
bool IsMine(Enemy* e) { return dynamic_cast<WanderMover*>(e->mover.get()) && e->weapons.empty(); }
bool IsGruszka(Enemy* e) { return dynamic_cast<AimController*>(e->controller.get()) != nullptr; }
bool IsJackal(Enemy* e) { return dynamic_cast<JitterMover*>(e->mover.get()) != nullptr; }
bool IsWeavingJackal(Enemy* e) { return dynamic_cast<SineMover*>(e->mover.get()) != nullptr; }
bool IsSokowir(Enemy* e) { return dynamic_cast<RotatorController*>(e->controller.get()) != nullptr; }

class Stage4Waves : public ContentStage {
protected:
    // Steps the wave until it is done; the frames of each spawn (one entry per enemy) into
    // `spawnFrames` and the enemies spawned into `spawned` (oldest first), clearing the list
    // after every frame. Returns the frame it finished in, -1 when it did not within `most`.
    int Play(Wave& wave, double dt, int most, std::vector<int>& spawnFrames, std::vector<Enemy*>* spawned = nullptr,
             WaveResult* last = nullptr) {
        for (int frame = 1; frame <= most; ++frame) {
            const int before = CountEnemies();
            const WaveResult result = Step(wave, dt);
            std::vector<Enemy*> fresh = Newest(before);
            for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
                spawnFrames.push_back(frame);
                if (spawned) kept.emplace_back(Take(*it)), spawned->push_back(kept.back().get());
            }
            ClearEnemies();
            if (result.done) {
                if (last) *last = result;
                return frame;
            }
        }
        return -1;
    }
    // Takes the enemy out of the stage's list and keeps it for the test.
    Enemy* Take(Enemy* enemy) {
        stage->RemoveObject(enemy);
        return enemy;
    }
    std::vector<std::unique_ptr<Enemy>> kept;
};

// Eight hindus, one on the first frame past 0.4 s after the previous, entering at 0, 50, -100,
// 150, ... 350 from z 550, each moving a third of its way back across per second so that every
// one passes x = 0 where it reaches z = 0; done 2.5 s after the eighth.
TEST_F(Stage4Waves, HindusVCrossesAtTheMiddle) {
    Stage4HindusVWave wave;
    EXPECT_EQ(wave.count, 0);
    EXPECT_FLOAT_EQ(wave.timer, 0.0f);
    std::vector<int> frames;
    std::vector<Enemy*> hindus;
    const double dt = 0.03;  // 14 frames past 0.4 s, 84 past 2.5 s
    const int done = Play(wave, dt, 2000, frames, &hindus);
    ASSERT_EQ(hindus.size(), 8u);
    const float xs[8] = {0, 50, -100, 150, -200, 250, -300, 350};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("hindus " + std::to_string(i));
        ASSERT_TRUE(IsHindus(hindus[i]));
        EXPECT_EQ(frames[i], 14 * (i + 1));
        StraightMover* straight = contenttest::Straight(hindus[i]);
        EXPECT_FLOAT_EQ(straight->x, xs[i]);
        EXPECT_FLOAT_EQ(straight->z, 550.0f);
        EXPECT_NEAR(straight->vx, -2.0f * xs[i] / 3.0f, 1e-3f);
        EXPECT_NEAR(straight->vz, -366.6667f, 1e-3f);
        // Where it reaches z = 0 it is at the middle.
        const float t = 550.0f / -straight->vz;
        EXPECT_NEAR(straight->x + straight->vx * t, 0.0f, 0.01f);
        EXPECT_EQ(hindus[i]->Owner(), nullptr);
    }
    EXPECT_NEAR(contenttest::Straight(hindus[3])->vx, -100.0f, 1e-3f) << "the fourth enters at 150";
    EXPECT_EQ(done, frames.back() + 84);
}

// d + 10 mines at once along the top (x within +-430, z 450 to 550); done on the first frame
// past 3 s. Each mine wanders its waypoints and then leaves the field downwards.
TEST_F(Stage4Waves, MineFieldAndItsMinesExit) {
    for (int d : {0, 3, 7}) {
        SCOPED_TRACE("difficulty " + std::to_string(d));
        Open(d);
        Stage4MineFieldWave wave;
        const std::vector<Enemy*> mines = Enemies();
        ASSERT_EQ(static_cast<int>(mines.size()), d + 10);
        std::set<float> xs;
        for (Enemy* mine : mines) {
            ASSERT_TRUE(IsMine(mine));
            auto* wander = static_cast<WanderMover*>(mine->mover.get());
            EXPECT_GE(wander->x, -430.0f);
            EXPECT_LT(wander->x, 430.0f);
            EXPECT_GE(wander->z, 450.0f);
            EXPECT_LT(wander->z, 550.0f);
            EXPECT_EQ(wander->waypointLimit, d / 4 + 3);
            xs.insert(wander->x);
        }
        EXPECT_EQ(static_cast<int>(xs.size()), d + 10) << "each at its own place";
        // Played on, every mine is gone (out at the bottom) within a minute.
        double left = -1.0;
        for (double t = 0.0; t < 60.0 && left < 0.0; t += contenttest::Frame) {
            stage->UpdateList(contenttest::Frame, nullptr, ObjectList::Enemies);
            if (CountEnemies() == 0) left = t;
        }
        EXPECT_GT(left, 1.0) << "the mines wander before they leave";
        EXPECT_GT(left, 0.0) << "a mine never left";
        Stage4MineFieldWave timed;
        ClearEnemies();
        int frames = 0;
        while (!Step(timed, 0.07).done && frames < 1000) ++frames;
        EXPECT_EQ(frames + 1, 43) << "done on the first frame past 3 s";
    }
    // The default difficulty's field: ten mines of three waypoints each.
    Open(0);
    Stage4MineFieldWave wave;
    EXPECT_EQ(CountEnemies(), 10);
    for (Enemy* mine : Enemies()) EXPECT_EQ(static_cast<WanderMover*>(mine->mover.get())->waypointLimit, 3);
}

TEST_F(Stage4Waves, SzyszkaTrio) {
    Stage4SzyszkaTrioWave wave;
    const std::vector<Enemy*> trio = Enemies();
    ASSERT_EQ(trio.size(), 3u);
    // Newest first: the right one, the left one, the middle one.
    const float want[3][4] = {{100, 550, 40, -200}, {-100, 550, -40, -200}, {0, 500, 0, -150}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(IsSzyszka(trio[i]));
        StraightMover* s = contenttest::Straight(trio[i]);
        EXPECT_FLOAT_EQ(s->x, want[i][0]);
        EXPECT_FLOAT_EQ(s->z, want[i][1]);
        EXPECT_FLOAT_EQ(s->vx, want[i][2]);
        EXPECT_FLOAT_EQ(s->vz, want[i][3]);
    }
    ClearEnemies();
    int frames = 1;
    while (!Step(wave, 0.03).done && frames < 1000) ++frames;
    EXPECT_EQ(frames, 67) << "done on the first frame past 2 s";
}

// 5 to 12 jackals, one every 0.4 s, at 250 per second: from the top downwards within 0.8 rad of
// straight down, or from a side across the screen within 0.8 rad of horizontal. Done 2 s after
// the last.
TEST_F(Stage4Waves, JackalFanFromTheTopOrASide) {
    std::set<int> totals, sides;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Open(0, SpreadSeed(seed));
        Stage4JackalFanWave wave;
        EXPECT_GE(wave.total, 5);
        EXPECT_LE(wave.total, 12);
        ASSERT_LE(wave.side, 2);
        totals.insert(wave.total);
        sides.insert(wave.side);
        std::vector<int> frames;
        std::vector<Enemy*> jackals;
        const int done = Play(wave, 0.03, 3000, frames, &jackals);
        ASSERT_EQ(static_cast<int>(jackals.size()), wave.total);
        const float startX[3] = {0.0f, -500.0f, 500.0f};
        const float startZ[3] = {500.0f, 100.0f, 100.0f};
        for (std::size_t i = 0; i < jackals.size(); ++i) {
            ASSERT_TRUE(IsJackal(jackals[i]));
            EXPECT_EQ(frames[i], 14 * static_cast<int>(i + 1));
            auto* jitter = static_cast<JitterMover*>(jackals[i]->mover.get());
            EXPECT_FLOAT_EQ(jitter->x, startX[wave.side]);
            EXPECT_FLOAT_EQ(jitter->z, startZ[wave.side]);
            EXPECT_NEAR(std::hypot(jitter->vx, jitter->vz), 250.0f, 0.01f);
            // The angle off the fan's middle direction: down, right (from the left) or left.
            const float mid[3][2] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}};
            const float cosOff = (jitter->vx * mid[wave.side][0] + jitter->vz * mid[wave.side][1]) / 250.0f;
            EXPECT_GE(cosOff, std::cos(0.8f) - 1e-4f);
        }
        EXPECT_EQ(done, frames.back() + 67);
        kept.clear();
    }
    EXPECT_EQ(sides.size(), 3u);
    EXPECT_GT(totals.size(), 5u);
}

// A sokowir down the middle between two weaving jackals; done on the first frame past 3 s,
// always naming the szyszka trio (index 2).
TEST_F(Stage4Waves, SokowirGroupIsAlwaysFollowedByTheSzyszkaTrio) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage4SokowirGroupWave wave;
        const std::vector<Enemy*> group = Enemies();
        ASSERT_EQ(group.size(), 3u);
        ASSERT_TRUE(IsWeavingJackal(group[0]));
        ASSERT_TRUE(IsWeavingJackal(group[1]));
        ASSERT_TRUE(IsSokowir(group[2]));
        EXPECT_FLOAT_EQ(static_cast<SineMover*>(group[0]->mover.get())->x, 200.0f);
        EXPECT_FLOAT_EQ(static_cast<SineMover*>(group[1]->mover.get())->x, -200.0f);
        StraightMover* sokowir = contenttest::Straight(group[2]);
        EXPECT_FLOAT_EQ(sokowir->x, 0.0f);
        EXPECT_FLOAT_EQ(sokowir->z, 550.0f);
        ClearEnemies();
        std::vector<int> frames;
        WaveResult last;
        EXPECT_EQ(Play(wave, 0.07, 1000, frames, nullptr, &last), 43);
        EXPECT_EQ(last.next, 2);
    }
}

// 4 to 7 gruszkas, one every 0.8 s, from x within +-300 at z 525, drifting up to 20 sideways and
// sinking at 180 to 220; done 2 s after the last.
TEST_F(Stage4Waves, GruszkaStream) {
    std::set<int> totals;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        Open(0, SpreadSeed(seed));
        Stage4GruszkaStreamWave wave;
        EXPECT_GE(wave.total, 4);
        EXPECT_LE(wave.total, 7);
        totals.insert(wave.total);
        std::vector<int> frames;
        std::vector<Enemy*> gruszkas;
        const int done = Play(wave, 0.03, 3000, frames, &gruszkas);  // 27 frames past 0.8 s
        ASSERT_EQ(static_cast<int>(gruszkas.size()), wave.total);
        for (std::size_t i = 0; i < gruszkas.size(); ++i) {
            ASSERT_TRUE(IsGruszka(gruszkas[i]));
            EXPECT_EQ(frames[i], 27 * static_cast<int>(i + 1));
            StraightMover* s = contenttest::Straight(gruszkas[i]);
            EXPECT_GE(s->x, -300.0f);
            EXPECT_LT(s->x, 300.0f);
            EXPECT_FLOAT_EQ(s->z, 525.0f);
            EXPECT_GE(s->vx, -20.0f);
            EXPECT_LT(s->vx, 20.0f);
            EXPECT_GE(s->vz, -220.0f);
            EXPECT_LT(s->vz, -180.0f);
        }
        EXPECT_EQ(done, frames.back() + 67);
        kept.clear();
    }
    EXPECT_EQ(totals.size(), 4u);
}

// Every wave but the sokowir group names any of the six as its successor.
TEST_F(Stage4Waves, SuccessorsAreAnyOfTheSix) {
    const std::function<Wave*()> factories[] = {Stage4HindusVWave::Create, Stage4MineFieldWave::Create,
                                                Stage4SzyszkaTrioWave::Create, Stage4JackalFanWave::Create,
                                                Stage4GruszkaStreamWave::Create};
    for (std::size_t f = 0; f < std::size(factories); ++f) {
        SCOPED_TRACE("factory " + std::to_string(f));
        std::set<int> next;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            Open(0, SpreadSeed(seed));
            std::unique_ptr<Wave> wave(factories[f]());
            ASSERT_NE(wave, nullptr);
            std::vector<int> frames;
            WaveResult last;
            ASSERT_GT(Play(*wave, 0.05, 5000, frames, nullptr, &last), 0);
            EXPECT_GE(last.next, 0);
            EXPECT_LT(last.next, Stage4WaveCount);
            next.insert(last.next);
        }
        EXPECT_EQ(next.size(), 6u);
    }
}

}  // namespace
