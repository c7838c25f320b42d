// One frame of the object model under load: every enemy updates its weapons, mover, visual,
// controller and collider and rebuilds its outline; 500 player shots each ask every enemy whether
// they hit it; and the player's outline is tested against every enemy and every enemy shot, all
// through the stage's list operations. Microseconds per frame on one core; the goal is 500.
// Every scene first plays 640 frames (10 s): the enemy shots live up to about 6 s, so only then
// does their number (and the work of the frame) stop growing with the frames already played.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <vector>

#include "engine/base/FastMath.h"
#include "engine/model/ModelInstance.h"
#include "platform/crt/CRand.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/Visual.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/Bullet.h"

namespace {

constexpr int PlayerShots = 500;
constexpr double FrameTime = 1.0 / 64.0;
constexpr int WarmUpFrames = 640;

// Five tags (the enemy and a square around it) placed at every drawing, as a model's would be.
class BenchVisual : public Visual {
public:
    ModelTagFrame tags[5] = {};
    bool Update(double, const InputState*, Enemy*) override { return true; }
    bool Draw(float x, float, float z, float, float, float, float, Enemy* owner) override {
        const float corners[5][2] = {{0, 0}, {-12, -12}, {12, -12}, {12, 12}, {-12, 12}};
        for (int i = 0; i < 5; ++i) {
            tags[i].origin = D3DXVECTOR3(x + corners[i][0], 0.0f, z + corners[i][1]);
            tags[i].axisZ = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
        }
        owner->collider->OnMessage(GameMessage::RebuildShape, 0, this);
        owner->OnMessage(GameMessage::SetActive, 1, nullptr);
        return true;
    }
    const ModelTagFrame* GetTag(std::int32_t index) override {
        return index >= 0 && index < 5 ? &tags[index] : nullptr;
    }
};

class Player : public GameObject {
public:
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Player; }
    std::int32_t GetListIndex() override { return ObjectList::PlayerSide; }
    std::int32_t OnMessage(std::int32_t message, std::int32_t, void* data) override {
        if (message == GameMessage::GetPosition2D) {
            static_cast<float*>(data)[0] = 0.0f;
            static_cast<float*>(data)[1] = -300.0f;
        }
        return 0;
    }
};

// Enemies whose movers stay in the field, a mix of every moving kind that does and of every
// controller; a third have polygon outlines, the rest circles; each carries one weapon.
Enemy* MakeEnemy(int i, GameObject* player) {
    const float x = RandomSigned() * 500.0f;
    const float z = RandomSigned() * 450.0f;
    Mover* mover = nullptr;
    Controller* controller = nullptr;
    switch (i % 4) {
    case 0:
        mover = new WanderMover(x, z, -1, 200.0f, 150.0f, 0.0f, 0.0f);
        controller = new HeadingController(x, z, 0.0f, 0.5f);
        break;
    case 1:
        mover = new SineMover(x, z, 0.0f, 80.0f, 2.0f, 0.0f);
        controller = new AimController(player, 0.3f, 0.0f);
        break;
    case 2:
        mover = new JitterMover(x, z, 0.0f, 0.0f, 20.0f, 20.0f, 1.0f);
        controller = new RotatorController(0, 0, 0, 1.0f, 0.0f, 0.5f);
        break;
    default:
        mover = new FixedMover(x, 0.0f, z);
        controller = new SwayController(30.0f);
        break;
    }
    Collider* collider = i % 3 == 0 ? static_cast<Collider*>(new PolygonCollider(1, 4)) : new CircleCollider(15.0f);
    auto* enemy = new Enemy(mover, new BenchVisual, controller, collider, 1000000, ObjectList::Enemies, 1);
    const std::uint8_t aim = static_cast<std::uint8_t>(i % 3);
    const float step = 2.0f * std::numbers::pi_v<float> / 5.0f;
    enemy->SetWeapon(0, 0, 10, 3.0f, 150.0f, aim, 0.0f, step, 5, 3, RandomSigned() * 3.0f);
    return enemy;
}

struct Scene {
    std::unique_ptr<Stage> stage;
    Player* player = nullptr;
    Polygon outline{9};
    long hits = 0;

    explicit Scene(int enemies, bool hitGrid = true) {
        FillRandomTables(2024);
        crt::srand(1);
        stage = std::make_unique<Stage>(0, 0);
        stage->hitGridEnabled = hitGrid;
        stage->collisionHandler = [this](GameObject*, GameObject*) {
            ++hits;
        };  // no damage: the load stays
        player = new Player;
        stage->player = player;
        stage->AddObject(player);
        for (int i = 0; i < enemies; ++i) stage->AddObject(MakeEnemy(i, player));
        stage->DrawList(ObjectList::Enemies);
        const float corners[8][2] = {{0, 30},    {20, 10},   {30, -20}, {10, -30},
                                     {-10, -30}, {-30, -20}, {-20, 10}, {0, 30}};
        for (int i = 0; i < 8; ++i) outline.SetPoint(i, corners[i][0], corners[i][1] - 300.0f);
        outline.SetPoint(8, corners[0][0], corners[0][1] - 300.0f);
        TopUpShots();
    }

    void TopUpShots() {
        int count = 0;
        for (GameObject* o = stage->lists[ObjectList::PlayerShots]; o; o = o->next) ++count;
        for (; count < PlayerShots; ++count) {
            const float x = RandomSigned() * 440.0f;
            const float z = RandomSigned() * 440.0f;
            stage->AddObject(new Bullet(1, x, z, 0.0f, 1.0f, 900.0f, 1));
        }
    }

    // withShots false leaves the player's shots out: the enemies' own work and the player's outline.
    void Frame(bool withShots = true) {
        stage->UpdateList(FrameTime, nullptr, ObjectList::Enemies);
        if (withShots) stage->UpdateList(FrameTime, nullptr, ObjectList::PlayerShots);
        stage->TestPolygonList(ObjectList::Enemies, &outline, player);
        stage->TestPolygonList(ObjectList::EnemyShots, &outline, player);
        stage->UpdateList(FrameTime, nullptr, ObjectList::EnemyShots);
        stage->DrawList(ObjectList::Enemies);  // the visuals' tags and outlines for the next frame
    }
};

void BM_ObjectFrame(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    Scene scene(enemies);
    for (int i = 0; i < WarmUpFrames; ++i) {  // let the weapons reach their steady stream of shots
        scene.Frame();
        scene.TopUpShots();
    }
    for (auto _ : state) {
        scene.Frame();
        state.PauseTiming();
        scene.TopUpShots();  // shots that hit or left are replaced outside the measured frame
        state.ResumeTiming();
    }
    int enemyShots = 0;
    for (GameObject* o = scene.stage->lists[ObjectList::EnemyShots]; o; o = o->next) ++enemyShots;
    state.counters["enemies"] = enemies;
    state.counters["enemy_shots"] = enemyShots;
    state.counters["goal_us"] = 500;
    state.SetLabel(enemies == 2000 ? "goal: under 500 us per frame at 2000 enemies" : "growth");
}
// The same frame without the 500 player shots: what the enemies' own updates cost.
void BM_ObjectFrameWithoutShots(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    Scene scene(enemies);
    for (int i = 0; i < WarmUpFrames; ++i) scene.Frame(false);
    for (auto _ : state) scene.Frame(false);
    state.counters["enemies"] = enemies;
    state.counters["goal_us"] = 500;
}
// The player's shots' pass of the frame alone (the rest of the frame runs untimed): what the 500
// point tests over the enemy list cost, hit grid included.
void BM_PlayerShotsPass(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    Scene scene(enemies);
    for (int i = 0; i < WarmUpFrames; ++i) {
        scene.Frame();
        scene.TopUpShots();
    }
    for (auto _ : state) {
        state.PauseTiming();
        scene.stage->UpdateList(FrameTime, nullptr, ObjectList::Enemies);
        state.ResumeTiming();
        scene.stage->UpdateList(FrameTime, nullptr, ObjectList::PlayerShots);
        state.PauseTiming();
        scene.stage->TestPolygonList(ObjectList::Enemies, &scene.outline, scene.player);
        scene.stage->TestPolygonList(ObjectList::EnemyShots, &scene.outline, scene.player);
        scene.stage->UpdateList(FrameTime, nullptr, ObjectList::EnemyShots);
        scene.stage->DrawList(ObjectList::Enemies);
        scene.TopUpShots();
        state.ResumeTiming();
    }
    state.counters["enemies"] = enemies;
    state.SetLabel("no goal of its own: the shots' share of the frame");
}
BENCHMARK(BM_PlayerShotsPass)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ObjectFrameWithoutShots)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The frame with every list test walking the whole list (hit grid off), for comparison.
void BM_ObjectFrameListWalk(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), false);
    for (int i = 0; i < WarmUpFrames; ++i) {
        scene.Frame();
        scene.TopUpShots();
    }
    for (auto _ : state) {
        scene.Frame();
        state.PauseTiming();
        scene.TopUpShots();
        state.ResumeTiming();
    }
    state.counters["enemies"] = static_cast<double>(state.range(0));
    state.counters["goal_us"] = 500;
    state.SetLabel("reference without the hit grid");
}
BENCHMARK(BM_ObjectFrameListWalk)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ObjectFrame)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
