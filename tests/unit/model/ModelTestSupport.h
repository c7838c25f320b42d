// Shared fixture of the model and particle tests: a headless window, a recording Direct3D device
// whose capabilities the test chooses, a private particle pool and models built from records.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/model/AvrWriter.h"
#include "tests/unit/model/HeadlessScene.h"

class ModelDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        window = modeltest::OpenHeadlessWindow("model test", "test", 640, 480);
        ASSERT_NE(window, nullptr);
        LoadDefaultConfig();
        FillRandomTables(1234);
        pool = std::make_unique<ParticleSystem>(poolSize, false);
    }

    void TearDown() override {
        instances.clear();  // before the models and the pool they use
        models.clear();
        pool.reset();
        if (GetDevice()) GetDevice()->EndScene();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("model test", nullptr);
    }

    // Creates the device from `config` (change it first to choose capabilities).
    void CreateDevice() {
        D3D9UseRecordingBackend(&config);
        ASSERT_TRUE(CreateDirect3D());
        ASSERT_TRUE(CreateRenderDevice(window, 0, 0, 640, 480, 0, 24, 2));
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);  // draws are recorded inside a scene
    }
    void WithoutTweening() { config.caps.VertexProcessingCaps &= ~D3DVTXPCAPS_TWEENING; }

    Model* Build(const ModelFileData& data) {
        auto model = std::make_unique<Model>(pool.get());
        EXPECT_TRUE(model->LoadFromData(data));
        models.push_back(std::move(model));
        return models.back().get();
    }

    // A bound instance playing animation 0 with the given flags, registered with the pool.
    ModelInstance* Play(Model* model, std::uint8_t flags = InstanceEmit | InstanceDrawParticles) {
        auto instance = std::make_unique<ModelInstance>();
        model->BindInstance(instance.get());
        instance->instanceFlags = flags;
        if (model->animationCount) instance->SetAnimation(0);
        pool->RegisterInstance(instance.get());
        instances.push_back(std::move(instance));
        return instances.back().get();
    }

    const D3D9Recording& Recording() { return *D3D9GetRecording(GetDevice()); }

    unsigned poolSize = ParticleSystem::PoolSize;
    D3D9TestConfig config;
    HWND window = nullptr;
    std::unique_ptr<ParticleSystem> pool;
    std::vector<std::unique_ptr<Model>> models;
    std::vector<std::unique_ptr<ModelInstance>> instances;
};

inline unsigned ListLength(const Particle* p) {
    unsigned n = 0;
    for (; p; p = p->next) ++n;
    return n;
}

// One emitter with nothing random: base values only, no affectors.
inline ModelFileEmitter PlainEmitter() {
    ModelFileEmitter e;
    e.enabled = 1;
    e.lifeBase = 10.0f;
    for (float& c : e.colour0Base) c = 1.0f;
    for (float& c : e.colour1Base) c = 0.5f;
    e.size0Base = 2.0f;
    e.size1Base = 4.0f;
    return e;
}
