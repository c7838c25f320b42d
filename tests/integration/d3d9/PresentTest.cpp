// Presentation on the OpenGL device under Xvfb with Mesa: the window shows the back buffer's pixels
// the right way up, read back from the X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "GlTestWindow.h"
#include "platform/d3d9/Direct3D9.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the declarations above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kW = 96;
constexpr int kH = 64;

using gltest::g_window;
using gltest::kWindow;

// A rectangle of the back buffer and the colour it is cleared to.
struct Patch {
    D3DRECT rect;
    D3DCOLOR colour;
};

class Presentation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Shown, so that the X server keeps what the window displays.
        ASSERT_NO_FATAL_FAILURE(gltest::OpenTestWindow("present test", kW, kH, SDL_WINDOW_OPENGL));
        // The X server keeps the pixels of a mapped window only: wait for the map.
        for (int i = 0; i < 100 && !(SDL_GetWindowFlags(g_window) & SDL_WINDOW_SHOWN); ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    }
    static void TearDownTestSuite() { gltest::CloseTestWindow(); }
    void SetUp() override {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kW;
        p.BackBufferHeight = kH;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = kWindow;
        p.Windowed = TRUE;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
    }

    // The back buffer's pixels as X8R8G8B8 words, top row first.
    std::vector<DWORD> BackBufferPixels() {
        std::vector<DWORD> pixels;
        IDirect3DSurface9* backBuffer = nullptr;
        IDirect3DSurface9* copy = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        device->CreateOffscreenPlainSurface(kW, kH, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        if (backBuffer && copy && device->GetRenderTargetData(backBuffer, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
            for (int y = 0; y < kH; ++y) {
                const auto* row =
                    reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                pixels.insert(pixels.end(), row, row + kW);
            }
            copy->UnlockRect();
        }
        if (copy) copy->Release();
        if (backBuffer) backBuffer->Release();
        return pixels;
    }

    // What the window shows, as X8R8G8B8 words, top row first; empty when the window is no X window.
    static std::vector<DWORD> WindowPixels() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(g_window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image) return {};
        // Each channel's bits, wherever the visual keeps them, to 8 bits.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            const int shift = std::countr_zero(mask);
            const unsigned long top = mask >> shift;
            return static_cast<DWORD>(((pixel & mask) >> shift) * 255 / top);
        };
        std::vector<DWORD> pixels;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                pixels.push_back(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                                 channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(Presentation, WindowShowsTheBackBufferUprightPixelForPixel) {
    // Unequal red, green and blue in each colour catch swapped channels; one-pixel patches at the
    // corners and beside the middle catch a flip or a shift by a row or column.
    const Patch patches[] = {
        {{0, 0, kW, kH}, 0xFF102030},           {{0, 0, kW / 2, kH / 2}, 0xFFC04010},
        {{kW / 2, kH / 2, kW, kH}, 0xFF1080E0}, {{0, 0, 1, 1}, 0xFFFF0000},
        {{kW - 1, 0, kW, 1}, 0xFF00FF00},       {{0, kH - 1, 1, kH}, 0xFF0000FF},
        {{kW - 1, kH - 1, kW, kH}, 0xFFFFFF80}, {{kW / 2 - 1, kH / 2, kW / 2, kH / 2 + 1}, 0xFF80FFFF},
    };
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        for (const Patch& patch : patches) {
            // The second frame swaps red and blue, so the window cannot keep showing the first.
            D3DCOLOR c = patch.colour;
            if (frame == 1) c = (c & 0xFF00FF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
            ASSERT_EQ(device->Clear(1, &patch.rect, D3DCLEAR_TARGET, c, 1.0f, 0), D3D_OK);
        }
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        std::vector<DWORD> expected = BackBufferPixels();
        ASSERT_EQ(expected.size(), static_cast<size_t>(kW) * kH);
        EXPECT_EQ(expected[0] & 0xFFFFFF, frame == 0 ? 0xFF0000u : 0x0000FFu);
        std::vector<DWORD> shown = WindowPixels();
        ASSERT_EQ(shown.size(), expected.size()) << "the window's pixels cannot be read";
        int wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            if ((shown[i] & 0xFFFFFF) == (expected[i] & 0xFFFFFF)) continue;
            if (++wrong <= 5)
                ADD_FAILURE() << "window pixel (" << i % kW << ", " << i / kW << ") is " << std::hex
                              << (shown[i] & 0xFFFFFF) << ", the back buffer's " << (expected[i] & 0xFFFFFF);
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
