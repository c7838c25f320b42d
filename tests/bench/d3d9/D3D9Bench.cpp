// Draw submission through the device: states, textures and small dynamic draws per millisecond,
// on the recording device and on OpenGL (which needs a display: make bench runs it under Xvfb and
// fails when it cannot run). The OpenGL figures count the processor time of every thread of the
// process (Mesa rasterises on threads of its own) beside the wall time.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GlBackend.h"
#include "tests/bench/BenchGoal.h"

namespace {

// Times whole Direct3D 9 frames, from clear to present, under three loads: pre-transformed quads
// streamed through a dynamic buffer, static meshes drawn with changing matrices, and
// screen-filling blended quads. A benchmark body obtains its device from MakeDevice, creates its
// resources before the timed loop, runs one frame per iteration, then unbinds and releases what it
// made before passing both interfaces to ReleaseDevice. The OpenGL path keeps its window in
// g_window, which the query callback reads and ReleaseDevice destroys, so one device must be
// released before the next is made. The per-millisecond counters come from a separate clock read
// around the loop.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Set while an OpenGL device is in use and null for a recording one; ReleaseDevice relies on that
// to decide whether there is a window to tear down.
SDL_Window* g_window = nullptr;
// A made-up handle, not a real window: BenchWindow translates it to g_window and answers null for
// any other handle.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xB3));
SDL_Window* BenchWindow(HWND h) { return h == kWindow ? g_window : nullptr; }
// This answer and the next are fixed and ignore the handle, so the hidden window's real state does
// not affect the run.
bool Focused(HWND) { return true; }
bool NotMinimized(HWND) { return false; }

// On success the caller owns one reference to each interface and returns both through
// ReleaseDevice. On failure the result is null and *d3dOut is left untouched, so callers must test
// the device before using either.
IDirect3DDevice9* MakeDevice(IDirect3D9** d3dOut, bool recording, UINT width = 640, UINT height = 480) {
    IDirect3D9* d3d = nullptr;
    if (recording) {
        D3D9TestConfig config;
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = false;
        d3d = Direct3DCreate9Recording(config);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        g_window = SDL_CreateWindow("bench", 0, 0, static_cast<int>(width), static_cast<int>(height),
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!g_window) return nullptr;
        // Static because its address is handed over and must stay valid after this function
        // returns, until ReleaseDevice replaces it with null. It is installed before the device is
        // created, since that call names kWindow.
        static const d3d9impl::WindowQueries queries{&BenchWindow, &Focused, &NotMinimized};
        d3d9impl::SetWindowQueries(&queries);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    if (!d3d) return nullptr;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = kWindow;
    p.Windowed = TRUE;
    // Present must not wait for the display's refresh, or the figures would show the refresh rate
    // instead of the cost of the calls.
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
        d3d->Release();
        return nullptr;
    }
    *d3dOut = d3d;
    return device;
}

// The device goes before the interface that created it, and the window last, because the OpenGL
// device draws into it. Clearing g_window keeps a later recording run from destroying the same
// window twice.
void ReleaseDevice(IDirect3D9* d3d, IDirect3DDevice9* device) {
    device->Release();
    d3d->Release();
    if (g_window) {
        d3d9impl::SetWindowQueries(nullptr);
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
}

// Each iteration is one frame of 500 quads written ring-wise into a dynamic buffer, alternating
// between two textures and two blend modes every 10 quads.
void Submit(benchmark::State& state, bool recording) {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = MakeDevice(&d3d, recording);
    if (!device) {
        state.SkipWithError("no device on this machine");
        return;
    }
    constexpr UINT kQuads = 500;
    IDirect3DVertexBuffer9* vb = nullptr;
    // Room for exactly one frame: 500 quads of 4 vertices at 28 bytes each, 56,000 bytes. The
    // offsets in the loop therefore never pass the end, and each frame starts again at zero.
    device->CreateVertexBuffer(sizeof(Vertex) * 4 * kQuads, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                               &vb, nullptr);
    IDirect3DTexture9* textures[2] = {};
    for (auto& t : textures) device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
    // These flags describe Vertex field by field: position with rhw, colour, one texture
    // coordinate pair. Changing the struct's order or size means changing them too. The positions
    // are already in pixels, so no transforms are set.
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    std::int64_t quads = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (UINT i = 0; i < kQuads; ++i) {
            // The group number's lowest bit picks both states: quads 0 to 9 use texture 0 with
            // INVSRCALPHA, 10 to 19 texture 1 with ONE. That makes 50 switches a frame, and as the
            // last group is odd, the next frame's first group is a real change too.
            if (i % 10 == 0) {
                device->SetTexture(0, textures[(i / 10) & 1]);
                device->SetRenderState(D3DRS_DESTBLEND, ((i / 10) & 1) ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            }
            Vertex* v = nullptr;
            // The first lock of a frame discards the old contents, so the driver need not wait for
            // draws still reading them. The later locks promise not to touch vertices already
            // submitted, which holds because each quad has its own range.
            vb->Lock(i * 4 * sizeof(Vertex), 4 * sizeof(Vertex), reinterpret_cast<void**>(&v),
                     i == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
            // Scatters the quads while keeping them inside the 640 x 480 target: x is at most 599
            // and y at most 439, so the far edges reach 615 and 455. Quad 17, for example, lands
            // at (29, 187).
            const float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 11) % 440);
            v[0] = {x, y, 0, 1, 0xFFFFFFFF, 0, 0};
            v[1] = {x + 16, y, 0, 1, 0xFFFFFFFF, 1, 0};
            v[2] = {x, y + 16, 0, 1, 0xFFFFFFFF, 0, 1};
            v[3] = {x + 16, y + 16, 0, 1, 0xFFFFFFFF, 1, 1};
            vb->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, i * 4, 2);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Done inside the timed loop, so the cost of clearing the recording is part of the
        // recording figure.
        if (recording) D3D9ClearRecording(device);
        quads += kQuads;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["quads_per_ms"] = ms > 0 ? static_cast<double>(quads) / ms : 0.0;
    bench::ReportNoGoal(state, "submission reference");
    // The device holds references to whatever is bound, so the bindings are dropped first and the
    // releases below give up the last use of each resource.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    for (auto* t : textures) t->Release();
    vb->Release();
    ReleaseDevice(d3d, device);
}

// Matches D3DFVF_XYZ | D3DFVF_NORMAL, a position followed by a normal, and its size is the
// stream's stride.
struct LitVertex {
    float x, y, z, nx, ny, nz;
};

// Each iteration is one frame of 500 small lit meshes under four lights, each mesh with its own
// world matrix; the view is set once per frame.
void SubmitLit(benchmark::State& state, bool recording) {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = MakeDevice(&d3d, recording);
    if (!device) {
        state.SkipWithError("no device on this machine");
        return;
    }
    constexpr UINT kMeshes = 500;
    // Strip order, clockwise as seen from the viewer, so the default culling keeps both triangles.
    // The normals point towards negative z, where the lights are placed.
    const LitVertex quad[] = {{-1, -1, 0, 0, 0, -1}, {-1, 1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}};
    IDirect3DVertexBuffer9* vb = nullptr;
    device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr);
    void* dst = nullptr;
    vb->Lock(0, sizeof quad, &dst, 0);
    std::memcpy(dst, quad, sizeof quad);
    vb->Unlock();
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    const D3DLIGHTTYPE types[] = {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL};
    // One light of each type plus a second directional one, each tilted further than the last:
    // light 2, the spot, sits at (0.4, 0, -1) and points along (0, 0.6, 1). The shared fields are
    // filled in for all four, though a directional light has no use for position, range or cone.
    for (DWORD i = 0; i < 4; ++i) {
        D3DLIGHT9 light{};
        light.Type = types[i];
        light.Diffuse = {0.3f, 0.3f, 0.3f, 0};
        light.Position = {0.2f * static_cast<float>(i), 0, -1};
        light.Direction = {0, 0.3f * static_cast<float>(i), 1};
        light.Range = 10;
        // Constant attenuation, with the other two factors left at zero: the point and spot lights
        // do not fade with distance inside their range, and the attenuation divisor is never zero.
        light.Attenuation0 = 1;
        light.Theta = 0.5f;
        light.Phi = 1.0f;
        light.Falloff = 1;
        device->SetLight(i, &light);
        device->LightEnable(i, TRUE);
    }
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->SetStreamSource(0, vb, 0, sizeof(LitVertex));
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    // With an identity projection, the world and view results are clip coordinates directly, so
    // the placements below must stay within -1 to 1, and depth within 0 to 1.
    device->SetTransform(D3DTS_PROJECTION, &identity);
    std::int64_t meshes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        D3DMATRIX view = identity;
        // The count grows by 500 a frame and 500 mod 7 is 3, so the remainders run 0, 3, 6, 2, 5,
        // 1, 4 and repeat. Consecutive frames thus have different views, and the view can't be
        // skipped as unchanged.
        view._41 = 0.001f * static_cast<float>(meshes % 7);
        device->SetTransform(D3DTS_VIEW, &view);
        for (UINT i = 0; i < kMeshes; ++i) {
            D3DMATRIX world{};
            world._11 = world._22 = world._33 = 0.01f;
            world._44 = 1;
            // Direct3D uses row vectors, so the translation is in the fourth row. The offsets run
            // from -0.95 to 0.94, which leaves room for the mesh's half-width of 0.01 and the
            // small view shift. Mesh 1 goes to (-0.58, -0.84).
            world._41 = static_cast<float>((i * 37) % 190) / 100.0f - 0.95f;
            world._42 = static_cast<float>((i * 11) % 190) / 100.0f - 0.95f;
            world._43 = 0.5f;
            device->SetTransform(D3DTS_WORLD, &world);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        if (recording) D3D9ClearRecording(device);
        meshes += kMeshes;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["meshes_per_ms"] = ms > 0 ? static_cast<double>(meshes) / ms : 0.0;
    bench::ReportNoGoal(state, "submission reference");
    device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    ReleaseDevice(d3d, device);
}

void BM_DeviceSubmission_Recording(benchmark::State& state) { Submit(state, true); }
void BM_DeviceSubmission_OpenGL(benchmark::State& state) { Submit(state, false); }

BENCHMARK(BM_DeviceSubmission_Recording)->Unit(benchmark::kMillisecond);
// Process time adds up all threads and can exceed the elapsed time, so UseRealTime makes the wall
// time decide how many iterations are run.
BENCHMARK(BM_DeviceSubmission_OpenGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LitMeshesWithWorldMatrices_OpenGL(benchmark::State& state) { SubmitLit(state, false); }
BENCHMARK(BM_LitMeshesWithWorldMatrices_OpenGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Each iteration is one 1024 x 768 frame: cleared, `layers` screen-filling quads blended over it
// with a filtered 256 x 256 texture (the cost of layered backgrounds), then presented. With no
// layers it is the cost of clearing and presenting a frame.
void FullScreenLayers(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = MakeDevice(&d3d, false, 1024, 768);
    if (!device) {
        state.SkipWithError("no device on this machine");
        return;
    }
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 256; ++y) {
        // Pitch is the distance between rows in bytes and may be more than 256 pixels' worth, so
        // the row is found by byte offset before the cast.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        // Alpha is about one half, so every layer has to be mixed with what lies beneath it. The
        // colour varies per texel: x = 3, y = 5 gives 0x80030506.
        for (int x = 0; x < 256; ++x) row[x] = 0x80000000u | static_cast<DWORD>(x << 16 | y << 8 | (x ^ y));
    }
    texture->UnlockRect(0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    int frame = 0;
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < layers; ++i) {
            // Each layer scrolls at its own speed, as backgrounds do.
            const float shift = static_cast<float>((frame * (i + 1)) % 256) / 256.0f;
            // 1024 / 256 is 4 and 768 / 256 is 3, so the texture repeats at one texel per pixel
            // under the default wrap addressing. The shift is added to both sides, which moves the
            // image without stretching it: in frame 100 the third layer is shifted by 300 mod 256
            // = 44 texels, or 0.171875.
            const Vertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFF, shift, 0},
                                    {1024, 0, 0, 1, 0xFFFFFFFF, shift + 4, 0},
                                    {0, 768, 0, 1, 0xFFFFFFFF, shift, 3},
                                    {1024, 768, 0, 1, 0xFFFFFFFF, shift + 4, 3}};
            // The vertices are read straight from the local array, so this benchmark needs no
            // vertex buffer and has no stream to unbind at the end.
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        ++frame;
    }
    bench::ReportNoGoal(state, "frame cost reference");
    device->SetTexture(0, nullptr);
    texture->Release();
    ReleaseDevice(d3d, device);
}
// The run without layers is the baseline: subtract its time from the four-layer run and divide by
// four to estimate the cost of one layer.
BENCHMARK(FullScreenLayers)
    ->Name("BM_FullScreenLayers1024x768_OpenGL")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
