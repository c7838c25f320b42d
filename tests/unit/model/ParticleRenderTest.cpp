// The point-sprite and quad renderers on the recording device: batches, states, blending,
// vertices and the ring-wise buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleVertexBuffer.h"
#include "tests/unit/model/ModelTestSupport.h"

namespace {

// Direct3D 9 takes float render states as a DWORD holding the float's bit pattern, so expected
// values are built by copying the bytes. A cast would convert the number instead: 120.0f has to
// become 0x42F00000, not 120.
DWORD Bits(float f) {
    DWORD b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Each test fills emitters through Spawn, clears the recording and calls a renderer of the pool.
// The recording then holds only that renderer's batches, with the states, textures and vertices in
// force at each draw.
class ParticleRender : public ModelDeviceTest {
protected:
    // The base SetUp fills config with defaults and CreateDevice hands it to the recording
    // backend, so the vertex data switch has to be set between the two.
    void SetUp() override {
        ModelDeviceTest::SetUp();
        config.recordVertexData = true;
        CreateDevice();
    }
    // Textures and vertex buffers belong to the device, so they go before the base class releases
    // it. The slot pointers are cleared first because `created` holds the reference to each
    // texture, which is released here exactly once.
    void TearDown() override {
        for (TextureResource& t : fakeTextures) t.texture = nullptr;
        for (IDirect3DTexture9* t : created) t->Release();
        ParticleVertexBuffer::DestroyInstance();
        DestroyDynamicVertexBuffer();
        ModelDeviceTest::TearDown();
    }

    // A model with one emitter per blend mode given, each at its own texture slot.
    ModelInstance* Emitters(const std::vector<std::uint8_t>& blendModes, std::uint8_t flags = InstanceDrawParticles) {
        ModelFileData d = MakeSampleModel(3, 1, 0, false);
        for (std::size_t k = 0; k < blendModes.size(); ++k) {
            ModelFileEmitter e = PlainEmitter();
            e.blendMode = blendModes[k];
            // Four columns to a row: emitter 5 would get row 1, column 1.
            e.textureRow = static_cast<std::uint8_t>(k / 4);
            e.textureColumn = static_cast<std::uint8_t>(k % 4);
            d.emitters.push_back(e);
        }
        // The count in the header is stored apart from the vector and has to agree with it.
        d.header.emitterCount = static_cast<std::uint8_t>(blendModes.size());
        return Play(Build(d), flags);
    }
    // Writes the emitter's accumulator directly, and Render turns it into particles, so 3.0f
    // yields three without any time passing. The accumulator is used up by this, and a later
    // Render adds no more.
    void Spawn(ModelInstance* i, unsigned emitter, float count) {
        i->emitterStates[emitter].accumulator = count;
        i->Render(0, 0, 0, 0);
    }
    // Puts a texture of the device into a particle texture slot.
    IDirect3DTexture9* FakeTexture(unsigned slot) {
        // The reference from CreateTexture is kept in `created`; the slot only borrows the
        // pointer.
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(GetDevice()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        created.push_back(t);
        fakeTextures[slot].texture = t;
        pool->textures[slot] = &fakeTextures[slot];
        return t;
    }
    // Returns a copy, which stays valid when the recording is cleared or grows.
    std::vector<D3D9RecordedDraw> Draws() {
        const auto& d = Recording().draws;
        return std::vector<D3D9RecordedDraw>(d.begin(), d.end());
    }

    // Indexed by the same slot number as the pool's texture table, so a slot passed to FakeTexture
    // must be below 16.
    TextureResource fakeTextures[16];
    std::vector<IDirect3DTexture9*> created;
};

TEST_F(ParticleRender, EachBlendModeSetsItsDestinationBlend) {
    // Mode 7 stands for a value without a blend of its own: it is expected to blend like mode 0.
    ModelInstance* i = Emitters({0, 7, 1, 2});
    for (unsigned e = 0; e < 4; ++e) Spawn(i, e, 1.0f);
    // The burst belongs to no emitter and forms the fifth batch. Both its particles are expected
    // back, so the default quality must not scale the count down.
    pool->Emit(0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 2, 5.0f);
    D3D9ClearRecording(GetDevice());
    pool->RenderPointSprites();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 5u);
    const DWORD expected[5] = {D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR,
                               D3DBLEND_ONE};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(draws[k].renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA)) << k;
        EXPECT_EQ(draws[k].renderStates[D3DRS_DESTBLEND], expected[k]) << k;
        EXPECT_EQ(draws[k].primitiveType, D3DPT_POINTLIST);
    }
    EXPECT_EQ(draws[4].primitiveCount, 2u);  // the free-standing batch comes last
}

TEST_F(ParticleRender, PointSpritesSetTheirStatesAndWriteOneVertexPerParticle) {
    ModelInstance* i = Emitters({1});
    Spawn(i, 0, 3.0f);
    // The head of the list is the newest particle and is written first, so the values set here
    // appear in vertex 0.
    Particle* p = i->emitterStates[0].particles;
    p->position = D3DXVECTOR3(1, 2, 3);
    p->size = 7.0f;
    p->colour[0] = 1.0f;
    p->colour[1] = 0.5f;
    p->colour[2] = 0.0f;
    p->colour[3] = 1.2f;
    D3D9ClearRecording(GetDevice());
    pool->RenderPointSprites();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const D3D9RecordedDraw& d = draws[0];
    EXPECT_EQ(d.primitiveCount, 3u);
    EXPECT_EQ(d.fvf, ParticleVertexFVF);
    // Position, size and colour: five values of 4 bytes.
    EXPECT_EQ(d.streams[0].stride, 20u);
    EXPECT_EQ(d.streams[0].buffer, g_ParticleVertexBuffer->buffer);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_ALPHABLENDENABLE, TRUE},     {D3DRS_ZWRITEENABLE, FALSE},     {D3DRS_ALPHAREF, 10},
                  {D3DRS_CULLMODE, D3DCULL_NONE},     {D3DRS_POINTSPRITEENABLE, TRUE}, {D3DRS_POINTSCALEENABLE, TRUE},
                  {D3DRS_ALPHATESTENABLE, FALSE},     {D3DRS_LIGHTING, FALSE},         {D3DRS_POINTSCALE_A, Bits(0.0f)},
                  {D3DRS_POINTSCALE_B, Bits(120.0f)}, {D3DRS_POINTSCALE_C, Bits(0.0f)}};
    for (auto s : states) EXPECT_EQ(d.renderStates[s.state], s.value) << s.state;
    // Particle positions are already in world space, so the world matrix must not move or scale
    // them.
    EXPECT_FLOAT_EQ(d.world._11, 1.0f);
    EXPECT_FLOAT_EQ(d.world._41, 0.0f);
    ASSERT_GE(d.vertexData.size(), 3 * sizeof(ParticleVertex));
    ParticleVertex v;
    std::memcpy(&v, d.vertexData.data(), sizeof v);  // newest first
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_EQ(v.size, 7.0f);
    // Alpha, red, green, blue: 1.2 x 255 = 306 = 0x132 keeps its low byte 0x32, 1.0 gives 0xFF,
    // 0.5 gives 127.5, cut to 0x7F, and 0 gives 0x00.
    EXPECT_EQ(v.colour, 0x32FF7F00u);
    // Starts at 1 so that a query that writes nothing cannot pass for a state switched off again.
    DWORD sprites = 1;
    GetDevice()->GetRenderState(D3DRS_POINTSPRITEENABLE, &sprites);
    EXPECT_EQ(sprites, static_cast<DWORD>(FALSE));
}

TEST_F(ParticleRender, TexturesComeFromTheSlotsOrStayAsBound) {
    ModelInstance* i = Emitters({0, 0, 0});  // slots 0, 1, 2
    for (unsigned e = 0; e < 3; ++e) Spawn(i, e, 1.0f);
    IDirect3DTexture9* first = FakeTexture(0);
    IDirect3DTexture9* third = FakeTexture(2);
    IDirect3DTexture9* burst = FakeTexture(ParticleSystem::FreeStandingTextureSlot);
    pool->Emit(0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 5.0f);
    D3D9ClearRecording(GetDevice());
    pool->RenderPointSprites();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].textures[0], first);
    EXPECT_EQ(draws[1].textures[0], first);  // slot 1 is empty: the texture bound before stays
    EXPECT_EQ(draws[2].textures[0], third);
    EXPECT_EQ(draws[3].textures[0], burst);
}

TEST_F(ParticleRender, UndrawnOrEmptyInstancesMakeNoBatchAndNoLock) {
    ModelInstance* whenDrawn = Emitters({0}, InstanceDrawParticlesWhenDrawn);
    Spawn(whenDrawn, 0, 2.0f);
    // Render in Spawn marked the instance as drawn; Advance withdraws that, even with a step of
    // zero, and its two live particles are skipped.
    whenDrawn->Advance(0.0f);  // advanced, not drawn since
    ModelInstance* empty = Emitters({0, 1});
    (void)empty;
    ParticleVertexBuffer* vb = ParticleVertexBuffer::Instance();
    // A lock moves `next` on by the number of vertices, so an unchanged value shows that the
    // buffer was not locked.
    const UINT next = vb->next;
    D3D9ClearRecording(GetDevice());
    pool->RenderPointSprites();
    EXPECT_TRUE(Recording().draws.empty());
    EXPECT_EQ(vb->next, next);
    whenDrawn->Render(0, 0, 0, 0);
    D3D9ClearRecording(GetDevice());
    pool->RenderPointSprites();
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(Recording().draws[0].primitiveCount, 2u);
}

TEST_F(ParticleRender, PointSpriteBufferRestartsWhenABatchDoesNotFit) {
    const struct {
        float second;
        bool restarts;
    } cases[] = {{1500.0f, true}, {1000.0f, false}};
    for (auto c : cases) {
        // A new buffer for each case, so that the 4000 vertices start at 0.
        ParticleVertexBuffer::DestroyInstance();
        ModelInstance* i = Emitters({0});
        Spawn(i, 0, 4000.0f);
        pool->RenderPointSprites();
        // Takes the first instance off the pool's list and frees its particles; otherwise the next
        // render would draw its batch too.
        i->Clear();
        ModelInstance* j = Emitters({0});
        Spawn(j, 0, c.second);
        D3D9ClearRecording(GetDevice());
        pool->RenderPointSprites();
        ASSERT_EQ(Recording().draws.size(), 1u);
        EXPECT_EQ(Recording().draws[0].startVertex, c.restarts ? 0u : 4000u);
        EXPECT_EQ(g_ParticleVertexBuffer->lastLockFlags, c.restarts ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
        j->Clear();
    }
}

TEST_F(ParticleRender, PointSpriteBufferGrowsAndReturnsToItsFirstSizeAfterAReset) {
    ParticleVertexBuffer* vb = ParticleVertexBuffer::Instance();
    EXPECT_EQ(vb->capacity, 5000u);
    // A batch larger than the buffer re-creates it at 2 x count + 10 and binds it again.
    ParticleVertex* v = nullptr;
    EXPECT_EQ(vb->Lock(6000, &v), 0u);
    ASSERT_TRUE(vb->Unlock());
    EXPECT_EQ(vb->capacity, 12010u);
    EXPECT_NE(vb->buffer, nullptr);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0, stride = 0;
    GetDevice()->GetStreamSource(0, &bound, &offset, &stride);
    EXPECT_EQ(bound, vb->buffer);
    EXPECT_EQ(stride, 20u);
    // GetStreamSource adds a reference to the buffer it returns, which has to be given back before
    // the reset.
    if (bound) bound->Release();
    // The scene opened by CreateDevice is closed before the device is lost and reopened at the
    // end, since TearDown ends a scene again.
    GetDevice()->EndScene();
    ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
    ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
    ASSERT_TRUE(ResetRenderDevice());
    // The reset drops the grown buffer and makes a new one at the starting size, with writing back
    // at vertex 0.
    EXPECT_EQ(vb->capacity, 5000u);
    EXPECT_EQ(vb->next, 0u);
    EXPECT_NE(vb->buffer, nullptr);
    GetDevice()->BeginScene();
}

TEST_F(ParticleRender, QuadsFaceTheCameraAndGrowTheDynamicBuffer) {
    ModelInstance* i = Emitters({1});
    Spawn(i, 0, 200.0f);
    Particle* p = i->emitterStates[0].particles;
    p->position = D3DXVECTOR3(10, 0, 20);
    p->size = 2.0f;
    D3DXMATRIX view;
    // The view runs straight down the Y axis, so up has to be another axis: with +Y the look-at
    // matrix would be degenerate.
    const D3DXVECTOR3 eye(0, 1000, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3D9ClearRecording(GetDevice());
    pool->RenderQuads(&view);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const D3D9RecordedDraw& d = draws[0];
    EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLELIST);
    // Two triangles for each of the 200 particles, hence 1200 vertices; the dynamic buffer grows
    // by the same 2 x count + 10 rule to 2410.
    EXPECT_EQ(d.primitiveCount, 400u);
    EXPECT_EQ(d.startVertex, 0u);
    EXPECT_EQ(d.fvf, WorldVertexFVF);
    EXPECT_EQ(d.streams[0].stride, 24u);
    EXPECT_EQ(DynamicVertexBuffer::Instance()->capacity, 2u * 1200u + 10u);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_FOGENABLE, FALSE},       {D3DRS_ALPHAREF, 10},
                  {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}};
    for (auto s : states) EXPECT_EQ(d.renderStates[s.state], s.value) << s.state;
    // Seen from above with +Z up the screen the camera's right is +X and its up +Z.
    ASSERT_GE(d.vertexData.size(), 6 * sizeof(WorldVertex));
    WorldVertex v[6];
    std::memcpy(v, d.vertexData.data(), sizeof v);
    const struct {
        float x, z, u, v;
    } corners[6] = {{8, 22, 0, 0}, {8, 18, 0, 1}, {12, 18, 1, 1}, {8, 22, 0, 0}, {12, 18, 1, 1}, {12, 22, 1, 0}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(v[k].x, corners[k].x, 1e-4f) << k;
        EXPECT_NEAR(v[k].y, 0.0f, 1e-4f) << k;
        EXPECT_NEAR(v[k].z, corners[k].z, 1e-4f) << k;
        EXPECT_EQ(v[k].u, corners[k].u);
        EXPECT_EQ(v[k].v, corners[k].v);
        EXPECT_EQ(v[k].colour, v[0].colour);
    }
}

}  // namespace
