/*
 * Spawns the stage's enemies, either all in a constructor or one at a time from Update, and
 * reports when the next wave may start. The streaming waves use one timer for two jobs: each spawn
 * resets it, so it measures the gap to the next enemy and, after the last, the closing pause. The
 * waves keep no pointers to what they spawn.
 */
#include "projects/game/content/stage4/Stage4Waves.h"

#include <cmath>
#include <new>
#include <numbers>

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage4/Stage4Enemies.h"

using content::Spawn;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Ties the successor's range to this stage's wave count for the waves that draw the next one.
WaveResult* FinishedWhen(WaveResult* out, bool finished) {
    return content::WaveFinishedWhen(out, finished, Stage4WaveCount);
}

}  // namespace

Stage4HindusVWave::Stage4HindusVWave() : timer(0.0f), count(0) {}

Wave* Stage4HindusVWave::Create() { return new (std::nothrow) Stage4HindusVWave; }

WaveResult* Stage4HindusVWave::Update(WaveResult* out, float dt) {
    timer += dt;
    // At most one spawn per frame, and the reset drops any surplus time, so a slow frame widens
    // the gaps instead of bunching enemies. The first one also waits a full tick.
    if (timer > Tick && count < Hindus) {
        // For count 3, x is 150 and the sideways speed -100; falling 550 takes 1.5 s, which brings
        // x to 0.
        float x = 50.0f * count;
        if (count % 2 == 0) x = -x;
        // A third of the way back across per second: at 366.6667 down from z 550 it is at x 0
        // when it reaches z 0.
        Spawn(CreateHindusEnemy(x, 550.0f, (-x - x) * 0.33333334f, -366.6667f));
        ++count;
        timer = 0.0f;
    }
    // In the frame of the last spawn the timer is already back at 0, so the whole pause follows
    // it.
    return FinishedWhen(out, count == Hindus && timer > 2.5f);
}

Stage4MineFieldWave::Stage4MineFieldWave() {
    const std::int32_t mines = content::StageDifficulty() + 10;
    for (std::int32_t i = 0; i < mines; ++i) {
        // Separate statements fix the order of the draws, x before z; as call arguments their
        // order would be unspecified.
        const float x = RandomSigned() * 430.0f;
        const float z = RandomSigned() * 50.0f + 500.0f;
        Spawn(CreateLev4MineEnemy(x, z));
    }
}

Wave* Stage4MineFieldWave::Create() { return new (std::nothrow) Stage4MineFieldWave; }

WaveResult* Stage4MineFieldWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 3.0f);
}

Stage4SzyszkaTrioWave::Stage4SzyszkaTrioWave() {
    // The side pair start 50 higher but fall 50 per second faster, so all three are level at z 350
    // after 1 s, the sides then at x -140 and 140.
    Spawn(CreateSzyszkaEnemy(0.0f, 500.0f, 0.0f, -150.0f));
    Spawn(CreateSzyszkaEnemy(-100.0f, 550.0f, -40.0f, -200.0f));
    Spawn(CreateSzyszkaEnemy(100.0f, 550.0f, 40.0f, -200.0f));
}

Wave* Stage4SzyszkaTrioWave::Create() { return new (std::nothrow) Stage4SzyszkaTrioWave; }

WaveResult* Stage4SzyszkaTrioWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 2.0f);
}

Stage4JackalFanWave::Stage4JackalFanWave()
    : total(crt::rand() % 8 + 5), side(static_cast<std::uint8_t>(crt::rand() % 3)) {}

Wave* Stage4JackalFanWave::Create() { return new (std::nothrow) Stage4JackalFanWave; }

WaveResult* Stage4JackalFanWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > Tick && spawned < total) {
        // The angle from straight down, turned a quarter to cross from either edge.
        float a = RandomSigned() * 0.8f;
        float x = 0.0f, z = 500.0f;
        if (side == 1) {
            a += Pi / 2.0f;
            x = -500.0f;
            z = 100.0f;
        } else if (side == 2) {
            a -= Pi / 2.0f;
            x = 500.0f;
            z = 100.0f;
        }
        // At a = 0 this gives (0, -250), straight down. A quarter turn added gives (250, 0), to
        // the right from the left edge; one taken off gives (-250, 0).
        Spawn(CreateJackalEnemy(x, z, Speed * std::sin(a), -Speed * std::cos(a)));
        ++spawned;
        timer = 0.0f;
    }
    return FinishedWhen(out, timer > 2.0f && spawned == total);
}

Stage4SokowirGroupWave::Stage4SokowirGroupWave() {
    Spawn(CreateSokowirEnemy(0.0f, 550.0f));
    Spawn(CreateWeavingJackalEnemy(-200.0f, 550.0f));
    Spawn(CreateWeavingJackalEnemy(200.0f, 550.0f));
}

Wave* Stage4SokowirGroupWave::Create() { return new (std::nothrow) Stage4SokowirGroupWave; }

WaveResult* Stage4SokowirGroupWave::Update(WaveResult* out, float dt) {
    timer += dt;
    // Bypasses FinishedWhen, which would draw the successor.
    if (!(timer > 3.0f)) return content::WaveRunning(out);
    out->done = 1;
    // An index into the list in CreateStage4Director, so reordering that list means changing
    // Successor too.
    out->next = Successor;
    return out;
}

Stage4GruszkaStreamWave::Stage4GruszkaStreamWave() : total(crt::rand() % 4 + 4) {}

Wave* Stage4GruszkaStreamWave::Create() { return new (std::nothrow) Stage4GruszkaStreamWave; }

WaveResult* Stage4GruszkaStreamWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > Tick && spawned < total) {
        const float x = RandomSigned() * 300.0f;
        const float vx = RandomSigned() * 20.0f;
        // Between -220 and -180, so each one falls whatever is drawn.
        const float vz = RandomSigned() * 20.0f - 200.0f;
        Spawn(CreateGruszkaEnemy(x, 525.0f, vx, vz));
        ++spawned;
        timer = 0.0f;
    }
    // With a total of 4 the last spawn comes after about 3.2 s and the end after about 5.2 s.
    return FinishedWhen(out, timer > 2.0f && spawned == total);
}
