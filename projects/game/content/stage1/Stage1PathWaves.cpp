// The stage-1 waves whose enemies fly Bezier paths: the interceptor paths and the fighter path.
// Each owns its paths and its path enemies, and finishes once every path enemy is gone.
#include <new>

#include "engine/base/FastMath.h"
#include "engine/model/BezierPath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WavePaths.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/content/stage1/Stage1Waves.h"
#include "projects/game/enemies/PathMover.h"

using content::MakePath;
using content::PathSeconds;
using content::PathSegment;
using content::Spawn;
using content::StageDifficulty;

namespace {

constexpr PathSegment CeptorSweep = {{{-400.0f, 450.0f}, {-450.0f, -400.0f}, {300.0f, 550.0f}, {150.0f, -700.0f}}};
// The second segment starts at (-350, -250), where the first ends, and the handles on both sides
// of that joint differ from it by the same (-350, 350), so the curve passes through without a
// kink. Keep both when moving points.
constexpr PathSegment CeptorLoop[2] = {
    {{{0.0f, 450.0f}, {0.0f, -250.0f}, {0.0f, -600.0f}, {-350.0f, -250.0f}}},
    {{{-350.0f, -250.0f}, {-700.0f, 100.0f}, {0.0f, 400.0f}, {750.0f, -250.0f}}},
};
constexpr PathSegment FighterSweep = {{{500.0f, 350.0f}, {200.0f, -400.0f}, {-200.0f, 500.0f}, {-650.0f, -500.0f}}};

// The pots that come with the interceptors: from the upper right drifting left, or the mirror.
void SpawnSidePot(bool fromLeft) {
    const float x = RandomSigned() * 100.0f + (fromLeft ? -400.0f : 400.0f);
    // Spawned without the wave as owner, so a pot's removal does not count towards the end of the
    // wave.
    Spawn(CreatePotEnemy(x, 500.0f, fromLeft ? 80.0f : -80.0f, -80.0f));
}

}  // namespace

Stage1CeptorPathWave::Stage1CeptorPathWave() {
    const std::int32_t d = StageDifficulty();
    const int r = crt::rand() % 30;
    // Thirds: 0 to 9 is the sweep, 10 to 19 its mirror image, 20 to 29 the loop with its mirror.
    // pathB stays null in the first two layouts, and Update uses it only in the third.
    if (r < 20) {
        layout = r < 10 ? 0 : 1;
        pathA = MakePath(&CeptorSweep, 1, PathSeconds(5.0f - 0.05f * d), layout == 1);
    } else {
        layout = 2;
        const float seconds = PathSeconds(4.0f - 0.02f * d);
        pathA = MakePath(CeptorLoop, 2, seconds, false);
        pathB = MakePath(CeptorLoop, 2, seconds, true);
    }
}

Stage1CeptorPathWave::~Stage1CeptorPathWave() = default;

Wave* Stage1CeptorPathWave::Create() { return new (std::nothrow) Stage1CeptorPathWave; }

WaveResult* Stage1CeptorPathWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > 0.4f) {
        ++tick;
        timer = 0.0f;
        // A pot every fifth tick, about every 2 seconds, even after the last interceptor has been
        // sent.
        if (tick % 5 == 0) {
            bool fromLeft = layout == 1;
            if (layout == 2) fromLeft = crt::rand() % 666 >= 333;
            SpawnSidePot(fromLeft);
        }
        if (tick <= Ceptors) {
            BezierPath* path = pathA.get();
            // The offset grows with the tick, so no two interceptors on a path fly the same line.
            // Tick 3 gives 90, or -90 on the mirrored sweep; in layout 2, tick 3 takes pathA at
            // -15 and tick 4 takes pathB at 20.
            float offsetX = 30.0f * tick;
            if (layout == 1) offsetX = -30.0f * tick;
            if (layout == 2) {
                const bool odd = tick % 2 == 1;
                path = odd ? pathA.get() : pathB.get();
                offsetX = odd ? -5.0f * tick : 5.0f * tick;
            }
            // The mover gets a bare pointer to a path the wave owns, so the wave must outlive its
            // interceptors; it does not finish before they are all removed.
            Spawn(CreatePathCeptorEnemy(new PathMover(path, offsetX, 0.0f, 0)), this);
        }
    }
    if (removed >= Ceptors && tick >= Ceptors) return content::WaveFinished(out, Stage1WaveCount);
    return content::WaveRunning(out);
}

void Stage1CeptorPathWave::OnMemberRemoved(GameObject*) { ++removed; }

Stage1FighterPathWave::Stage1FighterPathWave() {
    // 51 to 99 mirror the path, 49 cases in 100.
    const bool mirror = crt::rand() % 100 >= 51;
    path = MakePath(&FighterSweep, 1, PathSeconds(4.0f - 0.05f * StageDifficulty()), mirror);
}

Stage1FighterPathWave::~Stage1FighterPathWave() = default;

Wave* Stage1FighterPathWave::Create() { return new (std::nothrow) Stage1FighterPathWave; }

WaveResult* Stage1FighterPathWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > 0.8f) {
        // Plain fighters come on even ticks, every 1.6 seconds or so, for as long as the wave
        // runs. They have no owner and are not counted.
        if (tick % 2 == 0) Spawn(CreateFighterEnemy(RandomSigned() * 400.0f, 500.0f));
        timer = 0.0f;
        if (tick < PathFighters) {
            const float offsetZ = RandomSigned() * 50.0f;
            Spawn(CreatePathFighterEnemy(new PathMover(path.get(), 0.0f, offsetZ, 0)), this);
        }
        ++tick;
    }
    // No check of tick is needed: the count cannot be reached before all path fighters have been
    // sent.
    if (removed >= PathFighters) return content::WaveFinished(out, Stage1WaveCount);
    return content::WaveRunning(out);
}

// Counts a removal whatever its cause.
void Stage1FighterPathWave::OnMemberRemoved(GameObject*) { ++removed; }
