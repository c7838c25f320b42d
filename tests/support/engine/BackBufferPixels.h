// The render device's back buffer read back for the tests that draw on the OpenGL device.
#pragma once

#include <cstring>
#include <vector>

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"

namespace backbuffer {

// Reads the back buffer (X8R8G8B8) through an off-screen system-memory surface into `pixels`,
// row-major, top row first, as 0x00RRGGBB words, and its size into width and height. False when
// a step fails.
inline bool ReadPixels(std::vector<DWORD>& pixels, UINT& width, UINT& height) {
    IDirect3DDevice9* device = GetDevice();
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    bool ok = SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                            &copy, nullptr)) &&
              SUCCEEDED(device->GetRenderTargetData(backBuffer, copy));
    if (ok) {
        D3DLOCKED_RECT locked{};
        ok = SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        if (ok) {
            pixels.assign(desc.Width * desc.Height, 0);
            for (UINT y = 0; y < desc.Height; ++y) {
                std::memcpy(&pixels[y * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                            desc.Width * 4);
            }
            for (DWORD& p : pixels) p &= 0x00FFFFFF;
            width = desc.Width;
            height = desc.Height;
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    backBuffer->Release();
    return ok;
}

}  // namespace backbuffer
