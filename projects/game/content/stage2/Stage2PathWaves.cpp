// The stage-2 waves whose enemies fly Bezier paths: the matwas on their two mirrored paths and
// the snake. Each owns its paths and its path enemies, and finishes once every path enemy is gone.
#include <new>

#include "engine/base/FastMath.h"
#include "engine/model/BezierPath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WavePaths.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage2/Stage2Enemies.h"
#include "projects/game/content/stage2/Stage2Waves.h"
#include "projects/game/enemies/PathMover.h"

using content::MakePath;
using content::PathSegment;
using content::Spawn;
using content::StageDifficulty;

namespace {

constexpr PathSegment MatwaSweep = {{{-50.0f, 500.0f}, {250.0f, 450.0f}, {350.0f, -450.0f}, {-250.0f, -600.0f}}};
constexpr PathSegment SnakeLoop[2] = {
    {{{0.0f, 450.0f}, {0.0f, -250.0f}, {0.0f, -600.0f}, {-350.0f, -250.0f}}},
    {{{-350.0f, -250.0f}, {-700.0f, 100.0f}, {0.0f, 400.0f}, {650.0f, -250.0f}}},
};

// Seconds the matwas take for their path.
constexpr float MatwaPathSeconds = 4.0f;
// Seconds between two ticks of the matwa wave and of the snake.
constexpr float MatwaTick = 0.4f;
constexpr float SnakeTick = 0.1f;

}  // namespace

Stage2MatwaPathWave::Stage2MatwaPathWave()
    : pathA(MakePath(&MatwaSweep, 1, MatwaPathSeconds, false)),
      pathB(MakePath(&MatwaSweep, 1, MatwaPathSeconds, true)) {}

Stage2MatwaPathWave::~Stage2MatwaPathWave() = default;

Wave* Stage2MatwaPathWave::Create() { return new (std::nothrow) Stage2MatwaPathWave; }

WaveResult* Stage2MatwaPathWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > MatwaTick) {
        ++tick;
        timer = 0.0f;
        if (StageDifficulty() > 1 && tick % 4 == 0) {
            Spawn(CreateMackoryjEnemy(tick % 8 == 0 ? -300.0f : 300.0f, 450.0f));
        }
        if (tick <= Matwas) {
            const bool even = tick % 2 == 0;
            auto* mover = new PathMover(even ? pathA.get() : pathB.get(), (even ? -40.0f : 40.0f) * tick, 0.0f, 0);
            Spawn(CreateLev2MatwaEnemy(mover), this);
        }
    }
    return content::WaveFinishedWhen(out, removed >= Matwas && tick >= Matwas, Stage2WaveCount);
}

void Stage2MatwaPathWave::OnMemberRemoved(GameObject*) { ++removed; }

Stage2SnakeWave::Stage2SnakeWave() {
    // The path's side is drawn first, then the length. The path's time shrinks with the
    // difficulty and stops at the shortest a path may take.
    const bool mirror = crt::rand() % 666 >= 333;
    path = MakePath(SnakeLoop, 2, content::PathSeconds(4.0f - 0.02f * StageDifficulty()), mirror);
    segments = crt::rand() % 10 + 10;
}

Stage2SnakeWave::~Stage2SnakeWave() = default;

Wave* Stage2SnakeWave::Create() { return new (std::nothrow) Stage2SnakeWave; }

WaveResult* Stage2SnakeWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > SnakeTick) {
        if (StageDifficulty() > 1 && tick % 4 == 0) Spawn(CreateLev2MineEnemy(0.0f, RandomSigned() * 50.0f - 150.0f));
        if (tick < segments) {
            auto* mover = new PathMover(path.get(), 0.0f, 0.0f, 0);
            Enemy* part = nullptr;
            if (tick == 0) {
                part = CreateSnakeHeadEnemy(mover);
            } else if (tick == segments - 1) {
                part = CreateSnakeTailEnemy(mover);
            } else {
                part = CreateSnakeMidEnemy(mover);
            }
            Spawn(part, this);
        }
        ++tick;
        timer = 0.0f;
    }
    return content::WaveFinishedWhen(out, removed >= segments && tick >= segments, Stage2WaveCount);
}

void Stage2SnakeWave::OnMemberRemoved(GameObject*) { ++removed; }
