// Direct3D 9 for this system: the types, the interfaces and the entry point.
//
// Two back ends share one device implementation (state, pools, resources, lost and reset):
// - the OpenGL back end (default): OpenGL 3.3 core on the SDL window behind the device window,
//   the fixed-function pipeline rebuilt in GLSL. The device window must be an SDL window created
//   with OpenGL support (win32internal::GetSdlWindow).
// - the recording back end (tests): resources in memory, draws recorded instead of rasterised,
//   capabilities and device loss chosen by the test. It never needs a display.
//
// The fixed function covers what this system draws: transforms, per-vertex lighting with one
// material and directional, point and spot lights, texture stage colour and alpha operations,
// texture-coordinate transforms, alpha test, blending, z, one-sided stencil, culling, fog, point
// sprites, tweening, sampler filters and addressing. Not provided: programmable shaders,
// texture-coordinate generation, two-sided stencil, vertex blending with weights, multisampling.
//
// Every device call locks the device. The OpenGL context belongs to the thread that created the
// device: calls from other threads (the video renderer's) do no OpenGL work themselves; copies
// into targets are made in memory and handed over, deletions wait for the device's thread, and
// draws from other threads are dropped.
#pragma once

#include <vector>

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"

// Creates the Direct3D object (31 and 32 are accepted as SDK versions; anything else gives null).
// After D3D9UseRecordingBackend(config) it creates a recording object instead.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// ---------------------------------------------------------------------------------------------
// Recording back end
// ---------------------------------------------------------------------------------------------

// How a recording device keeps its draws and clears.
enum class D3D9RecordMode {
    Full,   // each one appended to the record with the state in force (what tests inspect)
    Counts  // only counted: the device's work without the log (benchmarks)
};

// What a recording Direct3D object reports and accepts.
struct D3D9TestConfig {
    D3DCAPS9 caps;                        // reported by IDirect3D9::GetDeviceCaps and the device
    UINT adapterCount;                    // adapters 0 .. adapterCount-1 all report the same
    D3DDISPLAYMODE desktopMode;           // GetAdapterDisplayMode, and the windowed back buffer format
    std::vector<D3DDISPLAYMODE> modes;    // EnumAdapterModes: the entries whose Format matches
    std::vector<D3DFORMAT> depthFormats;  // accepted automatic depth-stencil formats
    UINT failingCreateDeviceCalls;        // this many CreateDevice calls fail first (D3DERR_NOTAVAILABLE)
    bool recordVertexData;                // copy the vertices each draw reads into the record
    D3D9RecordMode recordMode;            // Full unless a benchmark asks for Counts
};

// Fills a configuration like a capable hardware device: vertex tweening, point sprites (maximum
// size 64, point size in the vertex format), linear stretch filtering, one adapter with a 1920 x 1200
// X8R8G8B8 desktop, the usual 16- and 32-bit modes, depth formats D16, D24S8, D24X8 (no D32); every
// draw and clear recorded in full, with its vertices.
void D3D9DefaultTestConfig(D3D9TestConfig* config);

// A recording Direct3D object with the given configuration (copied).
IDirect3D9* Direct3DCreate9Recording(const D3D9TestConfig& config);

// Makes Direct3DCreate9 create recording objects with this configuration (copied); null returns
// to the OpenGL back end.
void D3D9UseRecordingBackend(const D3D9TestConfig* config);

struct D3D9RecordedStream {
    IDirect3DVertexBuffer9* buffer;  // identity only, no reference is held
    UINT offset;
    UINT stride;
};

// One draw call with the state in force when it was made.
struct D3D9RecordedDraw {
    D3DPRIMITIVETYPE primitiveType;
    bool indexed;
    bool userPointer;  // DrawPrimitiveUP / DrawIndexedPrimitiveUP
    INT baseVertexIndex;
    UINT minVertexIndex;
    UINT numVertices;
    UINT startVertex;  // DrawPrimitive: first vertex; indexed draws: first index
    UINT primitiveCount;
    UINT vertexCount;  // vertices (non-indexed) or indices (indexed) that the primitives use
    DWORD fvf;
    IDirect3DVertexDeclaration9* declaration;
    D3D9RecordedStream streams[4];
    IDirect3DIndexBuffer9* indices;
    IDirect3DBaseTexture9* textures[D3D9_MAX_TEXTURE_STAGES];
    IDirect3DSurface9* renderTarget;
    DWORD renderStates[D3D9_RENDER_STATE_COUNT];
    DWORD stageStates[D3D9_MAX_TEXTURE_STAGES][D3D9_STAGE_STATE_COUNT];
    DWORD samplerStates[D3D9_MAX_SAMPLERS][D3D9_SAMPLER_STATE_COUNT];
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DVIEWPORT9 viewport;
    D3DMATERIAL9 material;
    BOOL softwareVertexProcessing;
    bool insideScene;
    // With recordVertexData: the bytes of stream 0 that the draw reads (from its first used vertex).
    std::vector<BYTE> vertexData;
    // With recordVertexData and an indexed draw: the 16- or 32-bit indices it reads, widened.
    std::vector<UINT> indexData;
};

struct D3D9RecordedClear {
    std::vector<D3DRECT> rects;
    DWORD flags;
    D3DCOLOR color;
    float z;
    DWORD stencil;
    IDirect3DSurface9* renderTarget;
};

struct D3D9RecordedStretch {
    IDirect3DSurface9* source;
    RECT sourceRect;
    IDirect3DSurface9* destination;
    RECT destRect;
    D3DTEXTUREFILTERTYPE filter;
};

struct D3D9Recording {
    std::vector<D3D9RecordedDraw> draws;    // D3D9RecordMode::Full only
    std::vector<D3D9RecordedClear> clears;  // D3D9RecordMode::Full only
    UINT drawCount;                         // draws made, in either mode
    UINT clearCount;                        // clears made, in either mode
    std::vector<D3D9RecordedStretch> stretches;
    UINT beginSceneCount;
    UINT endSceneCount;
    UINT presentCount;
    UINT resetCount;  // successful resets
};

// The record of a recording device; null for any other device.
const D3D9Recording* D3D9GetRecording(IDirect3DDevice9* device);
// Forgets what was recorded so far (counts back to 0).
void D3D9ClearRecording(IDirect3DDevice9* device);
// Loses a recording device: TestCooperativeLevel and Present report D3DERR_DEVICELOST from now on.
// Returns false for a device that is not a recording device.
bool D3D9LoseDevice(IDirect3DDevice9* device);
// Lets a lost recording device be reset: TestCooperativeLevel reports D3DERR_DEVICENOTRESET.
bool D3D9MakeDeviceResettable(IDirect3DDevice9* device);
// Resources of every pool that are alive on the device (any back end), for leak checks.
UINT D3D9LiveResourceCount(IDirect3DDevice9* device, D3DPOOL pool);
