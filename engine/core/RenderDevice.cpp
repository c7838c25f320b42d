/*
 * Holds the start-up settings, the Direct3D object and the device, together with the records that
 * describe them. CreateDirect3D must come first, because CreateRenderDevice fails without its
 * object and chooses vertex processing from the capabilities it read. Device creation takes its
 * settings as arguments and does not look at g_EngineConfig. The present parameters filled there
 * are used again by ResetRenderDevice. Callback lists run around creation, reset and release, so
 * that other code can make and drop its device resources in step.
 */
#include "engine/core/RenderDevice.h"

#include <cstring>

#include "engine/core/Callback.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"

// These values repeat those of LoadDefaultConfig, so a changed default has to be changed in both
// places.
EngineConfig g_EngineConfig = {1024, 768, 24, 2, 1, 1, 0, 2, 0};

namespace {

IDirect3D9* g_Direct3D = nullptr;
IDirect3DDevice9* g_Device = nullptr;
// Kept after creation because ResetRenderDevice passes the same block to Reset.
D3DPRESENT_PARAMETERS g_PresentParams;
D3DDISPLAYMODE g_DisplayMode;
D3DCAPS9 g_DeviceCaps;
DWORD g_DeviceBehaviorFlags = 0;

}  // namespace

void LoadDefaultConfig() {
    g_EngineConfig.width = 1024;
    g_EngineConfig.height = 768;
    g_EngineConfig.depthBits = 24;
    g_EngineConfig.reservedWord = 2;
    g_EngineConfig.fullscreen = 1;
    g_EngineConfig.fixedSizeWindow = 1;
    g_EngineConfig.backBufferFormat = 0;
    g_EngineConfig.particleQuality = 2;
    g_EngineConfig.adapter = 0;
}

void GetEngineConfig(EngineConfig* out) { *out = g_EngineConfig; }

void SetEngineConfig(const EngineConfig* in) { g_EngineConfig = *in; }

float GetParticleQualityFactor() {
    switch (g_EngineConfig.particleQuality) {
    case 0:
        return 0.5f;
    case 1:
        return 0.75f;
    default:
        return 1.0f;
    }
}

bool CreateDirect3D() {
    std::memset(&g_PresentParams, 0, sizeof(g_PresentParams));
    std::memset(&g_DeviceCaps, 0, sizeof(g_DeviceCaps));
    g_Direct3D = Direct3DCreate9(31);
    if (g_Direct3D == nullptr) {
        return false;
    }
    // Read before a device exists, since CreateRenderDevice needs these capabilities to choose its
    // behaviour flags.
    g_Direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &g_DeviceCaps);
    return true;
}

// Runs after creation and again after each successful Reset, because Reset puts the render states
// back to Direct3D's own defaults.
void SetDefaultRenderStates() {
    if (g_Device == nullptr) {
        return;
    }
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    g_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    g_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    g_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    g_Device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    g_Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // On the 0 to 255 scale, a pixel with alpha 9 is dropped and one with alpha 10 is drawn.
    g_Device->SetRenderState(D3DRS_ALPHAREF, 10);
    g_Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

bool CreateRenderDevice(HWND window, UINT adapter, BYTE fullscreen, UINT width, UINT height, UINT format, INT depthBits,
                        UINT reservedWord) {
    static_cast<void>(reservedWord);  // handed over by the caller, not read
    if (g_Direct3D == nullptr) {
        return false;
    }
    g_DisplayMode.Width = width;
    g_DisplayMode.Height = height;
    g_DisplayMode.RefreshRate = 0;
    g_DisplayMode.Format = static_cast<D3DFORMAT>(format);

    std::memset(&g_PresentParams, 0, sizeof(g_PresentParams));
    g_PresentParams.BackBufferWidth = width;
    g_PresentParams.BackBufferHeight = height;
    g_PresentParams.BackBufferCount = 1;
    g_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    g_PresentParams.MultiSampleQuality = 0;
    g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    g_PresentParams.hDeviceWindow = window;
    g_PresentParams.Flags = 0;
    g_PresentParams.FullScreen_RefreshRateInHz = 0;

    if (fullscreen != 0) {
        g_PresentParams.Windowed = FALSE;
        g_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        // A fullscreen back buffer needs a definite format, so 0 is replaced by the format the
        // desktop uses now.
        if (format == 0) {
            D3DDISPLAYMODE desktop;
            std::memset(&desktop, 0, sizeof(desktop));
            g_Direct3D->GetAdapterDisplayMode(0, &desktop);
            format = static_cast<UINT>(desktop.Format);
            g_DisplayMode.Format = desktop.Format;
        }
        g_PresentParams.BackBufferFormat = static_cast<D3DFORMAT>(format);
    } else {
        g_PresentParams.Windowed = TRUE;
        // In a window, D3DFMT_UNKNOWN makes Direct3D take the desktop's format, so the format
        // argument has no effect here.
        g_PresentParams.BackBufferFormat = D3DFMT_UNKNOWN;
        g_PresentParams.SwapEffect = D3DSWAPEFFECT_COPY;
        g_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        g_DisplayMode.Format = D3DFMT_UNKNOWN;
    }

    if (depthBits >= 1) {
        g_PresentParams.EnableAutoDepthStencil = TRUE;
        g_PresentParams.AutoDepthStencilFormat =
            depthBits == 32 ? D3DFMT_D32 : (depthBits == 24 ? D3DFMT_D24S8 : D3DFMT_D16);
    } else {
        g_PresentParams.EnableAutoDepthStencil = FALSE;
        g_PresentParams.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    }

    // The tweening capability serves as the test for hardware vertex processing. The choice is
    // kept because SupportsPointSprites reads it later.
    g_DeviceBehaviorFlags = (g_DeviceCaps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING) != 0
                                ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                : D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    IDirect3DDevice9* device = nullptr;
    HRESULT hr =
        g_Direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, window, g_DeviceBehaviorFlags, &g_PresentParams, &device);
    if (FAILED(hr)) {
        hr =
            g_Direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, window, g_DeviceBehaviorFlags, &g_PresentParams, &device);
        if (FAILED(hr)) {
            // Only a 32-bit request changes format for the third attempt; for other depths it
            // repeats the same parameters.
            if (depthBits == 32) {
                g_PresentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
            }
            hr = g_Direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, window, g_DeviceBehaviorFlags, &g_PresentParams,
                                          &device);
            if (FAILED(hr)) {
                return false;
            }
        }
    }
    g_Device = device;

    if (fullscreen == 0 && width != 0 && height != 0) {
        // Centre the window and make its client area exactly width x height.
        const int x = (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(width)) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(height)) / 2;
        MoveWindow(window, x, y, static_cast<int>(width), static_cast<int>(height), TRUE);
        RECT client = {0, 0, 0, 0};
        GetClientRect(window, &client);
        // The first move sets the outer size, so the client area comes out smaller by the borders.
        // If an outer width of 1024 leaves 1008 inside, 2 * 1024 - 1008 = 1040 outside gives the
        // wanted 1024.
        MoveWindow(window, x, y, 2 * static_cast<int>(width) - (client.right - client.left),
                   2 * static_cast<int>(height) - (client.bottom - client.top), TRUE);
    }

    SetDefaultRenderStates();

    g_Device->GetDeviceCaps(&g_DeviceCaps);
    g_Device->GetDisplayMode(0, &g_DisplayMode);
    // For a window the call above reports the desktop's size, so the requested size is put back
    // for GetScreenWidth and GetScreenHeight; the reported format stays.
    g_DisplayMode.Width = width;
    g_DisplayMode.Height = height;

    // Run last, so that the callbacks find the device, its capabilities and the screen size in
    // place.
    GetDeviceCreatedCallbacks()->Run();
    return true;
}

bool ResetRenderDevice() {
    if (g_Device == nullptr) {
        return false;
    }
    // Default-pool resources, such as the buffers from CreateDeviceVertexBuffer, must be released
    // before Reset, which fails while any remain.
    GetDeviceLostCallbacks()->Run();
    // After a failure the reset callbacks are skipped, and the next attempt runs the lost
    // callbacks again; these must therefore bear being called several times in a row.
    if (FAILED(g_Device->Reset(&g_PresentParams))) {
        return false;
    }
    GetDeviceResetCallbacks()->Run();
    // Coming after the callbacks, this overrides whatever they set for the same states.
    SetDefaultRenderStates();
    return true;
}

void ReleaseRenderDevice() {
    // The callbacks run while the device still exists, so they can release what they made from it.
    // They also run when no device was ever created.
    GetDeviceDestroyCallbacks()->Run();
    if (g_Device != nullptr) {
        g_Device->Release();
        g_Device = nullptr;
    }
    if (g_Direct3D != nullptr) {
        g_Direct3D->Release();
        g_Direct3D = nullptr;
    }
}

IDirect3DDevice9* GetDevice() { return g_Device; }
IDirect3D9* GetDirect3D() { return g_Direct3D; }
INT GetScreenWidth() { return static_cast<INT>(g_DisplayMode.Width); }
INT GetScreenHeight() { return static_cast<INT>(g_DisplayMode.Height); }
UINT GetScreenFormat() { return static_cast<UINT>(g_DisplayMode.Format); }

D3DTEXTUREFILTERTYPE GetStretchRectFilter() {
    const DWORD both = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // Both bits must be present: with linear minification alone the masked value differs from the
    // pair and the answer is D3DTEXF_NONE.
    return (g_DeviceCaps.StretchRectFilterCaps & both) == both ? D3DTEXF_LINEAR : D3DTEXF_NONE;
}

bool SupportsTweening() { return (g_DeviceCaps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING) != 0; }

bool SupportsSphereMapTexGen() { return (g_DeviceCaps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN_SPHEREMAP) != 0; }

bool SupportsPointSprites() {
    if ((g_DeviceBehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0) {
        return false;
    }
    return (g_DeviceCaps.FVFCaps & D3DFVFCAPS_PSIZE) != 0 && g_DeviceCaps.MaxPointSize > 1.0f;
}

// The buffer lives in the default pool, so its owner has to release it before a reset and create
// it again afterwards.
IDirect3DVertexBuffer9* CreateDeviceVertexBuffer(UINT length, DWORD fvf, BYTE dynamic) {
    if (g_Device == nullptr) {
        return nullptr;
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    const DWORD usage = D3DUSAGE_WRITEONLY | (dynamic != 0 ? D3DUSAGE_DYNAMIC : 0);
    if (g_Device->CreateVertexBuffer(length, usage, fvf, D3DPOOL_DEFAULT, &buffer, nullptr) != D3D_OK) {
        return nullptr;
    }
    return buffer;
}

const D3DPRESENT_PARAMETERS& GetPresentParameters() { return g_PresentParams; }
const D3DDISPLAYMODE& GetDisplayModeRecord() { return g_DisplayMode; }
const D3DCAPS9& GetDeviceCapsRecord() { return g_DeviceCaps; }
DWORD GetDeviceBehaviorFlags() { return g_DeviceBehaviorFlags; }
