// Throughput of the D3DX math the game leans on every frame: matrix products (model and tag
// frames) and unprojection (aiming). Reported as operations per microsecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/d3dx9/D3DX9Math.h"
#include "tests/bench/BenchGoal.h"

namespace {

// Operations per microsecond, shown as "ops_per_us" millions per second (the rate counter divides by
// seconds, so a million operations a second reads as 1/s: one per microsecond).
void ReportPerMicrosecond(benchmark::State& state, double operationsPerIteration) {
    state.counters["ops_per_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * operationsPerIteration * 1e-6, benchmark::Counter::kIsRate);
    bench::ReportNoGoal(state, "throughput reference");
}

// A camera looking straight down from 1000 units, and a 1024 x 768 viewport.
struct TopDownCamera {
    D3DXMATRIX view, projection;
    D3DVIEWPORT9 viewport{0, 0, 1024, 768, 0.0f, 1.0f};
    TopDownCamera() {
        const D3DXVECTOR3 eye(0, 1000, 0), at(0, 0, 0), up(0, 0, 1);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 500.0f, 1500.0f);
    }
};

std::vector<D3DXMATRIX> SomeMatrices(int count) {
    std::vector<D3DXMATRIX> matrices(count);
    for (int i = 0; i < count; ++i) {
        D3DXMATRIX rotation, translation;
        D3DXMatrixRotationYawPitchRoll(&rotation, 0.1f * i, 0.05f * i, -0.02f * i);
        D3DXMatrixTranslation(&translation, 1.0f * i, -2.0f * i, 0.5f * i);
        matrices[i] = rotation * translation;
    }
    return matrices;
}

void BM_MatrixMultiply(benchmark::State& state) {
    const std::vector<D3DXMATRIX> matrices = SomeMatrices(64);
    D3DXMATRIX out;
    std::size_t i = 0;
    for (auto _ : state) {
        D3DXMatrixMultiply(&out, &matrices[i & 63], &matrices[(i + 17) & 63]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
    ReportPerMicrosecond(state, 1.0);
}
BENCHMARK(BM_MatrixMultiply);

// The tag-frame pattern: rotation x translation x world, in place.
void BM_MatrixMultiplyChainInPlace(benchmark::State& state) {
    const std::vector<D3DXMATRIX> matrices = SomeMatrices(64);
    std::size_t i = 0;
    for (auto _ : state) {
        D3DXMATRIX m = matrices[i & 63];
        D3DXMatrixMultiply(&m, &m, &matrices[(i + 5) & 63]);
        D3DXMatrixMultiply(&m, &m, &matrices[(i + 9) & 63]);
        benchmark::DoNotOptimize(m);
        ++i;
    }
    ReportPerMicrosecond(state, 2.0);
}
BENCHMARK(BM_MatrixMultiplyChainInPlace);

void BM_Unproject(benchmark::State& state) {
    const TopDownCamera camera;
    D3DXVECTOR3 out;
    float x = 0;
    for (auto _ : state) {
        const D3DXVECTOR3 screen(x, 384.0f, 2.0f / 3.0f);
        D3DXVec3Unproject(&out, &screen, &camera.viewport, &camera.projection, &camera.view, nullptr);
        benchmark::DoNotOptimize(out);
        x = x < 1023.0f ? x + 1.0f : 0.0f;
    }
    ReportPerMicrosecond(state, 1.0);
}
BENCHMARK(BM_Unproject);

void BM_Project(benchmark::State& state) {
    const TopDownCamera camera;
    D3DXVECTOR3 out;
    float x = -400;
    for (auto _ : state) {
        const D3DXVECTOR3 point(x, 12.5f, 100.0f);
        D3DXVec3Project(&out, &point, &camera.viewport, &camera.projection, &camera.view, nullptr);
        benchmark::DoNotOptimize(out);
        x = x < 400.0f ? x + 1.0f : -400.0f;
    }
    ReportPerMicrosecond(state, 1.0);
}
BENCHMARK(BM_Project);

void BM_QuaternionSlerp(benchmark::State& state) {
    D3DXQUATERNION a, b, out;
    D3DXQuaternionRotationYawPitchRoll(&a, 0.2f, 0.4f, -0.1f);
    D3DXQuaternionRotationYawPitchRoll(&b, 1.7f, -0.3f, 0.6f);
    float t = 0;
    for (auto _ : state) {
        D3DXQuaternionSlerp(&out, &a, &b, t);
        benchmark::DoNotOptimize(out);
        t = t < 1.0f ? t + 0.001f : 0.0f;
    }
    ReportPerMicrosecond(state, 1.0);
}
BENCHMARK(BM_QuaternionSlerp);

}  // namespace
