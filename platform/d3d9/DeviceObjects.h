// Internal classes of the Direct3D 9 stand-in: the resources, the device with its shared state and
// pool logic, and the renderer interface behind which the OpenGL and recording back ends sit.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/d3d9/Direct3D9.h"

namespace d3d9impl {

class Device;
class Surface;
class Texture;

// Per-resource object of a back end (an OpenGL buffer or texture); destroyed with the resource.
struct BackendObject {
    virtual ~BackendObject() = default;
};

// Bookkeeping shared by every resource: pool, usage, device link and the back end's object.
// Reference counting and bookkeeping shared by every resource. `refs` counts the program's
// references; `bound` the device's bindings (SetTexture, SetStreamSource ...), which keep the object
// alive but, as in Direct3D 9, neither count as the program's nor keep the device alive. While the
// program holds a reference the resource holds one on its device. Registered resources count for
// the pool rules.
class ResourceCore {
public:
    using Destroy = void (*)(void* object);
    ResourceCore(Device* device, D3DPOOL pool, DWORD usage, void* object, Destroy destroy, bool registered);
    ~ResourceCore();
    ResourceCore(const ResourceCore&) = delete;
    ResourceCore& operator=(const ResourceCore&) = delete;
    ULONG AddRef();
    ULONG Release();
    void BindRef() { ++bound; }
    void UnbindRef();
    ULONG ProgramRefs() const { return refs.load(); }

    Device* device;
    D3DPOOL pool;
    DWORD usage;
    void* object;
    Destroy destroy;
    bool registered;
    bool holdsDevice = false;
    std::atomic<ULONG> refs{1};
    std::atomic<ULONG> bound{0};
    std::unique_ptr<BackendObject> backend;
};

template <class T>
void DestroyObject(void* object) {
    delete static_cast<T*>(object);
}

template <class Interface>
class ComObject : public Interface {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    ULONG RefCount() const { return refs; }

protected:
    std::atomic<ULONG> refs{1};
};

// ---------------------------------------------------------------------------------------------
class VertexDeclaration final : public IDirect3DVertexDeclaration9 {
public:
    VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements, UINT count);
    ~VertexDeclaration();
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return core.AddRef(); }
    ULONG Release() override { return core.Release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) override;

    ResourceCore core;
    std::vector<D3DVERTEXELEMENT9> elements;  // without the end marker
    UINT serial;                              // unique per declaration, for the back ends' caches
};

// ---------------------------------------------------------------------------------------------
// Vertex and index buffers share their memory handling.
class BufferData {
public:
    BufferData(UINT size) : bytes(size) {}
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    std::vector<BYTE> bytes;
    bool locked = false;
    UINT lockOffset = 0;
    UINT lockSize = 0;
    DWORD lockFlags = 0;
    UINT lockCount = 0;  // lifetime count of locks, for tests
};

class VertexBuffer final : public IDirect3DVertexBuffer9 {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer();
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return core.AddRef(); }
    ULONG Release() override { return core.Release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    ResourceCore core;
    DWORD fvf;
    BufferData data;
};

class IndexBuffer final : public IDirect3DIndexBuffer9 {
public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer();
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return core.AddRef(); }
    ULONG Release() override { return core.Release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    ResourceCore core;
    D3DFORMAT format;
    BufferData data;
};

// ---------------------------------------------------------------------------------------------
// A surface: a texture level, an off-screen plain surface, a render target, the back buffer or a
// depth-stencil surface. Its pixels live in memory (`bits`, rows of `pitch` bytes); for a surface
// that the back end renders into (`gpuTarget`), the back end's copy is the true one and memory is
// refreshed on demand (Device::SyncToMemory).
enum class SurfaceKind { TextureLevel, OffscreenPlain, RenderTarget, BackBuffer, DepthStencil };

class Surface final : public IDirect3DSurface9 {
public:
    Surface(Device* device, SurfaceKind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
            Texture* container, UINT level, bool deviceOwned = false);
    ~Surface();
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetContainer(REFIID riid, void** container) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // Memory of the pixels (allocated on first use for back-end targets).
    BYTE* Bits();
    // After memory was written: tell the back end (and the container texture).
    void MemoryWritten();

    ResourceCore core;
    bool deviceOwned;  // back buffer, automatic depth buffer: the count is the program's references
    SurfaceKind kind;
    UINT width;
    UINT height;
    D3DFORMAT format;
    UINT pitch;
    std::vector<BYTE> bits;
    Texture* container;  // texture levels: the texture (counts are forwarded to it)
    UINT level;
    bool gpuTarget = false;    // the back end renders into it; memory may be stale
    bool memoryStale = false;  // gpuTarget: the back end has newer pixels than memory
    bool memoryDirty = true;   // memory has pixels the back end has not seen yet
    bool locked = false;
    DWORD lockFlags = 0;
};

class Texture final : public IDirect3DTexture9 {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture();
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return core.AddRef(); }
    ULONG Release() override { return core.Release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override { return lod; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirtyRect) override;

    ResourceCore core;
    D3DFORMAT format;
    UINT width;
    UINT height;
    std::vector<Surface*> levels;  // owned (deleted with the texture)
    DWORD lod = 0;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;
    bool dirty = true;  // some level changed since the back end last saw it
};

// ---------------------------------------------------------------------------------------------
// The state that every draw reads.
struct StreamBinding {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

struct LightSlot {
    D3DLIGHT9 light;
    bool enabled = false;
};

constexpr UINT kMaxStreams = 4;

struct DeviceState {
    DWORD renderStates[D3D9_RENDER_STATE_COUNT];
    DWORD stageStates[D3D9_MAX_TEXTURE_STAGES][D3D9_STAGE_STATE_COUNT];
    DWORD samplerStates[D3D9_MAX_SAMPLERS][D3D9_SAMPLER_STATE_COUNT];
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX textureTransforms[D3D9_MAX_TEXTURE_STAGES];
    D3DVIEWPORT9 viewport;
    RECT scissor;
    D3DMATERIAL9 material;
    std::vector<LightSlot> lights;
    Texture* textures[D3D9_MAX_TEXTURE_STAGES];
    StreamBinding streams[kMaxStreams];
    IndexBuffer* indices;
    DWORD fvf;
    VertexDeclaration* declaration;
    Surface* renderTarget;
    Surface* depthStencil;
    BOOL softwareVertexProcessing;
    // Change counters the back ends use to skip unchanged uploads.
    UINT transformSerial;
    UINT lightSerial;
    UINT renderStateSerial;
};

// A draw as the back end receives it.
struct DrawCall {
    D3DPRIMITIVETYPE primitiveType;
    bool indexed;
    INT baseVertexIndex;
    UINT minVertexIndex;
    UINT numVertices;
    UINT start;  // first vertex, or first index for indexed draws
    UINT primitiveCount;
    UINT elementCount;  // vertices or indices the primitives use
    // User-pointer draws: stream 0 and the indices come from memory.
    const void* userVertices = nullptr;
    UINT userStride = 0;
    const void* userIndices = nullptr;
    D3DFORMAT userIndexFormat = D3DFMT_INDEX16;
};

struct ClearCall {
    DWORD count;
    const D3DRECT* rects;
    DWORD flags;
    D3DCOLOR color;
    float z;
    DWORD stencil;
};

// The part that differs between OpenGL and recording.
class Renderer {
public:
    virtual ~Renderer() = default;
    // Called once the device object exists, and again by every successful reset.
    virtual HRESULT Configure(const D3DPRESENT_PARAMETERS& params) = 0;
    // Whether Direct3D 9 would count the device as lost now; with `sinceLastAsked` also when a loss
    // came and went since the last question (an operational device notices every loss).
    virtual bool LossCondition(bool sinceLastAsked) = 0;
    virtual void Clear(const ClearCall& clear) = 0;
    virtual void Draw(const DrawCall& draw) = 0;
    virtual HRESULT Present() = 0;
    // Copies between surfaces where the destination (or the source) is a back-end target.
    virtual void StretchToTarget(Surface* source, const RECT& sourceRect, Surface* dest, const RECT& destRect,
                                 D3DTEXTUREFILTERTYPE filter) = 0;
    // Brings the memory of a back-end target up to date.
    virtual void ReadTarget(Surface* surface) = 0;
    // Memory of a back-end target was written (lock, fill, copy): the back end takes the pixels.
    virtual void TargetMemoryWritten(Surface* surface) = 0;
    virtual void BufferUnlocked(ResourceCore& core, BufferData& data) = 0;
    virtual void BeginScene() {}
    virtual void EndScene() {}
    // Whether render targets are rendered by the back end (true) or plain memory (false).
    virtual bool RendersTargets() const = 0;
    // Around every device call (OpenGL context hand-over to and from other threads than the
    // device's); called only for a back end that sets handsOverThreads.
    virtual void EnterThread() {}
    virtual void LeaveThread() {}
    // A resource goes: the back end disposes of its object (at once, or later on its own thread).
    virtual void ReleaseBackend(ResourceCore& core) { core.backend.reset(); }
    virtual D3D9Recording* Recording() { return nullptr; }
    // Test control of the loss condition (recording back end only).
    virtual bool SetTestLoss(bool) { return false; }

    Device* device = nullptr;  // set by the device that owns the back end
    // False for a back end with no context to hand over: every device call then skips the two
    // calls above (the device reads it once, when it takes the back end).
    bool handsOverThreads = true;
};

class Direct3D;  // the IDirect3D9 implementation

class Device final : public ComObject<IDirect3DDevice9> {
public:
    Device(Direct3D* d3d, std::unique_ptr<Renderer> renderer, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
           const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps, const D3DDISPLAYMODE& desktop);
    ~Device() override;
    // Creates back buffer and depth buffer and sets the default state; false when the back end fails.
    HRESULT Initialize();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** vertexBuffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                          IDirect3DSurface9* destinationSurface, const POINT* destPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destinationTexture) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData,
                            UINT vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override;

    // Resource registry (pool rules).
    void Register(ResourceCore* core);
    void Unregister(ResourceCore* core);
    UINT LiveCount(D3DPOOL pool);
    // Memory of a back-end target brought up to date before the processor reads it.
    void SyncToMemory(Surface* surface);
    void SurfaceMemoryWritten(Surface* surface);
    void BufferUnlocked(ResourceCore& core, BufferData& data);
    bool RendersTargets() const { return renderer->RendersTargets(); }
    Renderer* Backend() { return renderer.get(); }
    std::recursive_mutex& Mutex() { return mutex; }

    enum class LostState { Operational, Lost, NotReset };
    LostState CurrentLostState() const { return lost; }
    // The device notices a loss at once (test control).
    void ForceLost() { lost = LostState::Lost; }

    const DeviceState& State() const { return deviceState; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params; }
    Surface* BackBuffer() const { return backBuffer; }
    Surface* AutoDepth() const { return autoDepth; }
    const D3DCAPS9& Caps() const { return deviceCaps; }
    bool InsideScene() const { return inScene; }

private:
    friend class DeviceLock;
    void SetDefaultState();
    void ReleaseBindings();
    HRESULT CreateSwapChainSurfaces();
    void DestroySwapChainSurfaces();
    HRESULT ValidateDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    bool CanDraw() const;
    void SetTargetRef(Surface*& slot, Surface* value);
    HRESULT CopyRect(Surface* src, const RECT& srcRect, Surface* dst, const RECT& dstRect, D3DTEXTUREFILTERTYPE filter);

    Direct3D* d3d;
    std::unique_ptr<Renderer> renderer;
    UINT adapter;
    D3DDEVTYPE deviceType;
    HWND focusWindow;
    DWORD behaviorFlags;
    D3DPRESENT_PARAMETERS params;
    D3DCAPS9 deviceCaps;
    D3DDISPLAYMODE desktop;
    DeviceState deviceState{};
    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
    LostState lost = LostState::Operational;
    bool inScene = false;
    std::recursive_mutex mutex;
    bool handsOverThreads;  // the back end's flag
    std::mutex registryMutex;
    std::set<ResourceCore*> resources;
};

// Locks the device for one call and hands the back end's context to a foreign thread. Taken by
// every device call, so it is inline and asks the back end only when it has a context to hand.
class DeviceLock {
public:
    explicit DeviceLock(Device* device) : device(device) {
        device->mutex.lock();
        if (device->handsOverThreads) device->renderer->EnterThread();
    }
    ~DeviceLock() {
        if (device->handsOverThreads) device->renderer->LeaveThread();
        device->mutex.unlock();
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    Device* device;
};

// Where a Direct3D object's adapters come from, and how its devices render.
class AdapterSource {
public:
    virtual ~AdapterSource() = default;
    virtual UINT AdapterCount() = 0;
    virtual void Identifier(UINT adapter, D3DADAPTER_IDENTIFIER9* id) = 0;
    virtual void DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual std::vector<D3DDISPLAYMODE> Modes(UINT adapter) = 0;
    virtual void Caps(UINT adapter, D3DCAPS9* caps) = 0;
    virtual bool DepthFormatSupported(D3DFORMAT format) = 0;
    virtual HMONITOR Monitor(UINT adapter) = 0;
    // The back-buffer size a windowed device gets when it asks for 0 x 0: the window's client area.
    virtual void WindowClientSize(HWND window, UINT* width, UINT* height) {
        *width = 640;
        *height = 480;
    }
    // A back end for a new device, or null with the failure in *result.
    virtual std::unique_ptr<Renderer> CreateRenderer(HWND window, const D3DPRESENT_PARAMETERS& params,
                                                     HRESULT* result) = 0;
};

class Direct3D final : public ComObject<IDirect3D9> {
public:
    explicit Direct3D(std::unique_ptr<AdapterSource> source);
    HRESULT QueryInterface(REFIID riid, void** object) override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HMONITOR GetAdapterMonitor(UINT adapter) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice9** returnedDeviceInterface) override;

    AdapterSource& Source() { return *source; }
    UINT failingCreateDeviceCalls = 0;

private:
    std::unique_ptr<AdapterSource> source;
};

// Helpers shared by the back ends.
bool IsGuid(REFIID a, const IID& b);
bool IsUnknownIid(REFIID riid);
void FillHardwareCaps(D3DCAPS9* caps);
std::unique_ptr<AdapterSource> CreateRecordingSource(const D3D9TestConfig& config);
// The OpenGL back end's adapters (SDL displays); null when SDL video cannot start.
std::unique_ptr<AdapterSource> CreateGlAdapterSource();

}  // namespace d3d9impl
