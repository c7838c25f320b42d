// One frame of play on the recording device: the stage's update (cursor, aim and lock, the gun
// held down, particles, every list with its collisions: player shots against the enemies, the
// player's outline against the enemies and enemy shots) and its draw submission, with the player,
// 300 model enemies that keep firing, 1,000 enemy shots and 200 player shots kept topped up.
// Microseconds of the benchmark thread's processor time per frame; the goal is 1,000.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/bench/BenchGoal.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/TestStagePlayer.h"
#include "tests/unit/model/AvrWriter.h"

namespace {

constexpr int Enemies = 300;
constexpr int EnemyShots = 1000;
constexpr int PlayerShots = 200;
constexpr double FrameTime = 1.0 / 64.0;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The test player with the real player's collision work: its outline tested against the
// enemies, the enemy shots and the pickups each frame. It keeps no records, so that the load
// stays the same from frame to frame.
class BenchPlayer : public TestStagePlayer {
public:
    Polygon outline{9};

    bool Update(double, const InputState*) override {
        const float corners[9][2] = {{0, 30},    {20, 10},  {30, -20}, {10, -30}, {-10, -30},
                                     {-30, -20}, {-20, 10}, {0, 30},   {0, 30}};
        for (int i = 0; i < 9; ++i) outline.SetPoint(i, x + corners[i][0], z + corners[i][1]);
        g_Stage->TestPolygonList(ObjectList::Enemies, &outline, this);
        g_Stage->TestPolygonList(ObjectList::EnemyShots, &outline, this);
        g_Stage->TestPolygonList(ObjectList::Pickups, &outline, this);
        return true;
    }
    std::int32_t OnMessage(std::int32_t message, std::int32_t, void* data) override {
        if (message == GameMessage::GetPosition2D && data) {
            static_cast<float*>(data)[0] = x;
            static_cast<float*>(data)[1] = z;
        }
        return 0;
    }
    void AddScore(std::int32_t points, float, float, float) override { score += points; }
};

archive_fixtures::Bytes ModelBytes() {
    ModelFileData d = MakeSampleModel(3, 2, 4, false);
    AvrWriter w;
    w.File(d, {"unused"});
    return w.bytes;
}

struct Scene {
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    std::unique_ptr<Stage> stage;
    BenchPlayer* player = nullptr;
    InputState input{};

    Scene() {
        Win32UseHeadlessWindows(true);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "stage bench";
        RegisterClassExA(&windowClass);
        window =
            CreateWindowExA(0, "stage bench", "bench", WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
        D3D9TestConfig config;
        D3D9DefaultTestConfig(&config);
        D3D9UseRecordingBackend(&config);
        CreateDirect3D();
        CreateRenderDevice(window, 0, 0, 1024, 768, 0, 24, 2);
        GetDevice()->BeginScene();
        LoadDefaultConfig();
        FillRandomTables(2024);
        crt::srand(1);
        archive_fixtures::ZipBuilder zip;
        zip.Add("enemy.avr2", ModelBytes(), 0);
        zip.Add("missile.avr2", ModelBytes(), 0);
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
        stage = std::make_unique<Stage>(0, 0);
        player = new BenchPlayer;
        player->powerUpTimers[PowerUpTimer::Shield] = 1e9f;
        stage->player = player;
        stage->AddObject(player);
        for (int i = 0; i < Enemies; ++i) {
            const float x = RandomSigned() * 400.0f;
            const float z = RandomSigned() * 300.0f + 100.0f;
            Mover* mover =
                i % 2 ? static_cast<Mover*>(new SineMover(x, z, 0.0f, 60.0f, 1.5f, 0.0f)) : new FixedMover(x, 0.0f, z);
            auto* enemy = new Enemy(mover, new ModelVisual("enemy.avr2", nullptr, "IDLE", 1.0f, 0.0f),
                                    new RotatorController(0, 0, 0, 1.0f, 0.0f, 0.0f), new CircleCollider(15.0f),
                                    100000000, ObjectList::Enemies, 1);
            enemy->SetWeapon(0, 0, 12, 2.0f, 150.0f, 1, 0.0f, 0.0f, 1, 3, RandomSigned() * 2.0f);
            stage->AddObject(enemy);
        }
        // Aim into the enemies and hold the gun down.
        stage->cursorY = 200.0f;
        input.mouseButtons[MouseLeft] = KeyHeld;
        stage->Draw();  // the first drawing switches the enemies on
        TopUp();
    }
    ~Scene() {
        stage.reset();
        ClearScorePopups();
        ParticleSystem::DestroyInstance();
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        DestroyDynamicVertexBuffer();
        GetDevice()->EndScene();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("stage bench", nullptr);
    }

    int Count(std::int32_t list) const {
        int count = 0;
        for (GameObject* o = stage->lists[list]; o; o = o->next) ++count;
        return count;
    }

    // Shots that hit or left the field are replaced, as the weapons keep firing.
    void TopUp() {
        for (int n = Count(ObjectList::EnemyShots); n < EnemyShots; ++n) {
            stage->AddObject(new Bullet(12 + n % 10, RandomSigned() * 440.0f, RandomSigned() * 440.0f, RandomSigned(),
                                        RandomSigned(), 150.0f, 3));
        }
        for (int n = Count(ObjectList::PlayerShots); n < PlayerShots; ++n) {
            stage->AddObject(new Bullet(1 + n % 3, RandomSigned() * 440.0f, RandomSigned() * 440.0f, 0.0f, 1.0f,
                                        1000.0f, 1 + n % 3));
        }
        // The player sits in the lower middle of the field whatever hit it.
        player->x = 0.0f;
        player->z = -300.0f;
        player->health = 30.0f;
        player->energy = 30.0f;
    }
};

void BM_StageFrame(benchmark::State& state) {
    Scene scene;
    double cpu = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        scene.stage->Update(FrameTime, &scene.input);
        scene.stage->Draw();
        cpu += ThreadCpuSeconds() - start;
        ++frames;
        state.PauseTiming();
        D3D9ClearRecording(GetDevice());
        scene.TopUp();
        state.ResumeTiming();
    }
    const double perFrameUs = frames ? 1e6 * cpu / static_cast<double>(frames) : 0.0;
    state.counters["cpu_us_per_frame"] = perFrameUs;
    state.counters["enemies"] = scene.Count(ObjectList::Enemies);
    state.counters["enemy_shots"] = scene.Count(ObjectList::EnemyShots);
    state.counters["player_shots"] = scene.Count(ObjectList::PlayerShots);
    state.counters["gun_hits"] = scene.stage->gunHits;
    bench::ReportGoal(state, "us of processor time per frame", perFrameUs, bench::Bound::AtMost, 1000.0);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
