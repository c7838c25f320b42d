// Per-frame cost of the particle work on the recording device: 5,000 live particles advanced,
// spawned, affected, moved and written by one renderer or the other; and a tweened model of 2,000
// vertices drawn 100 times.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "engine/model/ParticleVertexBuffer.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"
#include "tests/bench/BenchGoal.h"
#include "tests/unit/model/HeadlessScene.h"

namespace {

// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Scene {
    HWND window = nullptr;
    std::unique_ptr<ParticleSystem> pool;
    std::vector<std::unique_ptr<Model>> models;
    std::vector<std::unique_ptr<ModelInstance>> instances;

    Scene() {
        D3D9TestConfig config;
        D3D9DefaultTestConfig(&config);
        window = modeltest::OpenHeadlessWindow("particle bench", "bench", 640, 480);
        D3D9UseRecordingBackend(&config);
        CreateDirect3D();
        CreateRenderDevice(window, 0, 0, 640, 480, 0, 24, 2);
        GetDevice()->BeginScene();
        LoadDefaultConfig();
        FillRandomTables(77);
        pool = std::make_unique<ParticleSystem>(ParticleSystem::PoolSize, false);
    }
    ~Scene() {
        instances.clear();  // before the models and the pool they use
        models.clear();
        pool.reset();
        ParticleVertexBuffer::DestroyInstance();
        DestroyDynamicVertexBuffer();
        GetDevice()->EndScene();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("particle bench", nullptr);
    }

    // A model of `vertices` vertices in two frames, one "IDLE" animation morphing between them,
    // and `emitters` emitters with an attractor, a force and a drag each.
    Model* Build(std::uint32_t vertices, unsigned emitters, float rate, float life) {
        ModelFileData d;
        d.header.vertexCount = vertices;
        d.header.triangleCount = static_cast<std::uint16_t>(vertices / 3);
        d.header.frameCount = 2;
        d.header.tagCount = 1;
        for (int f = 0; f < 2; ++f) {
            ModelFileFrame frame;
            for (std::uint32_t v = 0; v < vertices; ++v) {
                const float p[6] = {float(v % 50), float(f * 5), float(v / 50), 0, 1, 0};
                frame.vertices.insert(frame.vertices.end(), p, p + 6);
            }
            frame.tags.push_back(ModelTag{{0, 0, 10}, {0, 0, 0, 1}});
            d.frames.push_back(frame);
        }
        for (std::uint32_t i = 0; i < 3u * d.header.triangleCount; ++i)
            d.indices.push_back(static_cast<std::uint16_t>(i));
        d.texCoords.assign(2u * vertices, 0.5f);
        ModelFileAnimation idle;
        idle.name = "IDLE";
        idle.keyframes = {ModelKeyframe{0, {}, 0.5f, {}}, ModelKeyframe{1, {}, 0.5f, {}}};
        d.animations = {idle};
        d.header.animationCount = 1;
        for (unsigned e = 0; e < emitters; ++e) {
            ModelFileEmitter em;
            em.enabled = 1;
            em.rate = rate;
            em.lifeBase = life;
            em.lifeRange = 0.1f;
            em.originTag = 1;
            em.positionRange[0] = em.positionRange[2] = 5.0f;
            em.velocityBase[1] = 20.0f;
            em.velocityRange[0] = em.velocityRange[2] = 10.0f;
            for (int c = 0; c < 4; ++c) em.colour0Base[c] = 1.0f;
            em.size0Base = 3.0f;
            em.size1Base = 1.0f;
            em.blendMode = static_cast<std::uint8_t>(e % 3);
            ModelFileAffector attract, force, drag;
            attract.type = AffectorAttractor;
            attract.strength[0] = attract.strength[2] = 5.0f;
            force.type = AffectorForce;
            drag.type = AffectorDrag;
            drag.factor = -0.5f;
            em.affectors = {attract, force, drag};
            d.emitters.push_back(em);
        }
        d.header.emitterCount = static_cast<std::uint8_t>(emitters);
        auto model = std::make_unique<Model>(pool.get());
        model->LoadFromData(d);
        models.push_back(std::move(model));
        return models.back().get();
    }
    ModelInstance* Play(Model* model) {
        auto instance = std::make_unique<ModelInstance>();
        model->BindInstance(instance.get());
        instance->instanceFlags = InstanceEmit | InstanceDrawParticles;
        instance->SetAnimation(0);
        pool->RegisterInstance(instance.get());
        instances.push_back(std::move(instance));
        return instances.back().get();
    }
};

// One frame of 5,000 live particles with one renderer (range(0): 0 point sprites, 1 camera-facing
// quads): the instances advanced and drawn (spawning, affectors and particle moves), the
// free-standing particles moved, then every particle written by the renderer. Goal: at most 0.25 ms
// of processor time per frame.
void BM_FiveThousandParticlesPerFrame(benchmark::State& state) {
    const bool quads = state.range(0) == 1;
    Scene scene;
    // Ten instances of a model with two emitters of 250 particles per second living 1 s each:
    // about 5,000 particles alive once the pool is full (it caps the rest).
    Model* model = scene.Build(3, 2, 260.0f, 1.0f);
    for (int k = 0; k < 10; ++k) scene.Play(model);
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 1000, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    const float dt = 1.0f / 60.0f;
    auto frame = [&] {
        int k = 0;
        for (auto& i : scene.instances) {
            i->Advance(dt);
            i->Render(float(k) * 30.0f - 150.0f, 0.0f, 0.0f, 0.1f * float(k));
            ++k;
        }
        scene.pool->Update(dt);
        if (quads) {
            scene.pool->RenderQuads(&view);
        } else {
            scene.pool->RenderPointSprites();
        }
        D3D9ClearRecording(GetDevice());
    };
    for (int warm = 0; warm < 120; ++warm) frame();
    std::uint32_t live = 0;
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        frame();
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    for (auto& i : scene.instances) live += i->CountLiveParticles();
    state.counters["live"] = live;
    const double microseconds = 1e6 * cpu / static_cast<double>(state.iterations());
    bench::ReportGoal(state, quads ? "us CPU per frame, quads" : "us CPU per frame, point sprites", microseconds,
                      bench::Bound::AtMost, 250.0);
}
BENCHMARK(BM_FiveThousandParticlesPerFrame)->ArgName("quads")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TweenedModelDrawn100Times(benchmark::State& state) {
    Scene scene;
    ModelInstance* instance = scene.Play(scene.Build(2000, 0, 0.0f, 1.0f));
    instance->Advance(0.2f);  // mid-transition: every draw morphs
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) instance->Render(float(k), 0.0f, 0.0f, 0.01f * float(k));
        D3D9ClearRecording(GetDevice());
    }
    bench::ReportNoGoal(state, "tweened drawing reference");
}
BENCHMARK(BM_TweenedModelDrawn100Times)->Unit(benchmark::kMicrosecond);

}  // namespace
