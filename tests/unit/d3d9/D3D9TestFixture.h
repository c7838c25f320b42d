// A recording Direct3D object and device for the unit tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d9/Direct3D9.h"

// SetUp makes a recording Direct3D object and a windowed 640 x 480 device on it, and TearDown
// releases them in reverse order. Both must end at a count of 0, so a test that keeps a reference
// to the device or to one of its resources fails there.
class RecordingDeviceTest : public ::testing::Test {
public:
    static D3DPRESENT_PARAMETERS WindowedParams(UINT w, UINT h) {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = w;
        p.BackBufferHeight = h;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        return p;
    }

protected:
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        // Derived fixtures change the configuration here, after the defaults are filled in and
        // before the Direct3D object is created from it.
        Customize(config);
        d3d = Direct3DCreate9Recording(config);
        ASSERT_NE(d3d, nullptr);
        params = WindowedParams(640, 480);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so either pointer can still be
        // null.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }
    virtual void Customize(D3D9TestConfig&) {}

    const D3D9Recording& Rec() { return *D3D9GetRecording(device); }

    DWORD RenderState(D3DRENDERSTATETYPE s) {
        DWORD v = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(s, &v), D3D_OK);
        return v;
    }

    // The caller owns the returned reference and must release it before TearDown.
    IDirect3DVertexBuffer9* MakeVertexBuffer(UINT bytes, D3DPOOL pool, DWORD usage = D3DUSAGE_WRITEONLY) {
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, 0, pool, &vb, nullptr), D3D_OK);
        return vb;
    }

    D3D9TestConfig config;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};
