// The engine's start-up settings and the one Direct3D 9 device made from them.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/win32/Win32Types.h"

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DVertexBuffer9;

// The engine's start-up settings: eight 32-bit words, copied whole in and out.
struct EngineConfig {
    UINT width;             // back-buffer and window client width [1024]
    UINT height;            // back-buffer and window client height [768]
    INT depthBits;          // 32, 24, other positive (16 bits), 0 or less: no depth buffer [24]
    UINT reservedWord;      // handed to device creation, not read [2]
    BYTE fullscreen;        // [1]
    BYTE fixedSizeWindow;   // [1]
    UINT backBufferFormat;  // a Direct3D format number, 0: the desktop's [0]
    BYTE particleQuality;   // [2]
    UINT adapter;           // Direct3D adapter ordinal [0]
};
static_assert(sizeof(EngineConfig) == 32);

extern EngineConfig g_EngineConfig;

// Sets g_EngineConfig to the defaults.
void LoadDefaultConfig();
void GetEngineConfig(EngineConfig* out);
void SetEngineConfig(const EngineConfig* in);
// 0.5, 0.75 or 1.0 for particle quality 0, 1 and any other value.
float GetParticleQualityFactor();

// Creates the Direct3D object and reads adapter 0's capabilities; false without a runtime.
bool CreateDirect3D();
// Creates the device (tried twice, then once more with D24S8 when 32 depth bits were asked),
// sets the default render states and runs the device-created callbacks.
bool CreateRenderDevice(HWND window, UINT adapter, BYTE fullscreen, UINT width, UINT height, UINT format, INT depthBits,
                        UINT reservedWord);
// Lost callbacks, Reset with the kept present parameters, reset callbacks, default render states.
// False when the reset fails (try again later).
bool ResetRenderDevice();
// Destroyed callbacks, then the device and the Direct3D object are released.
void ReleaseRenderDevice();
// Sets the default render states: alpha blending source-alpha / inverse-source-alpha, texture
// stage 0 alpha modulate, dithering, alpha test with reference 10, greater or equal.
void SetDefaultRenderStates();

// The device; null before creation and after release.
IDirect3DDevice9* GetDevice();
// The Direct3D object; null before CreateDirect3D and after release.
IDirect3D9* GetDirect3D();
// The requested back-buffer size once the device exists.
INT GetScreenWidth();
INT GetScreenHeight();
// The display format the device reports (in a window: the desktop's).
UINT GetScreenFormat();
// D3DTEXF_LINEAR when StretchRect filters linearly both ways, else D3DTEXF_NONE.
D3DTEXTUREFILTERTYPE GetStretchRectFilter();
bool SupportsTweening();
bool SupportsSphereMapTexGen();
// False with software vertex processing; else point size in vertices and a maximum above 1.
bool SupportsPointSprites();
// A write-only default-pool vertex buffer (dynamic on request); null unless creation succeeds.
IDirect3DVertexBuffer9* CreateDeviceVertexBuffer(UINT length, DWORD fvf, BYTE dynamic);

// The records kept for creation and resets, for inspection.
const D3DPRESENT_PARAMETERS& GetPresentParameters();
const D3DDISPLAYMODE& GetDisplayModeRecord();
const D3DCAPS9& GetDeviceCapsRecord();
DWORD GetDeviceBehaviorFlags();
