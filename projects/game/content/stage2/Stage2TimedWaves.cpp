// The stage-2 waves that finish on their timers: the bat trio, the mine field, the larva fan and
// the jellyfish stream.
#include <cmath>
#include <new>
#include <numbers>

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage2/Stage2Enemies.h"
#include "projects/game/content/stage2/Stage2Waves.h"

using content::Spawn;
using content::StageDifficulty;

namespace {

constexpr float QuarterPi = std::numbers::pi_v<float> / 4.0f;

// Binds the stage's wave count, so that a finished wave draws its successor from this stage's six.
WaveResult* FinishedWhen(WaveResult* out, bool finished) {
    return content::WaveFinishedWhen(out, finished, Stage2WaveCount);
}

}  // namespace

Stage2BatTrioWave::Stage2BatTrioWave() {
    Spawn(CreateBatEnemy(0.0f, 500.0f, 0.0f, -200.0f));
    // 333 of the 666 remainders fall on each side, an even choice. Either way the two side bats
    // come in at opposite heights, 200 and -200, and so cross without sharing a line.
    if (crt::rand() % 666 >= 333) {
        Spawn(CreateBatEnemy(-500.0f, -200.0f, 200.0f, 0.0f));
        Spawn(CreateBatEnemy(500.0f, 200.0f, -200.0f, 0.0f));
    } else {
        Spawn(CreateBatEnemy(-500.0f, 200.0f, 200.0f, 0.0f));
        Spawn(CreateBatEnemy(500.0f, -200.0f, -200.0f, 0.0f));
    }
}

// The constructor does the spawning, so the bats are already handed over when this returns. A
// failed allocation gives null and spawns nothing.
Wave* Stage2BatTrioWave::Create() { return new (std::nothrow) Stage2BatTrioWave; }

WaveResult* Stage2BatTrioWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 4.0f);
}

Stage2MineFieldWave::Stage2MineFieldWave() {
    // The remainder is 0 to 6, so d 0 gives 8 to 14 mines and d 5 gives 13 to 19.
    const std::int32_t count = crt::rand() % 7 + StageDifficulty() + 8;
    for (std::int32_t i = 0; i < count; ++i) Spawn(CreateLev2MineEnemy(0.0f, RandomSigned() * 50.0f - 150.0f));
}

Wave* Stage2MineFieldWave::Create() { return new (std::nothrow) Stage2MineFieldWave; }

WaveResult* Stage2MineFieldWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 2.0f);
}

// Members are initialised in the order the class declares them, so total takes the first draw and
// side the second. The total is 5 to 11.
Stage2KiewkaFanWave::Stage2KiewkaFanWave()
    : total(crt::rand() % 7 + 5), side(static_cast<std::uint8_t>(crt::rand() % 3)) {}

Wave* Stage2KiewkaFanWave::Create() { return new (std::nothrow) Stage2KiewkaFanWave; }

WaveResult* Stage2KiewkaFanWave::Update(WaveResult* out, float dt) {
    timer += dt;
    // The spawn interval shrinks with the difficulty and passes 0 at d 20; from there a larva comes
    // in every update, one at a time, until the wave's total is in.
    const float interval = 0.6f - 0.03f * StageDifficulty();
    // The timer restarts from 0 after a spawn and drops any surplus, so a long frame still brings
    // one larva. At d 5 the interval is 0.45 s.
    if (timer > interval && spawned < total) {
        // The angle is measured from straight down: 0 gives the velocity (0, -250), and every
        // angle keeps the speed at 250.
        float a = RandomSigned() * 0.8f;
        float x = 0.0f;
        if (side == 1) {
            // Turns the middle of the fan inwards from the left corner: an angle of a quarter pi
            // gives about (177, -177). The right corner mirrors this.
            a += QuarterPi;
            x = -500.0f;
        } else if (side == 2) {
            a -= QuarterPi;
            x = 500.0f;
        }
        Spawn(CreateKiewkaEnemy(x, 500.0f, 250.0f * std::sin(a), -250.0f * std::cos(a)));
        ++spawned;
        timer = 0.0f;
    }
    return FinishedWhen(out, timer > 1.0f && spawned >= total);
}

// The total is 4 to 8, so the wave lasts a little over 6.2 s (4 * 0.8 + 3) to 9.4 s (8 * 0.8 + 3).
Stage2MackoryjStreamWave::Stage2MackoryjStreamWave() : total(crt::rand() % 5 + 4) {}

Wave* Stage2MackoryjStreamWave::Create() { return new (std::nothrow) Stage2MackoryjStreamWave; }

WaveResult* Stage2MackoryjStreamWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > 0.8f && spawned < total) {
        Spawn(CreateMackoryjEnemy(RandomSigned() * 350.0f, 520.0f));
        ++spawned;
        timer = 0.0f;
    }
    return FinishedWhen(out, timer > 3.0f && spawned >= total);
}
