// 2D submission: screen quads per millisecond through the shared quad buffer and DrawScreenQuad,
// on the recording device (no display) and on the OpenGL device (needs an X display: make bench
// runs it under Xvfb). The OpenGL figure counts the processor time of every thread of the process
// beside the wall time. The device is made with an immediate presentation interval: the figure
// is the submission's cost, not the display's rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/bench/BenchGoal.h"

namespace {

constexpr int QuadsPerFrame = 1000;

// Brings the window and device up on the chosen back end; false when that is impossible here.
bool StartDevice(bool recording) {
    static D3D9TestConfig config;
    if (recording) {
        Win32UseHeadlessWindows(true);
        D3D9DefaultTestConfig(&config);
        D3D9UseRecordingBackend(&config);
    } else {
        if (std::getenv("DISPLAY") == nullptr) return false;
        Win32UseHeadlessWindows(false);
        D3D9UseRecordingBackend(nullptr);
    }
    if (!CreateDirect3D()) return false;
    if (!CreateEngineWindow("render2d bench", 1024, 768, 1, nullptr)) return false;
    if (!CreateRenderDevice(g_EngineWindow, 0, 0, 1024, 768, 0, 24, 2)) return false;
    if (recording) return true;
    // The engine presents once per refresh; this measures submission, so the device is reset to
    // the engine's windowed parameters with an immediate interval.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 1024;
    p.BackBufferHeight = 768;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = g_EngineWindow;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(GetDevice()->Reset(&p))) return false;
    SetDefaultRenderStates();
    return true;
}

void StopDevice() {
    DestroyQuadVertexBuffer();
    ReleaseRenderDevice();
    DestroyEngineWindow();
    UnregisterClassA("VRK Engine WND Class", GetModuleHandleA(nullptr));
    D3D9UseRecordingBackend(nullptr);
}

void PrepareScreenDrawing() {
    IDirect3DDevice9* device = GetDevice();
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    QuadVertexBuffer::Instance()->Bind();
}

// Each iteration is one frame of QuadsPerFrame quads, presented.
void SubmitQuads(benchmark::State& state, bool recording) {
    if (!StartDevice(recording)) {
        state.SkipWithError("no device on this machine");
        StopDevice();
        return;
    }
    IDirect3DDevice9* device = GetDevice();
    PrepareScreenDrawing();
    std::int64_t quads = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device->BeginScene();
        for (int i = 0; i < QuadsPerFrame; ++i) {
            const float x = static_cast<float>((i * 37) % 1000);
            const float y = static_cast<float>((i * 11) % 740);
            DrawScreenQuad(x, y, x + 16.0f, y + 16.0f, 0xFF808080u | static_cast<DWORD>(i), 0, 0, 1, 1);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        if (recording) D3D9ClearRecording(device);
        quads += QuadsPerFrame;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["quads_per_ms"] = ms > 0.0 ? static_cast<double>(quads) / ms : 0.0;
    bench::ReportNoGoal(state, "submission reference");
    StopDevice();
}

void BM_DrawScreenQuad_Recording(benchmark::State& state) { SubmitQuads(state, true); }
void BM_DrawScreenQuad_OpenGL(benchmark::State& state) { SubmitQuads(state, false); }

// The ring-wise lock alone: 4 vertices per lock, discarding once per 500 locks.
void BM_QuadVertexBufferLock_Recording(benchmark::State& state) {
    if (!StartDevice(true)) {
        state.SkipWithError("no recording device");
        return;
    }
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ScreenVertex* v = nullptr;
        const UINT first = quads->Lock(4, &v);
        v[0].x = static_cast<float>(first);
        benchmark::DoNotOptimize(v);
        quads->Unlock();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["locks_per_ms"] = ms > 0.0 ? static_cast<double>(state.iterations()) / ms : 0.0;
    bench::ReportNoGoal(state, "lock reference");
    StopDevice();
}

BENCHMARK(BM_DrawScreenQuad_Recording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawScreenQuad_OpenGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_QuadVertexBufferLock_Recording);

}  // namespace
