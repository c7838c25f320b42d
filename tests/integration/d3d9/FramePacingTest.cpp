// Presentation on the OpenGL device under Xvfb, where the swap does not wait for a refresh: with
// an interval of one, N frames take about N refresh periods; an immediate interval does not wait.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "GlTestWindow.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

using gltest::kWindow;

class FramePacing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(gltest::OpenTestWindow("pacing test", 160, 120, SDL_WINDOW_OPENGL));
    }
    static void TearDownTestSuite() { gltest::CloseTestWindow(); }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
    }

    void CreateDevice(UINT interval) {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 160;
        p.BackBufferHeight = 120;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = kWindow;
        p.Windowed = TRUE;
        p.PresentationInterval = interval;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
    }

    // Seconds taken by `frames` cleared and presented frames, after a few to settle.
    double SecondsFor(int frames) {
        for (int i = 0; i < 5; ++i) PresentOne(i);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) PresentOne(i);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void PresentOne(int i) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | static_cast<D3DCOLOR>(i * 0x010203), 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(FramePacing, IntervalOneShowsOneFramePerRefresh) {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(D3DPRESENT_INTERVAL_ONE));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    const double hz = mode.RefreshRate ? mode.RefreshRate : 60.0;
    const double seconds = SecondsFor(120);
    // 120 frames are 120 periods (2 s at 60 Hz); loose bounds for a loaded machine.
    EXPECT_GT(seconds, 120.0 / hz * 0.9);
    EXPECT_LT(seconds, 120.0 / hz * 1.3);
}

TEST_F(FramePacing, ImmediateIntervalDoesNotWait) {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(D3DPRESENT_INTERVAL_IMMEDIATE));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    const double hz = mode.RefreshRate ? mode.RefreshRate : 60.0;
    // Small frames on software OpenGL take a millisecond or two: far below a period each.
    EXPECT_LT(SecondsFor(120), 120.0 / hz * 0.6);
}

}  // namespace
