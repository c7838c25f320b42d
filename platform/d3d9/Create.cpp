// Entry points: Direct3DCreate9, the recording back end's configuration and test controls.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/d3d9/DeviceObjects.h"

using namespace d3d9impl;

namespace {
// Guards g_recordingConfig, which D3D9UseRecordingBackend may replace while another thread is in
// Direct3DCreate9.
std::mutex g_switchMutex;
std::optional<D3D9TestConfig> g_recordingConfig;

// An unchecked downcast: the pointer must be a Device from this implementation, as any other
// IDirect3DDevice9 would be undefined behaviour.
Device* AsDevice(IDirect3DDevice9* device) { return static_cast<Device*>(device); }
}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != 31 && sdkVersion != D3D_SDK_VERSION) return nullptr;
    {
        std::lock_guard<std::mutex> guard(g_switchMutex);
        // The lock is held until the object is built, because the configuration is passed by
        // reference and could otherwise change midway.
        if (g_recordingConfig) return Direct3DCreate9Recording(*g_recordingConfig);
    }
    std::unique_ptr<AdapterSource> source = CreateGlAdapterSource();
    if (!source) return nullptr;
    return new Direct3D(std::move(source));
}

// Starts from a fresh value so that the modes appended below do not pile up on a reused
// configuration. Two formats times six sizes give 12 modes, the R5G6B5 ones first.
void D3D9DefaultTestConfig(D3D9TestConfig* config) {
    *config = D3D9TestConfig{};
    FillHardwareCaps(&config->caps);
    config->adapterCount = 1;
    config->desktopMode = {1920, 1200, 60, D3DFMT_X8R8G8B8};
    const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1200}};
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
        for (const auto& s : sizes) config->modes.push_back({s[0], s[1], 60, f});
    config->depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8};
    config->failingCreateDeviceCalls = 0;
    config->recordVertexData = true;
    config->recordMode = D3D9RecordMode::Full;
}

IDirect3D9* Direct3DCreate9Recording(const D3D9TestConfig& config) {
    auto* d3d = new Direct3D(CreateRecordingSource(config));
    d3d->failingCreateDeviceCalls = config.failingCreateDeviceCalls;
    return d3d;
}

// Keeps its own copy, so the caller's configuration may go away afterwards. The switch affects
// later Direct3DCreate9 calls, not objects that already exist; null turns it off.
void D3D9UseRecordingBackend(const D3D9TestConfig* config) {
    std::lock_guard<std::mutex> guard(g_switchMutex);
    if (config)
        g_recordingConfig = *config;
    else
        g_recordingConfig.reset();
}

// Hands out the back end's pointer, not a copy. It can be null, which D3D9ClearRecording also
// allows for.
const D3D9Recording* D3D9GetRecording(IDirect3DDevice9* device) {
    if (!device) return nullptr;
    return AsDevice(device)->Backend()->Recording();
}

void D3D9ClearRecording(IDirect3DDevice9* device) {
    if (!device) return;
    DeviceLock lock(AsDevice(device));
    if (D3D9Recording* rec = AsDevice(device)->Backend()->Recording()) {
        // Keep the storage: a test that clears every frame does not pay for it again.
        rec->draws.clear();
        rec->clears.clear();
        rec->stretches.clear();
        rec->drawCount = rec->clearCount = 0;
        rec->beginSceneCount = rec->endSceneCount = rec->presentCount = rec->resetCount = 0;
    }
}

bool D3D9LoseDevice(IDirect3DDevice9* device) {
    if (!device) return false;
    Device* d = AsDevice(device);
    DeviceLock lock(d);
    // The back end is asked first; if it refuses the simulated loss, the device is not marked as
    // lost.
    if (!d->Backend()->SetTestLoss(true)) return false;
    d->ForceLost();
    return true;
}

bool D3D9MakeDeviceResettable(IDirect3DDevice9* device) {
    if (!device) return false;
    Device* d = AsDevice(device);
    DeviceLock lock(d);
    // Changes the back end's setting only; the mark left by ForceLost is not touched here.
    return d->Backend()->SetTestLoss(false);
}

UINT D3D9LiveResourceCount(IDirect3DDevice9* device, D3DPOOL pool) {
    if (!device) return 0;
    return AsDevice(device)->LiveCount(pool);
}
