// The stage-3 waves that finish on their timers: the crusher pair, the mine and fighter streams
// and the station.
#include <new>

#include "engine/base/FastMath.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage3/Stage3Enemies.h"
#include "projects/game/content/stage3/Stage3Waves.h"

using content::Spawn;

namespace {

// Keeps the successor within this stage's waves.
WaveResult* FinishedWhen(WaveResult* out, bool finished) {
    return content::WaveFinishedWhen(out, finished, Stage3WaveCount);
}

}  // namespace

Stage3CrusherPairWave::Stage3CrusherPairWave() {
    // One crusher starts at each side edge, with its height drawn separately, so the pair is
    // rarely level.
    Spawn(CreateCrusherEnemy(-500.0f, RandomSigned() * 100.0f));
    Spawn(CreateCrusherEnemy(500.0f, RandomSigned() * 100.0f));
}

Wave* Stage3CrusherPairWave::Create() { return new (std::nothrow) Stage3CrusherPairWave; }

// Counts only time: the next wave can start while both crushers are still wandering.
WaveResult* Stage3CrusherPairWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 2.5f);
}

Wave* Stage3MineStreamWave::Create() { return new (std::nothrow) Stage3MineStreamWave; }

WaveResult* Stage3MineStreamWave::Update(WaveResult* out, float dt) {
    timer += dt;
    // The limit follows the difficulty: 10 mines at d 0, 14 at d 4.
    if (timer > Tick && count < content::StageDifficulty() + 10) {
        Spawn(CreateLev3MineEnemy(RandomSigned() * 350.0f, 500.0f));
        ++count;
        timer = 0.0f;
    }
    // Each spawn restarts the timer, so the 2 s run from the last mine. Nothing here checks the
    // count, so Tick has to stay below 2 s or the wave would end before its first mine.
    return FinishedWhen(out, timer > 2.0f);
}

Wave* Stage3AwingStreamWave::Create() { return new (std::nothrow) Stage3AwingStreamWave; }

WaveResult* Stage3AwingStreamWave::Update(WaveResult* out, float dt) {
    timer += dt;
    // Once all the fighters are out the timer is no longer reset and runs on to the 2.5 s below.
    // Here too Tick must be the shorter of the two.
    if (timer > Tick && count < Awings) {
        ++count;
        timer = 0.0f;
        Spawn(CreateAwingEnemy(RandomSigned() * 400.0f, 480.0f));
    }
    return FinishedWhen(out, timer > 2.5f);
}

// The station is the whole wave; Update only times the wait before the next one, whether or not
// the station is still there.
Stage3StationWave::Stage3StationWave() { Spawn(CreateStationEnemy(RandomSigned() * 300.0f, 500.0f)); }

Wave* Stage3StationWave::Create() { return new (std::nothrow) Stage3StationWave; }

WaveResult* Stage3StationWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 3.5f);
}
