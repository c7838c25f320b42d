// Feeds arbitrary bytes to the ".avr2" reader; a damaged file must be refused without a read
// outside its bytes. A file that is accepted is built into a Model on a recording device and
// played and drawn for a few frames, so that every index the renderer follows is exercised.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ModelFile.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/model/HeadlessScene.h"

namespace {

ParticleSystem* g_Pool = nullptr;

void Play(Model& model) {
    ModelInstance instance;
    model.BindInstance(&instance);
    instance.instanceFlags = InstanceEmit | InstanceDrawParticles;
    if (model.animationCount) instance.SetAnimation(0);
    g_Pool->RegisterInstance(&instance);
    for (int frame = 0; frame < 3; ++frame) {
        instance.Advance(0.05f);
        instance.Render(0.0f, 0.0f, 0.0f, 0.3f * frame);
        if (model.animationCount > 1 && frame == 1) instance.BlendTo(1, 0.1f);
    }
    g_Pool->RenderPointSprites();
    D3D9ClearRecording(GetDevice());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static D3D9TestConfig config;
    D3D9DefaultTestConfig(&config);
    HWND window = modeltest::OpenHeadlessWindow("model fuzz", "fuzz", 64, 64);
    D3D9UseRecordingBackend(&config);
    CreateDirect3D();
    CreateRenderDevice(window, 0, 0, 64, 64, 0, 24, 2);
    if (GetDevice()) GetDevice()->BeginScene();
    LoadDefaultConfig();
    FillRandomTables(3);
    g_Pool = new ParticleSystem(300, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ModelFileData parsed;
    if (ParseModelFile(data, size, &parsed)) {
        // The accepted records keep the promises the renderer relies on.
        for (const ModelFileAnimation& a : parsed.animations)
            for (const ModelKeyframe& k : a.keyframes)
                if (k.meshFrame >= parsed.header.frameCount) __builtin_trap();
        for (std::uint16_t i : parsed.indices)
            if (i >= parsed.header.vertexCount) __builtin_trap();
        // Keep device allocations small: skip building models of more than 64 K vertices.
        if (static_cast<std::uint64_t>(parsed.header.vertexCount) * parsed.header.frameCount < 65536) {
            Model model(g_Pool);
            if (model.LoadFromData(parsed)) Play(model);
        }
    }
    ModelByteReader reader(data, size);
    ModelFileEmitter emitter;
    ParseModelEmitter(reader, static_cast<std::uint8_t>(size & 0x7F), &emitter);
    return 0;
}
