// One frame of the stage's shots and pickups on the recording device: 2,000 bullets of every
// kind that has a look (a tenth of them the player's, asking the enemy list for hits) and 200
// pickups of every kind are updated and drawn through the stage's list operations; bullets that
// leave the field are replaced, as weapons keep firing. The device only counts its draws
// (D3D9RecordMode::Counts): the frame pays for the device's work, not for a test log of some
// 2,600 full records. Microseconds of the benchmark thread's processor time per
// frame; the goal is 300.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/BonusVisual.h"
#include "projects/game/visuals/Bullet.h"
#include "tests/bench/BenchGoal.h"

namespace {

constexpr int Bullets = 2000;
constexpr int Pickups = 200;
constexpr double FrameTime = 1.0 / 64.0;
constexpr std::uint8_t DrawnKinds[] = {1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Scene {
    HWND window = nullptr;
    std::unique_ptr<Stage> stage;
    int next = 0;

    Scene() {
        Win32UseHeadlessWindows(true);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "visuals bench";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "visuals bench", "bench", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                 nullptr);
        D3D9TestConfig config;
        D3D9DefaultTestConfig(&config);
        config.recordMode = D3D9RecordMode::Counts;
        D3D9UseRecordingBackend(&config);
        CreateDirect3D();
        CreateRenderDevice(window, 0, 0, 640, 480, 0, 24, 2);
        GetDevice()->BeginScene();
        LoadDefaultConfig();
        FillRandomTables(2024);
        crt::srand(1);
        stage = std::make_unique<Stage>(0, 0);
        for (int i = 0; i < Pickups; ++i) {
            const auto kind = static_cast<std::uint8_t>(i % BonusKind::Count);
            stage->AddObject(new Enemy(new StraightMover(RandomSigned() * 400.0f, RandomSigned() * 400.0f, 0, 0),
                                       new BonusVisual(kind, 10), new RotatorController(0, 0, 0, 0, 0, 0),
                                       new CircleCollider(22.0f), 1, ObjectList::Pickups, 0));
        }
        TopUpBullets();
    }
    ~Scene() {
        stage.reset();
        DestroyDynamicVertexBuffer();
        GetDevice()->EndScene();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("visuals bench", nullptr);
    }

    void TopUpBullets() {
        int count = 0;
        for (std::int32_t list : {ObjectList::PlayerShots, ObjectList::EnemyShots})
            for (GameObject* o = stage->lists[list]; o; o = o->next) ++count;
        for (; count < Bullets; ++count, ++next) {
            // Every tenth a player shot; the rest cycle through the enemy kinds.
            const std::uint8_t kind = next % 10 == 0 ? DrawnKinds[next % 3] : DrawnKinds[3 + next % 18];
            const float angle = RandomSigned() * 3.14159f;
            stage->AddObject(new Bullet(kind, RandomSigned() * 440.0f, RandomSigned() * 440.0f, std::sin(angle),
                                        std::cos(angle), 300.0f, 1));
        }
    }

    // Draws of the last frame.
    UINT Frame() {
        stage->UpdateList(FrameTime, nullptr, ObjectList::PlayerShots);
        stage->UpdateList(FrameTime, nullptr, ObjectList::EnemyShots);
        stage->UpdateList(FrameTime, nullptr, ObjectList::Pickups);
        TopUpBullets();
        stage->DrawList(ObjectList::PlayerShots);
        stage->DrawList(ObjectList::EnemyShots);
        stage->DrawList(ObjectList::Pickups);
        const UINT draws = D3D9GetRecording(GetDevice())->drawCount;
        D3D9ClearRecording(GetDevice());
        return draws;
    }
};

void BM_BulletsAndPickupsFrame(benchmark::State& state) {
    Scene scene;
    UINT draws = 0;
    for (int warm = 0; warm < 64; ++warm) draws = scene.Frame();
    // Every shot and every pickup icon and halo is drawn.
    if (draws < Bullets + 2 * Pickups) {
        state.SkipWithError("the frame drew less than every shot and pickup");
        return;
    }
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) scene.Frame();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double microseconds = 1e6 * cpu / static_cast<double>(state.iterations());
    bench::ReportGoal(state, "us CPU per frame, 2000 bullets and 200 pickups", microseconds, bench::Bound::AtMost,
                      300.0);
}
BENCHMARK(BM_BulletsAndPickupsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
