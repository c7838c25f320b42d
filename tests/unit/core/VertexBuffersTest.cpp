/*
 * Tests the two vertex buffer holders, one for screen quads and one for world vertices, and the
 * drawing functions that use the quad holder. Lock hands out room from the front of the buffer to
 * its end, discards and starts again when the rest is too small, and makes a larger buffer when
 * the request exceeds the capacity. The holders sit in the device's lost, reset and destroy
 * callback lists, which is how they release their default-pool buffer before a reset and get one
 * of the first size after it. Some tests use local holders, others the singletons, which the
 * fixture destroys before the device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/Callback.h"
#include "engine/core/VertexBuffers.h"
#include "tests/unit/core/RecordingDeviceFixture.h"

namespace {

// A holder adds one node to each device callback list, so the count tells how many holders are
// registered.
int CountNodes(CallbackList* list) {
    int n = 0;
    for (Callback* node = list->first; node != nullptr; node = node->next) ++n;
    return n;
}

D3DVERTEXBUFFER_DESC Desc(IDirect3DVertexBuffer9* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    return desc;
}

class VertexBuffers : public RecordingDeviceTest {
protected:
    // The singletons outlive the test body, so they are destroyed here, while the device still
    // exists. Both calls also run after tests that made no singleton.
    void TearDown() override {
        DestroyQuadVertexBuffer();
        DestroyDynamicVertexBuffer();
        RecordingDeviceTest::TearDown();
    }
    // Takes the device through the order Direct3D demands: lost, ready for reset, reset. A failed
    // ASSERT returns only from this helper, and the calling test goes on.
    void LoseAndReset() {
        ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
        ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
        ASSERT_TRUE(ResetRenderDevice());
    }
};

TEST_F(VertexBuffers, FirstSizesInTheDefaultPool) {
    ASSERT_TRUE(CreateDevice());
    const struct {
        // The array owns both holders until the test ends, so the callback counts below find one
        // node from each.
        std::unique_ptr<HeldVertexBuffer> holder;
        UINT size;
        // Vertices times stride: 2000 * 28 = 56000 for quads and 1000 * 24 = 24000 for world
        // vertices.
        UINT bytes;
        DWORD fvf;
    } cases[] = {{std::make_unique<QuadVertexBuffer>(), 2000, 56000, 0x144},
                 {std::make_unique<DynamicVertexBuffer>(), 1000, 24000, 0x142}};
    for (const auto& c : cases) {
        ASSERT_NE(c.holder->buffer, nullptr);
        EXPECT_EQ(c.holder->capacity, c.size);
        EXPECT_EQ(c.holder->freeVertices, c.size);
        EXPECT_EQ(c.holder->next, 0u);
        const D3DVERTEXBUFFER_DESC desc = Desc(c.holder->buffer);
        EXPECT_EQ(desc.Size, c.bytes);
        EXPECT_EQ(desc.FVF, c.fvf);
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    }
    EXPECT_EQ(CountNodes(GetDeviceLostCallbacks()), 2);
    EXPECT_EQ(CountNodes(GetDeviceResetCallbacks()), 2);
    EXPECT_EQ(CountNodes(GetDeviceDestroyCallbacks()), 2);
}

TEST_F(VertexBuffers, RingWiseLocks) {
    ASSERT_TRUE(CreateDevice());
    QuadVertexBuffer quads;
    const struct {
        UINT count;
        UINT first;
        DWORD flags;
        // The steps build on each other. After 1990 of 2000 vertices 10 are free, and a lock of 10
        // still fits. The next single vertex does not, so it discards, starts at 0 and leaves
        // 1999. Four more leave 1995, so 1996 is one too many and discards again, leaving 4.
        UINT freeAfter;
    } steps[] = {
        {1990, 0, D3DLOCK_NOOVERWRITE, 10}, {10, 1990, D3DLOCK_NOOVERWRITE, 0},  // exactly the rest: no discard
        {1, 0, D3DLOCK_DISCARD, 1999},                                           // one more: discard, from the front
        {4, 1, D3DLOCK_NOOVERWRITE, 1995},  {1996, 0, D3DLOCK_DISCARD, 4},
        {2000, 0, D3DLOCK_DISCARD, 0},  // the whole buffer
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.count);
        ScreenVertex* v = nullptr;
        EXPECT_EQ(quads.Lock(step.count, &v), step.first);
        ASSERT_NE(v, nullptr);
        // Writing the first and the last vertex touches both ends of the locked room.
        v[0].x = 1.0f;
        v[step.count - 1].x = 2.0f;
        EXPECT_TRUE(quads.Unlock());
        EXPECT_EQ(quads.lastLockFlags, step.flags);
        EXPECT_EQ(quads.freeVertices, step.freeAfter);
        // next may stand at the very end, as after 1990 + 10 = 2000; going back to the front is
        // left to the following lock.
        EXPECT_EQ(quads.next, step.first + step.count);
        EXPECT_EQ(quads.capacity, 2000u);
    }
}

TEST_F(VertexBuffers, GrowthRecreatesAndBindsTheLargerBuffer) {
    ASSERT_TRUE(CreateDevice());
    DynamicVertexBuffer world;
    // Counted with the holder's first buffer alive, so an equal count after the growth means that
    // the old buffer was replaced, not kept beside the new one.
    const UINT liveBefore = D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT);
    WorldVertex* v = nullptr;
    world.Lock(10, &v);
    world.Unlock();
    // 1200 vertices exceed the capacity of 1000, so a new buffer is made and the lock starts at 0,
    // although 10 vertices had been used in the old one.
    EXPECT_EQ(world.Lock(1200, &v), 0u);
    ASSERT_NE(world.buffer, nullptr);
    v[1199].z = 5.0f;
    EXPECT_TRUE(world.Unlock());
    // A new buffer holds nothing that the device could still be reading, so its first lock needs
    // no discard.
    EXPECT_EQ(world.lastLockFlags, static_cast<DWORD>(D3DLOCK_NOOVERWRITE));
    EXPECT_EQ(world.capacity, 2410u);
    EXPECT_EQ(world.next, 1200u);
    EXPECT_EQ(world.freeVertices, 1210u);
    EXPECT_EQ(Desc(world.buffer).Size, 2410u * 24u);
    // The old buffer is gone; the new one is bound with the holder's format and stride.
    EXPECT_EQ(D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT), liveBefore);
    IDirect3DVertexBuffer9* bound = nullptr;
    // Both start with values other than the expected ones, so a call that writes nothing is
    // noticed.
    UINT offset = 1, stride = 0;
    GetDevice()->GetStreamSource(0, &bound, &offset, &stride);
    EXPECT_EQ(bound, world.buffer);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(stride, 24u);
    // GetStreamSource adds a reference, which would keep the buffer alive beyond its holder if it
    // were not given back.
    if (bound != nullptr) bound->Release();
    DWORD fvf = 0;
    GetDevice()->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x142u);

    // The larger size stays until the next reset.
    world.Lock(2000, &v);
    world.Unlock();
    EXPECT_EQ(world.capacity, 2410u);
    EXPECT_EQ(world.lastLockFlags, static_cast<DWORD>(D3DLOCK_DISCARD));
}

TEST_F(VertexBuffers, ResetBringsBothBackToTheirFirstSize) {
    ASSERT_TRUE(CreateDevice());
    QuadVertexBuffer quads;
    DynamicVertexBuffer world;
    void* v = nullptr;
    // 5000 makes the quad buffer grow, while 300 merely uses part of the world buffer. The reset
    // has to undo both.
    quads.Lock(5000, &v);
    quads.Unlock();
    world.Lock(300, &v);
    world.Unlock();
    LoseAndReset();
    ASSERT_NE(quads.buffer, nullptr);
    ASSERT_NE(world.buffer, nullptr);
    EXPECT_EQ(quads.capacity, 2000u);
    EXPECT_EQ(quads.next, 0u);
    EXPECT_EQ(quads.freeVertices, 2000u);
    EXPECT_EQ(world.capacity, 1000u);
    EXPECT_EQ(world.next, 0u);
    EXPECT_EQ(world.freeVertices, 1000u);
    EXPECT_EQ(Desc(quads.buffer).Size, 56000u);
}

TEST_F(VertexBuffers, WithoutABufferLocksGiveScratchAndDrawsAreSkipped) {
    // Built before any device exists: creation fails, but the holder recovers at the next reset.
    QuadVertexBuffer quads;
    EXPECT_EQ(quads.buffer, nullptr);
    ScreenVertex* v = nullptr;
    // Without a buffer Lock still returns usable memory, here for more vertices than the first
    // size, so callers can write without a check. Unlock then answers false, which tells them not
    // to draw.
    EXPECT_EQ(quads.Lock(3000, &v), 0u);
    ASSERT_NE(v, nullptr);
    std::memset(v, 0xFF, 3000 * sizeof(ScreenVertex));  // the whole room is writable
    EXPECT_FALSE(quads.Unlock());
    EXPECT_FALSE(quads.LockedIntoBuffer());

    ASSERT_TRUE(CreateDevice());
    // The holder entered the callback lists when it was built, before there was a device, and so
    // this reset reaches it.
    LoseAndReset();
    ASSERT_NE(quads.buffer, nullptr);
    EXPECT_EQ(quads.capacity, 2000u);
    EXPECT_EQ(quads.Lock(4, &v), 0u);
    EXPECT_TRUE(quads.Unlock());
}

TEST_F(VertexBuffers, LostDeviceDrawsNothingAndNeverCrashes) {
    config.recordVertexData = true;
    ASSERT_TRUE(CreateDevice());
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    // Another default-pool buffer keeps the reset failing: the holders stay released.
    IDirect3DVertexBuffer9* blocker = CreateDeviceVertexBuffer(64, 0x142, 1);
    ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
    ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
    ASSERT_FALSE(ResetRenderDevice());
    EXPECT_EQ(quads->buffer, nullptr);
    // Empties the recording, so that the check below sees only the three draw calls that follow.
    D3D9ClearRecording(GetDevice());

    GetDevice()->BeginScene();
    DrawScreenQuad(0, 0, 10, 10, 0xFFFFFFFF, 0, 0, 1, 1);
    DrawScreenLine(0, 0, 10, 10, 0xFFFFFFFF);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    DrawScreenQuadUV(0, 0, 10, 10, 0xFFFFFFFF, uv);
    GetDevice()->EndScene();
    EXPECT_TRUE(Recording().draws.empty());

    // With the blocker gone no default-pool buffer stands in the way, so the second reset succeeds
    // and the quads get a buffer again.
    blocker->Release();
    ASSERT_TRUE(ResetRenderDevice());
    // A reset also clears the stream binding and the vertex format, so the holder must be bound
    // again before drawing.
    quads->Bind();
    GetDevice()->BeginScene();
    DrawScreenQuad(0, 0, 10, 10, 0xFFFFFFFF, 0, 0, 1, 1);
    GetDevice()->EndScene();
    EXPECT_EQ(Recording().draws.size(), 1u);
}

// The vertices a recorded draw read, as screen vertices.
std::vector<ScreenVertex> ScreenVertices(const D3D9RecordedDraw& draw) {
    // The byte count divided by the vertex size gives the vertices: a quad of 4 * 28 = 112 bytes
    // gives 4.
    std::vector<ScreenVertex> out(draw.vertexData.size() / sizeof(ScreenVertex));
    std::memcpy(out.data(), draw.vertexData.data(), out.size() * sizeof(ScreenVertex));
    return out;
}

// Floats are compared exactly, because the expected values are the same literals that were passed
// to the draw call.
void ExpectVertex(const ScreenVertex& v, float x, float y, DWORD colour, float u, float tv) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.colour, colour);
    EXPECT_EQ(v.u, u);
    EXPECT_EQ(v.v, tv);
}

TEST_F(VertexBuffers, ScreenQuadsAndLines) {
    config.recordVertexData = true;
    ASSERT_TRUE(CreateDevice());
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    quads->Bind();
    D3D9ClearRecording(GetDevice());

    GetDevice()->BeginScene();
    DrawScreenQuad(10.0f, 20.0f, 110.0f, 70.0f, 0x80FF0000, 0.25f, 0.5f, 0.75f, 1.0f);
    const float uv[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    DrawScreenQuadUV(-1.0f, -1.0f, 5.0f, 6.0f, 0xFF00FF00, uv);
    DrawScreenLine(1.0f, 2.0f, 3.0f, 4.0f, 0xFF0000FF);
    GetDevice()->EndScene();

    const auto& draws = Recording().draws;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    // Each draw takes its own range of the buffer: vertices 0 to 3 here, 4 to 7 for the second
    // quad, and the line starts at 8.
    EXPECT_EQ(draws[0].startVertex, 0u);
    EXPECT_EQ(draws[0].fvf, 0x144u);
    EXPECT_EQ(draws[0].streams[0].stride, 28u);
    auto quad = ScreenVertices(draws[0]);
    ASSERT_EQ(quad.size(), 4u);
    // Strip order is top-left, top-right, bottom-left, bottom-right, which makes two triangles out
    // of four vertices.
    ExpectVertex(quad[0], 10.0f, 20.0f, 0x80FF0000, 0.25f, 0.5f);
    ExpectVertex(quad[1], 110.0f, 20.0f, 0x80FF0000, 0.75f, 0.5f);
    ExpectVertex(quad[2], 10.0f, 70.0f, 0x80FF0000, 0.25f, 1.0f);
    ExpectVertex(quad[3], 110.0f, 70.0f, 0x80FF0000, 0.75f, 1.0f);

    // Corners given top-left, top-right, bottom-right, bottom-left; drawn as a strip.
    EXPECT_EQ(draws[1].startVertex, 4u);
    auto free = ScreenVertices(draws[1]);
    ASSERT_EQ(free.size(), 4u);
    ExpectVertex(free[0], -1.0f, -1.0f, 0xFF00FF00, 0.1f, 0.2f);
    ExpectVertex(free[1], 5.0f, -1.0f, 0xFF00FF00, 0.3f, 0.4f);
    // Bottom-left is third in the strip but fourth in the argument, so it takes the last pair of
    // uv, and the vertex after it takes the third pair.
    ExpectVertex(free[2], -1.0f, 6.0f, 0xFF00FF00, 0.7f, 0.8f);
    ExpectVertex(free[3], 5.0f, 6.0f, 0xFF00FF00, 0.5f, 0.6f);

    EXPECT_EQ(draws[2].primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(draws[2].primitiveCount, 1u);
    EXPECT_EQ(draws[2].startVertex, 8u);
    auto line = ScreenVertices(draws[2]);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].x, 1.0f);
    EXPECT_EQ(line[0].y, 2.0f);
    EXPECT_EQ(line[1].x, 3.0f);
    EXPECT_EQ(line[1].y, 4.0f);
    EXPECT_EQ(line[1].colour, 0xFF0000FFu);
    EXPECT_EQ(line[1].rhw, 1.0f);
}

TEST_F(VertexBuffers, SingletonsAndTheirExitDeleters) {
    ASSERT_TRUE(CreateDevice());
    // Later counts are compared with this one, so nodes that were there before do not matter.
    const int lostBefore = CountNodes(GetDeviceLostCallbacks());
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    EXPECT_EQ(QuadVertexBuffer::Instance(), quads);
    DynamicVertexBuffer* world = DynamicVertexBuffer::Instance();
    EXPECT_EQ(DynamicVertexBuffer::Instance(), world);
    EXPECT_EQ(CountNodes(GetDeviceLostCallbacks()), lostBefore + 2);

    // A holder unlinks its nodes when it goes.
    DestroyQuadVertexBuffer();
    EXPECT_EQ(CountNodes(GetDeviceLostCallbacks()), lostBefore + 1);

    // When the lists went first (they delete the nodes), the holder does not touch them again.
    DeleteDeviceLostCallbacks();
    DeleteDeviceResetCallbacks();
    DeleteDeviceDestroyCallbacks();
    // TearDown calls both destroy functions once more, so they must also cope with a singleton
    // that is already gone.
    DestroyDynamicVertexBuffer();
    EXPECT_EQ(GetDeviceLostCallbacks()->first, nullptr);
}

}  // namespace
