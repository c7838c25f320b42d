// The OpenGL device under Xvfb with Mesa: pixels read back after drawing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "GlTestWindow.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

using gltest::g_focused;
using gltest::g_minimized;
using gltest::g_otherWindow;
using gltest::kOtherWindow;
using gltest::kWindow;

// The back buffer, the readback surface and the hidden window share this size, and many checked
// pixels are plain numbers worked out from it: clip x 0.5 lands on (0.5 + 1) x 32 = 48. Another
// size means recomputing those positions and the expected edges.
constexpr UINT kW = 64;
constexpr UINT kH = 64;

// Field order is dictated by kScreenFvf: 16 bytes of position with rhw, 4 of colour, 8 of texture
// coordinates, 28 in total. The position is already in pixels, so no matrix applies, z goes to the
// depth buffer as it stands, and an rhw of 1 keeps interpolation free of perspective.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Rgba {
    int r, g, b, a;
};

// Runs each test on a new device in a window shared by the whole suite, so render states do not
// carry over from one test to the next. A test body starts inside an open scene with a black
// target and depth 1. The usual path is to set states, draw, call ReadBack to copy the back buffer
// into `pixels`, then compare single pixels through ExpectColour. Tests that reset or replace the
// device end the scene and release the default-pool buffer first.
class GlDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(gltest::OpenTestWindow("d3d9 test", kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
    }
    static void TearDownTestSuite() { gltest::CloseTestWindow(); }

    // The focus and minimized flags are globals that tests change and may leave changed
    // (WindowedDeviceIsNeverLost ends with the window unfocused and minimized), so they are put
    // back before a device is created.
    void SetUp() override {
        g_focused = true;
        g_minimized = false;
        d3d = Direct3DCreate9(31);
        ASSERT_NE(d3d, nullptr);
        params = Params(TRUE);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        // GetRenderTargetData needs a system-memory surface of the same size and format as its
        // source. The windowed back buffer takes the desktop's format, which the adapter test
        // expects to be X8R8G8B8 as well.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(kW, kH, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr),
                  D3D_OK);
        // Room for 64 vertices, or 16 quads; the ring test fills the first 16 vertices before it
        // restarts. Being in the default pool, this buffer must be released before any Reset and
        // created again after it.
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(ScreenVertex) * 64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                             D3DPOOL_DEFAULT, &quads, nullptr),
                  D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
    }
    // The null checks cover a SetUp stopped half way by a failed assertion and tests that released
    // a member and nulled it. Children go before the device, because a Direct3D resource holds a
    // reference on its device: a final count other than 0 exposes a reference that a test forgot.
    void TearDown() override {
        if (readback) readback->Release();
        if (quads) quads->Release();
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
    }

    // An unknown back-buffer format means the desktop's and is allowed in a window only; full
    // screen has to name one. The copy swap effect requires a single back buffer. All callers get
    // a 24-bit depth buffer with 8 stencil bits unless they change the result, as the depth-format
    // test does.
    static D3DPRESENT_PARAMETERS Params(BOOL windowed) {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kW;
        p.BackBufferHeight = kH;
        p.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = windowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = kWindow;
        p.Windowed = windowed;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = windowed ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
        return p;
    }

    // A 16 x 16 render-target texture of `format`, cleared to `colour` with the back buffer restored as
    // the render target afterwards. Null when the device refuses it.
    IDirect3DTexture9* ClearedRenderTargetTexture(D3DFORMAT format, D3DCOLOR colour) {
        IDirect3DTexture9* texture = nullptr;
        if (device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr) !=
            D3D_OK)
            return nullptr;
        IDirect3DSurface9* target = nullptr;
        // GetSurfaceLevel and GetRenderTarget both add a reference, hence the two releases below.
        // The 16 x 16 target is smaller than the 64 x 64 depth buffer that stays bound, which
        // Direct3D requires for the pair to be usable.
        texture->GetSurfaceLevel(0, &target);
        IDirect3DSurface9* backBuffer = nullptr;
        device->GetRenderTarget(0, &backBuffer);
        const bool set = device->SetRenderTarget(0, target) == D3D_OK;
        if (set) device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        // Putting the back buffer back also returns the viewport to the full 64 x 64, since
        // setting target 0 resets it to the size of the new target. This runs even when binding
        // the texture failed, so callers find the same target on both outcomes.
        device->SetRenderTarget(0, backBuffer);
        target->Release();
        backBuffer->Release();
        // On failure the texture is released here, so a caller owns a reference exactly when the
        // result is not null.
        if (!set) {
            texture->Release();
            return nullptr;
        }
        return texture;
    }

    // Reads the back buffer into `pixels` (0xAARRGGBB words, top row first).
    void ReadBack() {
        IDirect3DSurface9* bb = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
        ASSERT_EQ(device->GetRenderTargetData(bb, readback), D3D_OK);
        bb->Release();
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(readback->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        pixels.resize(kW * kH);
        // Copied row by row because the surface's pitch may exceed the 256 bytes that 64 pixels
        // take. `pixels` keeps this picture until the next ReadBack, so a check made after further
        // drawing needs a new one.
        for (UINT y = 0; y < kH; ++y) std::memcpy(&pixels[y * kW], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, kW * 4);
        readback->UnlockRect();
    }
    // The index counts from the top-left pixel: (9, 4) is word 4 x 64 + 9 = 265. Both coordinates
    // must lie within 0 .. 63 and a ReadBack must have filled `pixels`, as nothing is checked
    // here.
    Rgba At(int x, int y) {
        DWORD p = pixels[static_cast<size_t>(y) * kW + x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
                static_cast<int>(p >> 24)};
    }
    // Alpha is left out of the comparison, because the back buffer's format has no alpha to keep.
    // The default tolerance of 2 absorbs the rounding of blending and of colour conversion.
    void ExpectColour(int x, int y, int r, int g, int b, int tolerance = 2) {
        Rgba c = At(x, y);
        EXPECT_NEAR(c.r, r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(c.g, g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(c.b, b, tolerance) << "blue at " << x << "," << y;
    }

    // A pre-transformed quad as a triangle strip through the dynamic buffer.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR c, float u0 = 0, float v0 = 0, float u1 = 1,
                        float v1 = 1) {
        ScreenVertex* v = nullptr;
        // Every quad is written at the start of the buffer. The discard hands out fresh memory, so
        // quads drawn earlier in the same scene keep their own vertices.
        ASSERT_EQ(quads->Lock(0, 4 * sizeof(ScreenVertex), reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
        // Top-left, top-right, bottom-left, bottom-right makes both triangles of the strip
        // clockwise on screen, which the default culling keeps. All quads have z = 0 and still
        // cover one another in drawing order, since the default depth comparison accepts an equal
        // depth.
        v[0] = {x0, y0, 0, 1, c, u0, v0};
        v[1] = {x1, y0, 0, 1, c, u1, v0};
        v[2] = {x0, y1, 0, 1, c, u0, v1};
        v[3] = {x1, y1, 0, 1, c, u1, v1};
        quads->Unlock();
        device->SetFVF(kScreenFvf);
        device->SetStreamSource(0, quads, 0, sizeof(ScreenVertex));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }

    // Builds a single-level texture from w x h colours given as 0xAARRGGBB, top row first, packing
    // each into the asked format. It lives in the managed pool, so it survives a device reset, and
    // the caller releases it.
    IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format, const std::vector<DWORD>& argb) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                DWORD c = argb[y * w + x];
                BYTE* p = static_cast<BYTE*>(lr.pBits) + y * lr.Pitch;
                DWORD a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                switch (format) {
                case D3DFMT_A8R8G8B8:
                case D3DFMT_X8R8G8B8:
                    reinterpret_cast<DWORD*>(p)[x] = c;
                    break;
                case D3DFMT_R5G6B5:
                    // Keeps the top 5, 6 and 5 bits: 0xFFFF8000 becomes 31, 32, 0 and packs to
                    // 0xFC00. Read back, green is 32 / 63 of 255, about 130 instead of 128.
                    reinterpret_cast<WORD*>(p)[x] = static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                    break;
                case D3DFMT_X1R5G5B5:
                case D3DFMT_A1R5G5B5:
                    // Green 0x80 keeps 16 of 31 and reads back as about 132. The top bit is
                    // alpha's highest bit; in the X1 format it carries no meaning, so a colour
                    // with alpha 0 writes 0 there and must still be sampled as opaque.
                    reinterpret_cast<WORD*>(p)[x] =
                        static_cast<WORD>(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    break;
                case D3DFMT_A4R4G4B4:
                    // The high nibble of each channel is stored and expands by 17: 0x88 keeps 8
                    // and comes back as 8 x 17 = 136 without loss.
                    reinterpret_cast<WORD*>(p)[x] =
                        static_cast<WORD>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
                    break;
                case D3DFMT_A2R10G10B10:
                    // Colour is scaled up to 10 bits instead of shifted, so that 255 becomes the
                    // full 1023; 0x33 becomes 51 x 1023 / 255 = 204, which reads back as 51. Alpha
                    // keeps its top two bits.
                    reinterpret_cast<DWORD*>(p)[x] =
                        ((a >> 6) << 30) | ((r * 1023 / 255) << 20) | ((g * 1023 / 255) << 10) | (b * 1023 / 255);
                    break;
                default:
                    break;
                }
            }
        t->UnlockRect(0);
        return t;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* readback = nullptr;
    IDirect3DVertexBuffer9* quads = nullptr;
    D3DPRESENT_PARAMETERS params{};
    std::vector<DWORD> pixels;
};

// Compares the first adapter with what SDL reports for the first display, then checks the
// capabilities that other tests here draw with: tweening, per-vertex point size, points larger
// than one pixel and linear filtering in StretchRect.
TEST_F(GlDevice, AdaptersComeFromTheDisplaysAndReportTheCapsTheEngineNeeds) {
    ASSERT_GE(d3d->GetAdapterCount(), 1u);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, static_cast<UINT>(desktop.w));
    EXPECT_EQ(mode.Height, static_cast<UINT>(desktop.h));
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    const UINT modes = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GE(modes, 1u);
    // The current desktop mode has to be among the enumerated ones, matched by width and height
    // only, since several entries may differ just in refresh rate.
    bool desktopListed = false;
    for (UINT i = 0; i < modes; ++i) {
        D3DDISPLAYMODE m{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m), D3D_OK);
        desktopListed |= m.Width == mode.Width && m.Height == mode.Height;
    }
    EXPECT_TRUE(desktopListed);
    D3DADAPTER_IDENTIFIER9 id{};
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_NE(caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING, 0u);
    EXPECT_NE(caps.FVFCaps & D3DFVFCAPS_PSIZE, 0u);
    EXPECT_GT(caps.MaxPointSize, 1.0f);
    const DWORD linear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // Comparing against the whole mask demands both the shrinking and the enlarging filter; a test
    // for non-zero would pass with one of them.
    EXPECT_EQ(caps.StretchRectFilterCaps & linear, linear);
}

// Direct3D 9 puts pixel centres on integer coordinates, so a quad from -0.5 to 9.5 covers pixels 0
// .. 9 with no centre on an edge. The second quad covers columns 61 .. 63 and rows 62 .. 63. The
// pixels just inside and just outside the edges are checked, so a shift of half a pixel in the
// OpenGL mapping would show.
TEST_F(GlDevice, QuadFromMinusHalfCoversExactlyItsPixels) {
    DrawScreenQuad(-0.5f, -0.5f, 9.5f, 4.5f, 0xFFFF0000);
    DrawScreenQuad(kW - 3.5f, kH - 2.5f, kW - 0.5f, kH - 0.5f, 0xFF00FF00);
    ReadBack();
    ExpectColour(0, 0, 255, 0, 0);
    ExpectColour(9, 4, 255, 0, 0);
    ExpectColour(10, 0, 0, 0, 0);
    ExpectColour(0, 5, 0, 0, 0);
    ExpectColour(kW - 3, kH - 2, 0, 255, 0);
    ExpectColour(kW - 1, kH - 1, 0, 255, 0);
    ExpectColour(kW - 4, kH - 1, 0, 0, 0);
    ExpectColour(kW - 1, kH - 3, 0, 0, 0);
}

TEST_F(GlDevice, RingFilledDynamicBufferKeepsEveryDrawsVertices) {
    // Quads appended with NOOVERWRITE behind the ones already drawn, then a restart with DISCARD.
    const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, quads, 0, sizeof(ScreenVertex));
    for (UINT i = 0; i < 5; ++i) {
        // Quads 0 to 3 take vertices 0 .. 15 one after another; the fifth returns to vertex 0,
        // where the first quad's data lay.
        const bool restart = i == 4;
        const UINT first = restart ? 0 : i * 4;
        ScreenVertex* v = nullptr;
        // The no-overwrite flag promises that vertices of earlier draws are left alone, so the
        // device need not wait for them. The last lock reuses their range and therefore has to
        // discard, or the first quad could be drawn from the fifth one's vertices.
        ASSERT_EQ(quads->Lock(first * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), reinterpret_cast<void**>(&v),
                              restart ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE),
                  D3D_OK);
        const float x0 = i * 12.0f - 0.5f, x1 = x0 + 10.0f;
        v[0] = {x0, -0.5f, 0, 1, colours[i], 0, 0};
        v[1] = {x1, -0.5f, 0, 1, colours[i], 0, 0};
        v[2] = {x0, 9.5f, 0, 1, colours[i], 0, 0};
        v[3] = {x1, 9.5f, 0, 1, colours[i], 0, 0};
        quads->Unlock();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2), D3D_OK);
    }
    ReadBack();
    // Quad i covers columns 12i .. 12i + 9, so 12i + 4 is inside it. The picture is read once
    // after all five draws, so a draw that picked up later vertices would leave its own place
    // black.
    for (UINT i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        D3DCOLOR c = colours[i];
        ExpectColour(static_cast<int>(i * 12 + 4), 4, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
}

TEST_F(GlDevice, BlendingAndAlphaTest) {
    DrawScreenQuad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFF0000);
    // Without a texture, stage 0's default alpha (the texture's) is 1: take the vertex alpha.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 10);
    // The reference is 10 with greater-or-equal, and the quads below use alpha 9 and 10 to test
    // both sides of that limit.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawScreenQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0x800000FF);  // half blue over red
    DrawScreenQuad(15.5f, -0.5f, 31.5f, 15.5f, 0x09FFFFFF);  // alpha 9: discarded
    DrawScreenQuad(31.5f, -0.5f, 47.5f, 15.5f, 0x0AFFFFFF);  // alpha 10: kept, nearly clear
    // Additive.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    DrawScreenQuad(-0.5f, 15.5f, 15.5f, 31.5f, 0xFF00FF00);
    ReadBack();
    // Alpha 0x80 is 128 / 255: blue gives 128 and the red beneath keeps 127.
    ExpectColour(8, 8, 127, 0, 128);
    ExpectColour(20, 8, 255, 0, 0);
    // White at alpha 10 adds 10 to each channel while the red beneath falls to 245, so red returns
    // to 255 and green and blue show 10. A value of 0 there would mean the quad had been
    // discarded.
    ExpectColour(40, 8, 255, 10, 10);
    ExpectColour(8, 20, 255, 255, 0);
    // A new blend factor with the same blend functions is used by the next draw.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // With the factor on the source and zero on the destination, a white quad comes out as the
    // factor itself, 0x80 as 128 and then 0x40 as 64. Only the factor changes between the two
    // draws, so a device that sent it along just when the blend functions change would show 128
    // twice.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_BLENDFACTOR, 0xFF808080);
    DrawScreenQuad(-0.5f, 31.5f, 15.5f, 47.5f, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_BLENDFACTOR, 0xFF404040);
    DrawScreenQuad(15.5f, 31.5f, 31.5f, 47.5f, 0xFFFFFFFF);
    ReadBack();
    ExpectColour(8, 40, 128, 128, 128);
    ExpectColour(24, 40, 64, 64, 64);
}

TEST_F(GlDevice, TextureModulatesVertexColourAndMissingTextureIsWhite) {
    // Four different texels, red and green above blue and white, let the checks tell a flipped or
    // mirrored picture from a correct one. On a 32-pixel quad each texel covers 16 pixels.
    IDirect3DTexture9* t = MakeTexture(2, 2, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device->SetTexture(0, t);
    DrawScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFF808080);
    device->SetTexture(0, nullptr);
    DrawScreenQuad(31.5f, -0.5f, 63.5f, 31.5f, 0xFF204060);
    // Wrap addressing: u and v from 0 to 2 repeat the 2 x 2 texture twice.
    device->SetTexture(0, t);
    // Two repeats over 32 pixels make a texel 8 pixels wide: x = 4 is red, 12 green and 20 red
    // again. With clamping, x = 20 would show the green edge texel.
    DrawScreenQuad(-0.5f, 31.5f, 31.5f, 63.5f, 0xFFFFFFFF, 0, 0, 2, 2);
    ReadBack();
    ExpectColour(4, 4, 128, 0, 0);  // texel (0, 0), v = 0 at the top
    ExpectColour(27, 4, 0, 128, 0);
    ExpectColour(4, 27, 0, 0, 128);
    ExpectColour(27, 27, 128, 128, 128);
    ExpectColour(40, 10, 0x20, 0x40, 0x60);
    ExpectColour(4, 36, 255, 0, 0);
    ExpectColour(20, 36, 255, 0, 0);  // second repeat
    ExpectColour(12, 36, 0, 255, 0);
    // The device holds a reference on a bound texture, so it is unbound first; otherwise the
    // texture would outlive the release below.
    device->SetTexture(0, nullptr);
    t->Release();
}

// One texture drawn again and again on stage 0 with different sampler states, coming back to an
// earlier set at the end: every draw samples with its own states.
TEST_F(GlDevice, EachDrawSamplesWithItsOwnSamplerStates) {
    IDirect3DTexture9* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8, {0xFF000000, 0xFFFFFFFF});
    device->SetTexture(0, t);
    // The expected 112 is 0.4375 of 255, rounded. Point sampling gives 0 at both places, because
    // both lie inside the black texel. Reading two pixels separates all four combinations except
    // the two point-sampled ones.
    struct Case {
        DWORD filter, address;
        int middle, edge;  // red at x 7 (between the texel centres) and at x 0 (half a texel in)
    };
    // Across 16 pixels x 7 samples 0.9375 texels in, x 0 samples 0.0625 texels in: linearly
    // 0.4375 of white at both with wrapping (the edge blends with the far texel), none clamped.
    const Case cases[] = {
        {D3DTEXF_POINT, D3DTADDRESS_WRAP, 0, 0},      {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 112, 112},
        {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 112, 0},  {D3DTEXF_POINT, D3DTADDRESS_CLAMP, 0, 0},
        {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 112, 112},
    };
    // The cases are stacked as strips four pixels high, starting at row 0; the checks below read
    // the second row of each strip, hence row 1 in steps of 4.
    float y = -0.5f;
    for (const Case& c : cases) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        DrawScreenQuad(-0.5f, y, 15.5f, y + 4, 0xFFFFFFFF);
        y += 4;
    }
    device->SetTexture(0, nullptr);
    t->Release();
    ReadBack();
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        EXPECT_NEAR(At(7, row).r, c.middle, 3);
        EXPECT_NEAR(At(0, row).r, c.edge, 3);
        row += 4;
    }
}

// `colour` is given with 8 bits per channel and packed by MakeTexture; r, g and b are what
// sampling should return after the format's loss of bits, with a tolerance that grows for the
// coarser formats.
struct FormatCase {
    D3DFORMAT format;
    DWORD colour;
    int r, g, b;
    int tolerance;
};

TEST_F(GlDevice, TextureFormatsAreConvertedOnUpload) {
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, 0xFF336699, 0x33, 0x66, 0x99, 1},
        {D3DFMT_X8R8G8B8, 0x00336699, 0x33, 0x66, 0x99, 1},  // alpha reads as 1 (alpha test would drop it)
        {D3DFMT_R5G6B5, 0xFFFF8000, 255, 130, 0, 4},
        {D3DFMT_X1R5G5B5, 0x00FF8000, 255, 132, 0, 5},
        {D3DFMT_A1R5G5B5, 0xFF0080FF, 0, 132, 255, 5},
        {D3DFMT_A4R4G4B4, 0xFFFF8800, 255, 136, 0, 2},
        {D3DFMT_A2R10G10B10, 0xFF336699, 0x33, 0x66, 0x99, 2},
    };
    // The alpha test makes a wrong alpha visible as a black cell: two of the colours have alpha 0
    // in a format without alpha, and they would be discarded here if that 0 were sampled.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 10);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    std::vector<IDirect3DTexture9*> textures;
    int i = 0;
    for (const FormatCase& c : cases) {
        IDirect3DTexture9* t = MakeTexture(1, 1, c.format, {c.colour});
        textures.push_back(t);
        device->SetTexture(0, t);
        // Cell i covers columns 8i .. 8i + 7 and is read at 8i + 4 below. The counter is set back
        // to 0 before the checks so that both loops walk the cells in the same order.
        float x = static_cast<float>(i++ * 8);
        DrawScreenQuad(x - 0.5f, -0.5f, x + 7.5f, 7.5f, 0xFFFFFFFF);
    }
    device->SetTexture(0, nullptr);
    ReadBack();
    i = 0;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        ExpectColour(i++ * 8 + 4, 4, c.r, c.g, c.b, c.tolerance);
    }
    for (auto* t : textures) t->Release();
}

// Position, then normal at byte 12, 24 bytes in all. The lit draws describe it by vertex format,
// and the tweening test by a declaration with that same offset 12, so a new field would have to be
// added to both.
struct LitVertex {
    float x, y, z, nx, ny, nz;
};

// Lighting is on by default, so setting a material, an ambient colour and one enabled light is
// enough. The three triangles separate ambient with diffuse, ambient alone, and culling.
TEST_F(GlDevice, LitMeshUsesMaterialAmbientAndDirectionalLight) {
    // Projection and view identity: clip space is the world, camera looking along +z.
    D3DMATERIAL9 m{};
    m.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    m.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&m);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    // The direction is the way the light travels, into the screen, so a normal of (0, 0, -1) faces
    // it fully while one along x gets a diffuse share of 0.
    light.Direction = {0.0f, 0.0f, 1.0f};
    ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
    // Left triangle faces the light; right one is edge-on (normal along x); both clockwise.
    const LitVertex tris[] = {
        {-0.9f, -0.9f, 0.5f, 0, 0, -1},
        {-0.9f, 0.9f, 0.5f, 0, 0, -1},
        {-0.1f, -0.9f, 0.5f, 0, 0, -1},
        {0.1f, -0.9f, 0.5f, 1, 0, 0},
        {0.1f, 0.9f, 0.5f, 1, 0, 0},
        {0.9f, -0.9f, 0.5f, 1, 0, 0},
        // Counter-clockwise: culled by the default D3DCULL_CCW.
        {-0.9f, 0.95f, 0.4f, 0, 0, -1},
        {-0.9f, 0.1f, 0.4f, 0, 0, -1},
        {-0.1f, 0.95f, 0.4f, 0, 0, -1},
    };
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, tris, sizeof(LitVertex)), D3D_OK);
    // Ambient 0x40 adds 64 to every channel. Facing the light, red is 64 + 0.5 x 255 = 191, green
    // 64 + 0.25 x 255 = 128, and blue passes 255 and is clamped. Pixel (8, 56) stands for clip
    // position (-0.75, -0.75), y growing upwards in clip space.
    ReadBack();
    // Bottom-left area inside the first triangle: ambient 0.25 + diffuse material.
    ExpectColour(8, 56, 191, 128, 255);
    // Inside the second: ambient only.
    ExpectColour(40, 56, 64, 64, 64);
    // Where only the culled triangle lies: black.
    ExpectColour(8, 4, 0, 0, 0);
}

TEST_F(GlDevice, SpecularIsAddedWhenEnabled) {
    D3DMATERIAL9 m{};
    // Diffuse and ambient stay at zero, so whatever appears can only be specular.
    m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Power = 1.0f;
    device->SetMaterial(&m);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular = {0.5f, 0.25f, 0.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);  // H = normalise((0,0,-1) + L): straight back
    // One triangle reaching to 3 covers the whole viewport, so the centre pixel has no edge near
    // it. The normals point straight at the light and the viewer, so the specular term is 1 and
    // the light's own 0.5 and 0.25 come out as 128 and 64.
    const LitVertex tri[] = {{-1, -1, 0.5f, 0, 0, -1}, {-1, 3, 0.5f, 0, 0, -1}, {3, -1, 0.5f, 0, 0, -1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(LitVertex));
    ReadBack();
    ExpectColour(32, 32, 0, 0, 0);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // The same triangle at the same depth passes the default less-or-equal comparison and replaces
    // the black result of the first draw, so no clear is needed between them.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(LitVertex));
    ReadBack();
    ExpectColour(32, 32, 128, 64, 0);
}

// The vertex format fixes the order position, normal, diffuse, texture coordinates; the struct's
// 36 bytes are also the stride handed to the draws.
struct LitColouredVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse;
    float u, v;
};

TEST_F(GlDevice, VertexColourFeedsLightingOnlyWithColorVertexAndSpecularFollowsTheTexture) {
    D3DMATERIAL9 m{};
    // Blue material against red vertices: the colour that appears tells which of the two fed the
    // lighting.
    m.Diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
    m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Power = 1.0f;
    device->SetMaterial(&m);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    // Left half, then right half, both clockwise and facing the light; the vertex colour is red.
    auto half = [](float x0, float x1, float u) {
        return std::vector<LitColouredVertex>{
            {x0, -1, 0.5f, 0, 0, -1, 0xFFFF0000, u, 0}, {x0, 1, 0.5f, 0, 0, -1, 0xFFFF0000, u, 0},
            {x1, -1, 0.5f, 0, 0, -1, 0xFFFF0000, u, 0}, {x1, -1, 0.5f, 0, 0, -1, 0xFFFF0000, u, 0},
            {x0, 1, 0.5f, 0, 0, -1, 0xFFFF0000, u, 0},  {x1, 1, 0.5f, 0, 0, -1, 0xFFFF0000, u, 0}};
    };
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // The halves meet at x = 0, pixel column 32, and are read at columns 16 and 48. The left one
    // is drawn while vertex colours are in force, the right one after they are switched off.
    std::vector<LitColouredVertex> left = half(-1, 0, 0), right = half(0, 1, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, left.data(), sizeof(LitColouredVertex));  // colour vertex on
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, right.data(), sizeof(LitColouredVertex));
    ReadBack();
    ExpectColour(16, 32, 255, 0, 0);  // diffuse material from the vertex
    ExpectColour(48, 32, 0, 0, 255);  // the material's own diffuse
    // A black texture modulates the lit diffuse away, yet the specular (0.5 x 0.25) is added after it.
    IDirect3DTexture9* black = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF000000});
    device->SetTexture(0, black);
    light.Specular = {0.5f, 0.25f, 0.0f, 0.0f};
    // SetLight takes the description as it is at the call, so changing the local struct has no
    // effect until it is set again.
    device->SetLight(0, &light);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // Vertex colours are still off, so the left half is now lit blue. The black texture multiplies
    // that to zero, and the result 128, 64, 0 is the specular alone: added before the texture
    // stage it would have vanished too.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, left.data(), sizeof(LitColouredVertex));
    ReadBack();
    ExpectColour(16, 32, 128, 64, 0);
    device->SetTexture(0, nullptr);
    black->Release();
}

TEST_F(GlDevice, XrgbRenderTargetTextureReadsOpaqueAlpha) {
    // Cleared with alpha 0: a target without alpha does not store it.
    IDirect3DTexture9* rtTex = ClearedRenderTargetTexture(D3DFMT_X8R8G8B8, 0x00FF0000);
    ASSERT_NE(rtTex, nullptr);
    DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00);
    // Blending by source alpha turns the sampled alpha into a visible result: had the cleared 0
    // been stored and read, the green would stay, whereas an alpha of 1 replaces it with red.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, rtTex);
    DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);  // opaque red over the green
    device->SetTexture(0, nullptr);
    ReadBack();
    ExpectColour(4, 4, 255, 0, 0);
    rtTex->Release();
}

// Lights live in camera space: a new view matrix moves them even when no light changed, and a
// new world matrix alone leaves them where they were.
TEST_F(GlDevice, LightsFollowTheViewMatrixAndStayPutUnderWorldChanges) {
    D3DMATERIAL9 m{};
    m.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&m);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
    device->LightEnable(0, TRUE);
    const LitVertex quad[] = {
        {-0.2f, -0.2f, 0, 0, 0, -1}, {-0.2f, 0.2f, 0, 0, 0, -1}, {0.2f, -0.2f, 0, 0, 0, -1}, {0.2f, 0.2f, 0, 0, 0, -1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Matrices here act on row vectors, so the third row is where the z axis goes: (sin, 0, cos)
    // of the angle.
    auto turn = [](float angle) {  // about y
        D3DMATRIX r{};
        r._11 = r._33 = std::cos(angle);
        r._31 = std::sin(angle);
        r._13 = -r._31;
        r._22 = r._44 = 1;
        return r;
    };
    auto move = [](float x, float y) {
        D3DMATRIX t{};
        t._11 = t._22 = t._33 = t._44 = 1;
        t._41 = x;
        t._42 = y;
        t._43 = 0.5f;
        return t;
    };
    // With row vectors the left factor is applied first: multiply(move, turn) moves a quad and
    // then turns it about the origin.
    auto multiply = [](const D3DMATRIX& a, const D3DMATRIX& b) {
        D3DMATRIX r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
        return r;
    };
    // The world turns back what the view turns, so every quad faces the camera at its own place;
    // only the light turns with the view: straight at the quads first, then 60 degrees off.
    const float kTurn = 1.04719755f;
    // px and py follow from x and y through the viewport, x = -0.5 giving 16 and y = 0.5 giving
    // 16. The steps are order dependent: each one changes just the matrices its remark names
    // relative to the step before.
    struct Step {
        bool turnedView;
        float x, y;
        int px, py, lit;
    };
    const Step steps[] = {
        {false, -0.5f, 0.5f, 16, 16, 255},
        {false, 0.5f, 0.5f, 48, 16, 255},   // world change only
        {true, -0.5f, -0.5f, 16, 48, 128},  // view change, the light itself unchanged: cos 60
        {true, 0.5f, -0.5f, 48, 48, 128},   // world change only, after the view change
    };
    for (const Step& st : steps) {
        const float angle = st.turnedView ? kTurn : 0.0f;
        D3DMATRIX view = turn(angle);
        // World times view is move x turn(-angle) x turn(angle), which leaves the move alone, so
        // quads and normals reach the camera unturned. The light's direction goes through the view
        // only and becomes (sin 60, 0, cos 60), whose share along the normal is 0.5, or 128.
        D3DMATRIX world = multiply(move(st.x, st.y), turn(-angle));
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_WORLD, &world);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    }
    ReadBack();
    for (const Step& st : steps) ExpectColour(st.px, st.py, st.lit, st.lit, st.lit);
}

TEST_F(GlDevice, PointAndSpotLightsReachOnlyTheirRangeAndCone) {
    D3DMATERIAL9 m{};
    m.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&m);
    const LitVertex quad[] = {
        {-1, -1, 0.5f, 0, 0, -1}, {-1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    struct Case {
        D3DLIGHTTYPE type;
        float range, theta, phi;
    };
    // Both lights sit 0.5 in front of the quad's middle, and the corners are sqrt(1 + 1 + 0.25) =
    // 1.5 away. The point light fails by its range of 0.7. The spot light's range of 10 would
    // reach, so its cone alone excludes them: phi is the full angle, 1.2 radians, or about 34
    // degrees to either side.
    for (const Case& c : {Case{D3DLIGHT_POINT, 0.7f, 0, 0}, Case{D3DLIGHT_SPOT, 10.0f, 0.5f, 1.2f}}) {
        SCOPED_TRACE(c.type);
        D3DLIGHT9 light{};
        light.Type = c.type;
        light.Diffuse = {1, 1, 1, 0};
        light.Position = {0, 0, 0};
        light.Direction = {0, 0, 1};
        light.Range = c.range;
        light.Attenuation0 = 1.0f;
        light.Theta = c.theta;
        light.Phi = c.phi;
        light.Falloff = 1.0f;
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        device->LightEnable(0, TRUE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
        ReadBack();
        // Lighting is per vertex: the corners (distance 1.5, 71 degrees off the axis) get none,
        // so the quad is dark; with the light at a corner's reach it would be lit everywhere.
        Rgba centre = At(32, 32);
        // A light computed per pixel would make this centre bright, since it lies straight ahead
        // at distance 0.5, within range and cone.
        EXPECT_LT(centre.r, 8);
    }
    // A point light in range of the vertices lights them, falling off with its attenuation.
    D3DLIGHT9 near{};
    near.Type = D3DLIGHT_POINT;
    near.Diffuse = {1, 1, 1, 0};
    // With the light 0.01 before the vertex the angle term is 1, and a constant attenuation of 1
    // leaves the full brightness. The other corners are about 2 or more away, beyond the range of
    // 1.
    near.Position = {-1, -1, 0.5f - 0.01f};  // right in front of the bottom-left vertex
    near.Range = 1.0f;
    near.Attenuation0 = 1.0f;
    device->SetLight(0, &near);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
    ReadBack();
    // The pixel centre lies about one pixel from the vertex, and interpolation towards the dark
    // corners costs about 1/64 there, so it is close to 251 and is compared with a bound instead
    // of 255.
    EXPECT_GT(At(0, 63).r, 240);  // the lit vertex
    EXPECT_LT(At(63, 0).r, 8);    // the far corner, out of range
}

TEST_F(GlDevice, TweenedMeshIsHalfWayBetweenItsFrames) {
    // Streams 0 and 1 have the same layout and differ in the usage index: index 0 is the starting
    // frame and index 1 the frame blended towards. Texture coordinates have a stream of their own,
    // as both frames share them.
    const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                      {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
                                      {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
                                      {2, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                      D3DDECL_END()};
    IDirect3DVertexDeclaration9* tween = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(decl, &tween), D3D_OK);
    // A square of side 0.4 at x = -0.6 in frame A and x = +0.6 in frame B.
    auto square = [](float cx) {
        std::vector<LitVertex> v = {{cx - 0.2f, -0.2f, 0.5f, 0, 0, -1},
                                    {cx - 0.2f, 0.2f, 0.5f, 0, 0, -1},
                                    {cx + 0.2f, -0.2f, 0.5f, 0, 0, -1},
                                    {cx + 0.2f, 0.2f, 0.5f, 0, 0, -1}};
        return v;
    };
    IDirect3DVertexBuffer9* frames[2] = {};
    for (int f = 0; f < 2; ++f) {
        ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(LitVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &frames[f],
                                             nullptr),
                  D3D_OK);
        void* p = nullptr;
        frames[f]->Lock(0, 0, &p, 0);
        auto v = square(f == 0 ? -0.6f : 0.6f);
        std::memcpy(p, v.data(), 4 * sizeof(LitVertex));
        frames[f]->Unlock();
    }
    IDirect3DVertexBuffer9* uv = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * 8, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &uv, nullptr), D3D_OK);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    WORD* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    // Vertices 0 to 3 are bottom-left, top-left, bottom-right, top-right, and both triangles run
    // clockwise, so default culling keeps them.
    const WORD order[] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, order, sizeof order);
    ib->Unlock();

    D3DMATERIAL9 m{};
    m.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&m);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetVertexDeclaration(tween);
    device->SetStreamSource(0, frames[0], 0, sizeof(LitVertex));
    device->SetStreamSource(1, frames[1], 0, sizeof(LitVertex));
    device->SetStreamSource(2, uv, 0, 8);
    device->SetIndices(ib);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    // Render states carry 32-bit words, so the float travels as its bit pattern. At 0.5 the centre
    // is 0.5 x -0.6 + 0.5 x 0.6 = 0, pixel 32. The frames themselves sit at 12.8 and 51.2, hence
    // the dark checks at 13 and 51, which would be lit if a frame were drawn unblended.
    device->SetRenderState(D3DRS_TWEENFACTOR, D3D9FloatToDword(0.5f));
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    ReadBack();
    ExpectColour(32, 32, 255, 255, 255);  // the middle
    ExpectColour(13, 32, 0, 0, 0);        // where frame A was
    ExpectColour(51, 32, 0, 0, 0);        // where frame B was
    // Without tweening the first frame is drawn.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The tweening declaration and all three streams are still bound; only the vertex-blend state
    // changed. Depth was not cleared, yet the draw passes because its depth is equal.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    ReadBack();
    ExpectColour(13, 32, 255, 255, 255);
    ExpectColour(32, 32, 0, 0, 0);

    // The device keeps references on the bound declaration, buffers and indices, so they are taken
    // off before the releases; the device's own count can then fall to 0 in TearDown.
    device->SetVertexDeclaration(nullptr);
    device->SetIndices(nullptr);
    for (UINT s = 0; s < 3; ++s) device->SetStreamSource(s, nullptr, 0, 0);
    ib->Release();
    uv->Release();
    frames[0]->Release();
    frames[1]->Release();
    tween->Release();
}

// The vertex format places the point size straight after the position and before the colour. There
// are no texture coordinates, because point sprites generate them across the square.
struct SpriteVertex {
    float x, y, z, size;
    D3DCOLOR colour;
};

TEST_F(GlDevice, PointSpritesUseTheScaleFormulaAndTextureTopLeft) {
    // A single red texel in the top-left corner reveals the orientation: a sprite flipped
    // vertically, which OpenGL's point coordinates can easily produce, would show red at the
    // bottom.
    IDirect3DTexture9* t = MakeTexture(2, 2, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    // size = viewport height x size x sqrt(1 / (A + B d + C d^2)); d = 0.5, A = 0, B = 0, C = 4: 64 x 0.25 x 1 = 16.
    device->SetRenderState(D3DRS_POINTSCALE_A, D3D9FloatToDword(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_B, D3D9FloatToDword(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, D3D9FloatToDword(4.0f));
    const SpriteVertex sprite[] = {{0.0f, 0.0f, 0.5f, 0.25f, 0xFFFFFFFF}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, sprite, sizeof(SpriteVertex)), D3D_OK);
    ReadBack();
    // The sprite spans pixels 24 .. 39 around the centre (32, 32).
    ExpectColour(26, 26, 255, 0, 0);  // top-left quarter: texel (0, 0)
    ExpectColour(37, 37, 0, 0, 255);
    ExpectColour(37, 26, 0, 0, 255);
    ExpectColour(24, 24, 255, 0, 0);
    ExpectColour(22, 32, 0, 0, 0);
    ExpectColour(41, 32, 0, 0, 0);
    // The maximum size clamps.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The formula still yields 16 but the limit cuts it to 4, so the sprite spans pixels 30 .. 33.
    // Pixel 27, which lay inside the larger sprite, has to be black now, and pixel (32, 32) falls
    // in the lower right quarter, which is blue.
    device->SetRenderState(D3DRS_POINTSIZE_MAX, D3D9FloatToDword(4.0f));
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, sprite, sizeof(SpriteVertex));
    ReadBack();
    ExpectColour(32, 32, 0, 0, 255);
    ExpectColour(27, 32, 0, 0, 0);
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GlDevice, StretchRectPointAndLinearOntoTheBackBuffer) {
    IDirect3DSurface9* picture = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &picture, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(picture->LockRect(&lr, nullptr, 0), D3D_OK);
    DWORD* row0 = static_cast<DWORD*>(lr.pBits);
    // The second row starts one pitch further on, which may be more than the 8 bytes that two
    // pixels need.
    DWORD* row1 = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + lr.Pitch);
    row0[0] = 0x00FF0000;
    row0[1] = 0x0000FF00;
    row1[0] = 0x000000FF;
    row1[1] = 0x00FFFFFF;
    picture->UnlockRect();
    device->EndScene();
    IDirect3DSurface9* bb = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    RECT left{0, 0, 32, 64};
    RECT right{32, 0, 64, 64};
    // Stretched to 32 x 64, each texel becomes 16 x 32 pixels, so the change from red to green
    // falls between columns 15 and 16, where both are checked.
    ASSERT_EQ(device->StretchRect(picture, nullptr, bb, &left, D3DTEXF_NONE), D3D_OK);
    // Linear filtering leaves the outermost half texels nearly unmixed. In the middle the four
    // texels weigh a quarter each, and every channel is full in two of them, giving 128; the wide
    // tolerance there allows for differences in sampling position.
    ASSERT_EQ(device->StretchRect(picture, nullptr, bb, &right, D3DTEXF_LINEAR), D3D_OK);
    bb->Release();
    ReadBack();
    ExpectColour(2, 2, 255, 0, 0);
    ExpectColour(29, 2, 0, 255, 0);
    ExpectColour(2, 61, 0, 0, 255);
    ExpectColour(29, 61, 255, 255, 255);
    ExpectColour(15, 10, 255, 0, 0);  // point: no blend at the seam
    ExpectColour(16, 10, 0, 255, 0);
    ExpectColour(32, 0, 255, 0, 0, 4);  // linear: corners keep the texels
    ExpectColour(63, 63, 255, 255, 255, 4);
    // The centre of the linear half mixes all four texels.
    ExpectColour(48, 32, 128, 128, 128, 12);
    picture->Release();
    device->BeginScene();
}

TEST_F(GlDevice, RenderTargetTextureCanBeDrawnIntoAndSampled) {
    IDirect3DTexture9* rtTex = ClearedRenderTargetTexture(D3DFMT_A8R8G8B8, 0xFF00FF00);
    ASSERT_NE(rtTex, nullptr);
    // This relies on the helper having restored the back buffer as the target; otherwise the quad
    // would sample the texture it is drawing into.
    device->SetTexture(0, rtTex);
    DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    ReadBack();
    ExpectColour(4, 4, 0, 255, 0);
    rtTex->Release();
}

TEST_F(GlDevice, ColorFillCoversARenderTargetLargerThanTheDepthBuffer) {
    IDirect3DSurface9* big = nullptr;
    // At 128 x 128 the surface exceeds the 64 x 64 depth buffer, so a fill that worked by drawing
    // or clearing with that depth buffer attached could be cut to 64 x 64. The colour has to reach
    // columns and rows 120 .. 127.
    ASSERT_EQ(device->CreateRenderTarget(2 * kW, 2 * kH, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &big, nullptr),
              D3D_OK);
    ASSERT_EQ(device->ColorFill(big, nullptr, 0xFF0000FF), D3D_OK);
    // Its far corner, beyond the size of the automatic depth buffer, onto the back buffer.
    IDirect3DSurface9* bb = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    const RECT corner{static_cast<LONG>(2 * kW - 8), static_cast<LONG>(2 * kH - 8), static_cast<LONG>(2 * kW),
                      static_cast<LONG>(2 * kH)};
    ASSERT_EQ(device->StretchRect(big, &corner, bb, nullptr, D3DTEXF_NONE), D3D_OK);
    ReadBack();
    ExpectColour(kW / 2, kH / 2, 0, 0, 255);
    bb->Release();
    big->Release();
}

TEST_F(GlDevice, CallsFromAnotherThreadWaitForTheDevicesThread) {
    // A copy into the back buffer and a release made on another thread (as the video renderer does).
    IDirect3DSurface9* frame = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &frame, nullptr), D3D_OK);
    ASSERT_EQ(device->ColorFill(frame, nullptr, 0xFF0000FF), D3D_OK);
    IDirect3DTexture9* t = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFFFFFFFF});
    device->SetTexture(0, t);
    DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);  // the texture now has an OpenGL object
    device->SetTexture(0, nullptr);
    device->EndScene();
    IDirect3DSurface9* bb = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    HRESULT copied = E_FAIL;
    // An OpenGL context is current on one thread at a time, so both the copy and the deletion of
    // the texture's object have to be brought to the right thread by the device. The texture was
    // unbound beforehand, so the release made here is the last one.
    std::thread other([&] {
        RECT dst{8, 8, 24, 24};
        copied = device->StretchRect(frame, nullptr, bb, &dst, D3DTEXF_NONE);
        t->Release();
        frame->Release();
    });
    // Joining before `copied` and the picture are read is what makes the other thread's results
    // visible here; `bb` must also stay held until then, as the copy writes to it.
    other.join();
    bb->Release();
    EXPECT_EQ(copied, D3D_OK);
    ReadBack();
    ExpectColour(16, 16, 0, 0, 255);
    ExpectColour(4, 30, 0, 0, 0);
    ExpectColour(0, 0, 255, 255, 255);  // drawn before, outside the copied rectangle
    device->BeginScene();
    // Drawing once more on the first thread shows that the context is still usable there after the
    // other thread's calls, and that the copied square at (16, 16) is kept.
    DrawScreenQuad(31.5f, 31.5f, 39.5f, 39.5f, 0xFF00FF00);
    ReadBack();
    ExpectColour(35, 35, 0, 255, 0);
    ExpectColour(16, 16, 0, 0, 255);
}

TEST_F(GlDevice, DeviceAndResourcesOutliveTheirWindow) {
    g_otherWindow = SDL_CreateWindow("other", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(g_otherWindow, nullptr);
    D3DPRESENT_PARAMETERS p = Params(TRUE);
    p.hDeviceWindow = kOtherWindow;
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, kOtherWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other),
              D3D_OK);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(other->CreateVertexBuffer(sizeof(ScreenVertex) * 4, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    other->SetFVF(kScreenFvf);
    other->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    other->BeginScene();
    // The vertices are not written because the picture is not looked at; the draw is there to give
    // the buffer an OpenGL object that has to be let go after the window is gone.
    EXPECT_EQ(other->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);  // the buffer has an OpenGL object now
    other->EndScene();
    other->SetStreamSource(0, nullptr, 0, 0);
    SDL_DestroyWindow(g_otherWindow);
    g_otherWindow = nullptr;
    // Nothing of this may touch OpenGL any more.
    other->BeginScene();
    EXPECT_EQ(other->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    other->EndScene();
    // Both releases come after the window's end on purpose: the buffer and then the device have to
    // let go of their objects without a context, and the count must still reach 0.
    vb->Release();
    EXPECT_EQ(other->Release(), 0u);
    // The first device still works.
    DrawScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFF00FF);
    ReadBack();
    ExpectColour(1, 1, 255, 0, 255);
}

TEST_F(GlDevice, DepthTestAndWritesWithEachDepthFormat) {
    device->EndScene();
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32}) {
        SCOPED_TRACE(format);
        // Reset fails while a default-pool resource exists, so the vertex buffer is dropped and
        // made again for each format. The readback surface is in system memory and may stay. It is
        // nulled so that TearDown does not release it twice if the Reset assertion ends the test.
        quads->Release();
        quads = nullptr;
        D3DPRESENT_PARAMETERS p = Params(TRUE);
        p.AutoDepthStencilFormat = format;
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(ScreenVertex) * 4, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                             D3DPOOL_DEFAULT, &quads, nullptr),
                  D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        // Like DrawScreenQuad but with a chosen depth: z of a pre-transformed vertex is the depth
        // value itself. A lock of offset 0 and size 0 covers the whole buffer.
        auto quadAt = [&](float z, D3DCOLOR c, float x0, float x1) {
            ScreenVertex* v = nullptr;
            quads->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD);
            v[0] = {x0, -0.5f, z, 1, c, 0, 0};
            v[1] = {x1, -0.5f, z, 1, c, 0, 0};
            v[2] = {x0, 15.5f, z, 1, c, 0, 0};
            v[3] = {x1, 15.5f, z, 1, c, 0, 0};
            quads->Unlock();
            device->SetFVF(kScreenFvf);
            device->SetStreamSource(0, quads, 0, sizeof(ScreenVertex));
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        };
        quadAt(0.25f, 0xFFFF0000, -0.5f, 31.5f);  // near, left half
        quadAt(0.75f, 0xFF00FF00, -0.5f, 63.5f);  // far: hidden where the near one is
        // After this draw the last quarter still holds depth 0.75 under the blue colour. The white
        // quad at 0.6 passes against 0.75 but would fail against 0.5, so it tells whether the
        // write was really suppressed.
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        quadAt(0.5f, 0xFF0000FF, 47.5f, 63.5f);  // nearer than the far one, writes no depth
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        quadAt(0.6f, 0xFFFFFFFF, 55.5f, 63.5f);  // behind the blue quad, which wrote no depth: drawn
        device->EndScene();
        ReadBack();
        ExpectColour(8, 8, 255, 0, 0);
        ExpectColour(40, 8, 0, 255, 0);
        ExpectColour(50, 8, 0, 0, 255);
        ExpectColour(60, 8, 255, 255, 255);
    }
    device->BeginScene();
}

struct ColourVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// A left-handed perspective projection (field of view 90 degrees, square, near 1, far 100).
D3DMATRIX Perspective() {
    // With these values a depth z maps to (z - 1) x 100 / 99 divided by z: 0 at z = 1 and 1 at z =
    // 100. The 1 in _34 copies z into w, which causes the division, and _44 has to stay 0.
    const float zn = 1.0f, zf = 100.0f;
    D3DMATRIX m{};
    m._11 = 1.0f;
    m._22 = 1.0f;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

TEST_F(GlDevice, PerspectiveDepthRunsFromZeroAtNearToOneAtFar) {
    D3DMATRIX proj = Perspective();
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Coordinates are multiplied by z so that the perspective division cancels it: x0 is directly
    // the clip position at any depth, and squares at 2 and at 50 can be laid out on the same
    // screen columns.
    auto square = [&](float z, D3DCOLOR c, float x0, float x1) {
        // Spans x0..x1 (at depth z, in units of z) and the whole height.
        const ColourVertex v[4] = {{x0 * z, -z, z, c}, {x0 * z, z, z, c}, {x1 * z, -z, z, c}, {x1 * z, z, z, c}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex));
    };
    square(50.0f, 0xFF0000FF, -1.0f, 1.0f);   // far, whole width
    square(2.0f, 0xFFFF0000, -1.0f, 0.0f);    // near, left half
    square(99.0f, 0xFF00FF00, -1.0f, 1.0f);   // behind everything: only hidden
    square(0.5f, 0xFFFFFFFF, 0.5f, 1.0f);     // before the near plane: clipped away
    square(101.0f, 0xFFFFFFFF, -1.0f, 1.0f);  // beyond the far plane: clipped away
    ReadBack();
    ExpectColour(10, 32, 255, 0, 0);
    ExpectColour(40, 32, 0, 0, 255);
    // Column 60 lies under the white square at z = 0.5, which comes before the near plane; blue
    // here shows that it was clipped and not clamped to depth 0.
    ExpectColour(60, 32, 0, 0, 255);
    // Pixel centres lie on integer coordinates: an edge projected to x = 48.4 leaves pixel 48 out.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The left edge is at (0.5125 + 1) x 32 = 48.4. If pixel centres were at half coordinates, as
    // in OpenGL, pixel 48 with its centre at 48.5 would be filled.
    square(10.0f, 0xFFFFFFFF, 0.5125f, 1.0f);
    ReadBack();
    ExpectColour(48, 32, 0, 0, 0);
    ExpectColour(49, 32, 255, 255, 255);
}

TEST_F(GlDevice, LinearFogBlendsTowardsTheFogColourAndOffLeavesColours) {
    D3DMATRIX proj = Perspective();
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // Start and end are distances from the camera, passed as float bits. At z = 20 the share of
    // the object's colour is (30 - 20) / (30 - 10) = 0.5, which turns red into half red and half
    // green.
    device->SetRenderState(D3DRS_FOGSTART, D3D9FloatToDword(10.0f));
    device->SetRenderState(D3DRS_FOGEND, D3D9FloatToDword(30.0f));
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    auto square = [&](float z, float x0, float x1) {
        const ColourVertex v[4] = {{x0 * z, -z, z, 0xFFFF0000},
                                   {x0 * z, z, z, 0xFFFF0000},
                                   {x1 * z, -z, z, 0xFFFF0000},
                                   {x1 * z, z, z, 0xFFFF0000}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex));
    };
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    square(20.0f, -1.0f, 0.0f);  // half way into the fog
    // Mode, colour and distances stay set, so the right half shows that the enable state alone
    // turns the fog off.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    square(20.0f, 0.0f, 1.0f);
    ReadBack();
    ExpectColour(16, 32, 128, 127, 0, 4);
    ExpectColour(48, 32, 255, 0, 0);
}

TEST_F(GlDevice, WindowedBackBufferOfSizeZeroTakesTheWindowsClientArea) {
    device->EndScene();
    quads->Release();
    quads = nullptr;
    D3DPRESENT_PARAMETERS p = Params(TRUE);
    // A size of 0 is allowed for a windowed device and stands for the client area. Reset writes
    // the size it chose back into the structure, which is what the checks read.
    p.BackBufferWidth = p.BackBufferHeight = 0;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, kW);
    EXPECT_EQ(p.BackBufferHeight, kH);
    device->BeginScene();
}

struct TexturedVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

TEST_F(GlDevice, TextureTransformScalesAndProjectsCoordinates) {
    IDirect3DTexture9* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFF0000FF});
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const TexturedVertex quad[] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                   {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                   {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                   {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    // Clears colour and depth, draws and reads back, so each check sees the picture of one
    // transform alone.
    auto draw = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
        ReadBack();
    };
    // Without a transform the two texels take 32 columns each: red up to 31, blue from 32. This is
    // the picture the transformed ones are compared with.
    draw();
    ExpectColour(8, 32, 255, 0, 0);
    ExpectColour(24, 32, 255, 0, 0);
    ExpectColour(40, 32, 0, 0, 255);
    // u scaled by 2: the two texels repeat twice across the quad.
    D3DMATRIX m{};
    m._11 = 2.0f;
    m._22 = 1.0f;
    m._33 = 1.0f;
    m._44 = 1.0f;
    device->SetTransform(D3DTS_TEXTURE0, &m);
    // The matrix has no effect until this state asks for transformed coordinates. Two outputs are
    // taken, so u becomes 2u and a texel is 16 columns wide: red, blue, red, blue at columns 8,
    // 24, 40 and 56.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    draw();
    ExpectColour(8, 32, 255, 0, 0);
    ExpectColour(24, 32, 0, 0, 255);
    ExpectColour(40, 32, 255, 0, 0);
    ExpectColour(56, 32, 0, 0, 255);
    // Projected: (u, v, 1, 0) x m with the third row (0.5 ...) into the third component, divided by it.
    D3DMATRIX p{};
    p._11 = 1.0f;
    p._22 = 1.0f;
    p._33 = 0.5f;  // the padded 1 becomes the divisor 0.5: u doubled again
    device->SetTransform(D3DTS_TEXTURE0, &p);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    draw();
    // u / 0.5 is the same 2u as with the scaling matrix, so column 24 turns blue; without the
    // division it would stay red as in the first picture.
    ExpectColour(8, 32, 255, 0, 0);
    ExpectColour(24, 32, 0, 0, 255);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GlDevice, StencilMasksLaterDraws) {
    device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    // Replace acts where both stencil and depth tests pass. The marking quad writes depth 0 as
    // well, and the red quad at the same depth still passes, so the stencil alone decides where
    // red appears.
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawScreenQuad(15.5f, 15.5f, 31.5f, 31.5f, 0xFFFFFFFF);  // marks the stencil only
    // Colour writes have to come back before the red quad. The equal comparison still uses
    // reference 1, so just the marked pixels 16 .. 31 pass.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawScreenQuad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFF0000);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    ReadBack();
    ExpectColour(20, 20, 255, 0, 0);
    ExpectColour(10, 10, 0, 0, 0);
    ExpectColour(40, 20, 0, 0, 0);
}

// A mipmapped texture with linear filters at every level: magnified, it shows its first level as the
// same draw does where the device cannot see its corners (indexed), and minified, its second.
TEST_F(GlDevice, MipFilterOnlyTakesEffectWhereTheTextureIsMinified) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // The first level is a red and blue checkerboard and the second is plain green, so any share
    // of the second level shows up in the green channel.
    for (UINT level = 0; level < 2; ++level) {
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(texture->LockRect(level, &lr, nullptr, 0), D3D_OK);
        const UINT size = 16 >> level;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] =
                    level == 1 ? 0xFF00FF00 : ((x + y) % 2 ? 0xFFFF0000 : 0xFF0000FF);
        texture->UnlockRect(level);
    }
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // 16 texels over the 64 pixels, through the vertex buffer and then indexed from memory.
    DrawScreenQuad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFFFFFF);
    ReadBack();
    // ReadBack overwrites `pixels`, so the first picture is copied before the second draw is read.
    const std::vector<DWORD> direct = pixels;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const float right = kW - 0.5f, bottom = kH - 0.5f;
    const ScreenVertex corners[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                     {right, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                     {-0.5f, bottom, 0, 1, 0xFFFFFFFF, 0, 1},
                                     {right, bottom, 0, 1, 0xFFFFFFFF, 1, 1}};
    const WORD indices[6] = {0, 1, 2, 1, 3, 2};
    // Uses the vertex format that the DrawScreenQuad above left set. The indices split the square
    // along the same diagonal as the strip did, so interpolation agrees and the pictures can be
    // compared without tolerance.
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, corners,
                                             sizeof(ScreenVertex)),
              D3D_OK);
    ReadBack();
    EXPECT_TRUE(pixels == direct) << "the magnified draws differ";
    // Near the first texel's centre: mostly its blue, none of the second level's green.
    EXPECT_GT(At(2, 2).b, 150);
    // Pixel 2 samples 0.625 texels in, so the blue first texel and its blue diagonal neighbour
    // make up about 78 percent, the rest being red.
    EXPECT_LT(At(2, 2).g, 8);
    // 64 texels over the 64 x 64 pixels... then 128 over them: the second level's green everywhere.
    DrawScreenQuad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFFFFFF, 0, 0, 8, 8);
    ReadBack();
    ExpectColour(10, 10, 0, 255, 0);
    ExpectColour(40, 33, 0, 255, 0);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A clear of depth alone keeps every stencil value, whatever set them: a whole clear, a clear of a
// rectangle, a draw that replaced some (or one whose write mask kept them all).
struct DepthClearCase {
    const char* name;
    // Each row is one history of the stencil buffer followed by the value that has to be found
    // afterwards; the last two fields say where red is expected, inside the square of pixels 16 ..
    // 31 and outside it.
    DWORD wholeValue;   // the stencil clear of the whole surface
    bool rectangle;     // then the square cleared to 2
    bool mark;          // then the square marked with 1 by a draw ...
    DWORD markMask;     // ... through this write mask
    DWORD testedValue;  // the value the red draw passes on
    bool insideRed, outsideRed;
};

TEST_F(GlDevice, DepthClearKeepsTheStencilValues) {
    const DepthClearCase cases[] = {
        {"whole clear to 3", 3, false, false, 0, 3, true, true},
        {"square cleared to 2", 0, true, false, 0, 2, true, false},
        {"square marked with 1", 0, false, true, 0xFF, 1, true, false},
        {"square marked through an empty write mask", 0, false, true, 0x00, 0, true, true},
    };
    for (const DepthClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole clear gives each case a known start, so values left by the case before do not
        // matter.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, c.wholeValue);
        if (c.rectangle) {
            const D3DRECT square{16, 16, 32, 32};
            device->Clear(1, &square, D3DCLEAR_STENCIL, 0, 1.0f, 2);
        }
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        if (c.mark) {
            device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
            device->SetRenderState(D3DRS_STENCILREF, 1);
            device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
            device->SetRenderState(D3DRS_STENCILWRITEMASK, c.markMask);
            device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
            DrawScreenQuad(15.5f, 15.5f, 31.5f, 31.5f, 0xFFFFFFFF);
            // Colour writes and the full write mask are put back here, before the red draw needs
            // colour and so that the next case starts from the same states.
            device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
            device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
        }
        // The call names stencil value 0 but not the stencil flag, so that 0 must be ignored. In
        // the first case a cleared stencil would hold 0 instead of 3 and the whole picture would
        // stay black.
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILREF, c.testedValue);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        // The red quad appears where the stencil holds the tested value. In the last case the
        // empty mask kept the 0 everywhere, so red is expected inside the square as well.
        DrawScreenQuad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFF0000);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        ReadBack();
        ExpectColour(20, 20, c.insideRed ? 255 : 0, 0, 0);
        ExpectColour(10, 10, c.outsideRed ? 255 : 0, 0, 0);
        ExpectColour(40, 40, c.outsideRed ? 255 : 0, 0, 0);
    }
}

// Loss belongs to exclusive full-screen use: with the window unfocused and minimized at once, a
// windowed device still reports itself ready and presents.
TEST_F(GlDevice, WindowedDeviceIsNeverLost) {
    device->EndScene();
    g_focused = false;
    g_minimized = true;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
}

TEST_F(GlDevice, FullScreenDeviceIsLostWithFocusAndResetAfterwards) {
    device->EndScene();
    // The fixture's windowed device has to be gone before a full-screen one is made for the same
    // window, and its two resources before it. The members are nulled so that TearDown skips them
    // if an assertion ends the test early.
    quads->Release();
    quads = nullptr;
    readback->Release();
    readback = nullptr;
    ASSERT_EQ(device->Release(), 0u);
    device = nullptr;
    D3DPRESENT_PARAMETERS p = Params(FALSE);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic, nullptr),
        D3D_OK);
    // Made before the loss, in the managed pool, in contrast to the default-pool buffer above:
    // this one may stay through Reset while that one blocks it.
    IDirect3DTexture9* managed = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF00FF00});

    g_focused = false;
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While the focus is away the device reports itself lost and refuses Reset. Focus alone is not
    // enough: with the window still minimized it remains lost, and only both together move it on
    // to the state in which Reset may be tried.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    g_focused = true;
    g_minimized = true;
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    g_minimized = false;
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);  // the default-pool buffer is still held
    // Releasing the last default-pool resource is the one thing that changes between the refused
    // Reset and the accepted one.
    dynamic->Release();
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // The managed texture survived and still draws.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kW, kH, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr),
              D3D_OK);
    // DrawScreenQuad and ReadBack work on these two members, which were released with the windowed
    // device, so they have to exist again before the fixture's helpers can be used.
    ASSERT_EQ(device->CreateVertexBuffer(sizeof(ScreenVertex) * 4, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &quads, nullptr),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetTexture(0, managed);
    DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    ReadBack();
    ExpectColour(4, 4, 0, 255, 0);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A loss that came and went while the program did not call the device is still noticed.
    g_focused = false;
    SDL_Delay(60);
    g_focused = true;
    // The loss is reported once although the focus is back, and the next query moves on to "not
    // reset", so a program that polls sees both steps. The device is left without a Reset, and
    // TearDown still expects its count to reach 0 from that state.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    device->BeginScene();
    managed->Release();
}

}  // namespace
