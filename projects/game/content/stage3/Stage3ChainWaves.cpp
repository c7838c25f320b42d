// The stage-3 waves whose enemies trail one another: the crystal chain on its sine and the
// flyers on their two mirrored paths.
#include <new>

#include "engine/base/FastMath.h"
#include "engine/model/BezierPath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WavePaths.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage3/Stage3Enemies.h"
#include "projects/game/content/stage3/Stage3Waves.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/SimpleMovers.h"

using content::MakePath;
using content::PathSegment;
using content::Spawn;

namespace {

// The chain's index among the stage's waves, and its chance in 666 to follow itself.
constexpr std::int32_t CrystalChainIndex = 4;
// 252 of 666 is about 38 %.
constexpr std::int32_t ChainRepeatChance = 252;

// A Bezier segment starts on its first point and ends on its last; the two between only pull the
// curve. It enters at the upper left, bends right and leaves at the bottom.
constexpr PathSegment FlyerSweep = {{{-500.0f, 450.0f}, {300.0f, 450.0f}, {500.0f, 0.0f}, {150.0f, -600.0f}}};
constexpr float FlyerPathSeconds = 5.0f;

}  // namespace

// These are drawn once for the wave, not per piece. All the pieces share them, so each follows the
// track of the one before it, one Tick behind.
Stage3CrystalChainWave::Stage3CrystalChainWave()
    : x(RandomSigned() * 300.0f), amplitudeOffset(RandomSigned() * 50.0f), frequencyOffset(RandomSigned() * 2.0f) {}

Wave* Stage3CrystalChainWave::Create() { return new (std::nothrow) Stage3CrystalChainWave; }

WaveResult* Stage3CrystalChainWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > Tick && count < Pieces) {
        // Every piece starts at the same place on the same sine at phase 0.
        auto* mover = new SineMover(x, 450.0f, -200.0f, 130.0f + amplitudeOffset, 4.0f + frequencyOffset, 0.0f);
        Enemy* piece = nullptr;
        // The head comes first, then bind and middle pieces take turns: 0 head, 1 bind, 2 middle,
        // 3 bind, 4 middle.
        if (count == 0) {
            piece = CreateCrystalHeadEnemy(mover);
        } else if (count % 2 == 0) {
            piece = CreateCrystalMidEnemy(mover);
        } else {
            piece = CreateCrystalBindEnemy(mover);
        }
        Spawn(piece);
        ++count;
        timer = 0.0f;
    }
    // The wave ends in the same update that spawns the last piece. The pieces are spawned without
    // the wave as owner, so it does not wait for them to go.
    if (count < Pieces) return content::WaveRunning(out);
    out->done = 1;
    // The first draw decides on a repeat; NextWave is called only when that fails.
    out->next = crt::rand() % 666 < ChainRepeatChance ? CrystalChainIndex : content::NextWave(Stage3WaveCount);
    return out;
}

// The wave holds both paths and the movers are given plain pointers to them. It reports itself
// finished only when all the flyers are gone, so no flyer is still on a path by then.
Stage3FlyerPathWave::Stage3FlyerPathWave()
    : pathA(MakePath(&FlyerSweep, 1, FlyerPathSeconds, false)),
      pathB(MakePath(&FlyerSweep, 1, FlyerPathSeconds, true)) {}

Stage3FlyerPathWave::~Stage3FlyerPathWave() = default;

Wave* Stage3FlyerPathWave::Create() { return new (std::nothrow) Stage3FlyerPathWave; }

WaveResult* Stage3FlyerPathWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > Tick) {
        // From d 3 on a mine comes with every tick, also after the last flyer is out, until the
        // wave finishes.
        if (content::StageDifficulty() > 2) Spawn(CreateLev3MineEnemy(RandomSigned() * 350.0f, 500.0f));
        if (tick < Flyers) {
            const bool even = tick % 2 == 0;
            // Even ticks take pathA with 0, -20, -40 and so on; odd ticks take the mirrored pathB
            // with -180, -160, -140 and so on.
            auto* mover = even ? new PathMover(pathA.get(), 0.0f, -10.0f * tick, 0)
                               : new PathMover(pathB.get(), 0.0f, 10.0f * tick - 190.0f, 0);
            // Passing the wave makes it hear of the flyer's removal; the mines are spawned without
            // it and so are not counted. The phase holds later flyers' guns back longer: -1.5 at
            // tick 10.
            Spawn(CreateFlyerEnemy(mover, -0.15f * tick), this);
        }
        ++tick;
        timer = 0.0f;
    }
    return content::WaveFinishedWhen(out, removed >= Flyers && tick >= Flyers, Stage3WaveCount);
}

// The member needs no check, as the flyers are the only enemies spawned with this wave as owner.
void Stage3FlyerPathWave::OnMemberRemoved(GameObject*) { ++removed; }
