// A tweened, lit model with a particle emitter drawn on the OpenGL device under X, checked by
// reading back the frame: the mesh appears where the half-way morph puts it, lit by the light,
// and the emitter's particles appear where its tag frame places them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "engine/model/ParticleVertexBuffer.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/win32/Win32Window.h"
#include "tests/support/engine/BackBufferPixels.h"

namespace {

constexpr UINT Width = 640;
constexpr UINT Height = 480;

// A 200 x 200 square in the play plane, facing the camera; frame 0 centred at x = -100, frame 1
// at x = +100, so the half-way morph is centred at the origin. Tag 0 sits 150 up the screen.
ModelFileData Square() {
    ModelFileData d;
    d.header.triangleCount = 2;
    d.header.vertexCount = 4;
    d.header.frameCount = 2;
    d.header.tagCount = 1;
    for (int f = 0; f < 2; ++f) {
        const float cx = f == 0 ? -100.0f : 100.0f;
        ModelFileFrame frame;
        const float corners[4][2] = {{-100, 100}, {100, 100}, {100, -100}, {-100, -100}};
        for (auto& c : corners) {
            const float v[6] = {cx + c[0], 0.0f, c[1], 0.0f, 1.0f, 0.0f};
            frame.vertices.insert(frame.vertices.end(), v, v + 6);
        }
        frame.tags.push_back(ModelTag{{0, 10, 150}, {0, 0, 0, 1}});
        d.frames.push_back(frame);
    }
    d.indices = {0, 1, 2, 0, 2, 3};
    d.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    ModelFileAnimation idle;
    idle.name = "IDLE";
    idle.keyframes = {ModelKeyframe{0, {}, 1.0f, {}}, ModelKeyframe{1, {}, 1.0f, {}}};
    d.animations = {idle};
    d.header.animationCount = 1;
    ModelFileEmitter e;
    e.enabled = 1;
    e.windowStart = 0.2f;  // opens during the first advance: the burst comes due
    e.burst = 5.0f;
    e.lifeBase = 100.0f;
    e.originTag = 1;
    e.colour0Base[1] = e.colour0Base[3] = 1.0f;  // opaque green
    e.colour1Base[1] = e.colour1Base[3] = 1.0f;
    e.size0Base = e.size1Base = 20.0f;
    e.blendMode = 1;  // additive
    d.emitters = {e};
    d.header.emitterCount = 1;
    return d;
}

class ModelScene : public ::testing::Test {
public:
    void SetUp() override {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "model scene";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "model scene", "model scene", WS_VISIBLE, 0, 0, Width, Height, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(CreateDirect3D());
        ASSERT_TRUE(CreateRenderDevice(window, 0, 0, Width, Height, 0, 24, 2));
        LoadDefaultConfig();
        FillRandomTables(5);
        pool = std::make_unique<ParticleSystem>(100, false);
    }
    void TearDown() override {
        instance.reset();
        model.reset();
        pool.reset();
        ParticleVertexBuffer::DestroyInstance();
        DestroyDynamicVertexBuffer();
        ReleaseRenderDevice();
        DestroyWindow(window);
        UnregisterClassA("model scene", nullptr);
    }

    // Reads the back buffer into `pixels` (0x00RRGGBB, row-major).
    bool ReadBack() {
        UINT width = 0, height = 0;
        return backbuffer::ReadPixels(pixels, width, height);
    }
    void DrawScene(bool quads);
    // Begins a frame seen from straight above, cleared to `clear`, culling off, lighting on with no
    // ambient light and one white directional light shining along `direction`.
    bool BeginLitScene(D3DCOLOR clear, D3DVECTOR direction) {
        IDirect3DDevice9* device = GetDevice();
        const D3DXVECTOR3 eye(0, 1000, 0), at(0, 0, 0), up(0, 0, 1);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, float(Width) / float(Height), 500.0f, 1500.0f);
        if (device->BeginScene() != D3D_OK) return false;
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
        light.Direction = direction;
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        return true;
    }
    // The pixel where a world point lands.
    DWORD At(float x, float y, float z) {
        D3DXVECTOR3 world(x, y, z), screen;
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DVIEWPORT9 viewport{0, 0, Width, Height, 0.0f, 1.0f};
        D3DXVec3Project(&screen, &world, &viewport, &projection, &view, &identity);
        const int px = static_cast<int>(screen.x), py = static_cast<int>(screen.y);
        return pixels.at(static_cast<std::size_t>(py) * Width + static_cast<std::size_t>(px));
    }

    HWND window = nullptr;
    std::unique_ptr<ParticleSystem> pool;
    std::unique_ptr<Model> model;
    std::unique_ptr<ModelInstance> instance;
    D3DXMATRIX view, projection;
    std::vector<DWORD> pixels;
};

// Draws the square half-way through its morph, lit red, then its particles with one renderer,
// and checks the frame.
void DrawAndCheck(ModelScene& scene, bool quads);

TEST_F(ModelScene, TweenedLitModelAndPointSpriteParticlesAppear) {
    ASSERT_TRUE(SupportsPointSprites());
    DrawAndCheck(*this, false);
}

TEST_F(ModelScene, TweenedLitModelAndQuadParticlesAppear) { DrawAndCheck(*this, true); }

void ModelScene::DrawScene(bool quads) {
    IDirect3DDevice9* device = GetDevice();
    model = std::make_unique<Model>(pool.get());
    ASSERT_TRUE(model->LoadFromData(Square()));
    instance = std::make_unique<ModelInstance>();
    model->BindInstance(instance.get());
    instance->instanceFlags = InstanceEmit | InstanceDrawParticles;
    instance->SetAnimation(0);
    pool->RegisterInstance(instance.get());
    instance->Advance(0.5f);  // half-way from frame 0 to frame 1; the burst is owed

    ASSERT_TRUE(BeginLitScene(0xFF000000, D3DVECTOR{0, -1, 0}));
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1, 0, 0, 1};
    material.Ambient = D3DCOLORVALUE{1, 0, 0, 1};
    device->SetMaterial(&material);
    device->SetTexture(0, nullptr);
    instance->Render(0, 0, 0, 0);
    EXPECT_EQ(instance->CountLiveParticles(), 5u);
    // As the stage does before its particles: lighting off (the quad renderer leaves it as set).
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (quads) {
        pool->RenderQuads(&view);
    } else {
        pool->RenderPointSprites();
    }
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_TRUE(ReadBack());
}

void DrawAndCheck(ModelScene& scene, bool quads) {
    scene.DrawScene(quads);
    if (::testing::Test::HasFatalFailure()) return;
    auto At = [&](float x, float y, float z) {
        return scene.At(x, y, z);
    };

    const DWORD lit = At(0, 0, -50);  // the morphed square covers x -100 .. 100
    EXPECT_GE((lit >> 16) & 0xFF, 0xF0u) << std::hex << lit;
    EXPECT_LE(lit & 0xFFFF, 0x1010u) << std::hex << lit;
    EXPECT_EQ(At(-150, 0, -50), 0u);  // frame 0 alone would cover it
    EXPECT_EQ(At(150, 0, -50), 0u);   // frame 1 alone would cover it
    const DWORD particle = At(0, 10, 150);
    EXPECT_GE((particle >> 8) & 0xFF, 0xF0u) << std::hex << particle;
    EXPECT_EQ(At(0, 0, 300), 0u);
}

TEST_F(ModelScene, LightFromBehindLeavesTheModelDark) {
    IDirect3DDevice9* device = GetDevice();
    ModelFileData d = Square();
    d.emitters.clear();
    d.header.emitterCount = 0;
    model = std::make_unique<Model>(pool.get());
    ASSERT_TRUE(model->LoadFromData(d));
    instance = std::make_unique<ModelInstance>();
    model->BindInstance(instance.get());
    instance->SetAnimation(0);
    instance->Advance(0.5f);
    // The light shines away from the camera: N . L < 0.
    ASSERT_TRUE(BeginLitScene(0xFF0000FF, D3DVECTOR{0, 1, 0}));
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetTexture(0, nullptr);
    instance->Render(0, 0, 0, 0);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(At(0, 0, -50), 0u);        // drawn, but black
    EXPECT_EQ(At(-150, 0, -50), 0xFFu);  // the clear colour around it
}

}  // namespace
