/*
 * Hands out space in dynamic vertex buffers, recreates them after a device reset, and draws 2D
 * quads and lines through them. A caller locks room for its vertices, writes them, unlocks, and
 * draws from the returned index only if Unlock gave true. The code here keeps next plus
 * freeVertices equal to capacity. Nodes on the device's callback lists release a buffer when the
 * device is lost or destroyed and build it again after a reset. The two shared holders are made at
 * first use and deleted at exit.
 */
#include "engine/core/VertexBuffers.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/Callback.h"
#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

// A holder's node that forgets itself in its holder when deleted, so that a holder never
// touches a node that a list has already deleted (the exit deleters clear the lists).
class HeldBufferNode : public MemberCallback<HeldVertexBuffer> {
public:
    // Writes itself into the holder's slot, so the result of new need not be kept. The slot must
    // outlive the node, which holds because the holder's destructor deletes the nodes that are
    // left.
    HeldBufferNode(HeldVertexBuffer* holder, Method method, MemberCallback<HeldVertexBuffer>** slot)
        : MemberCallback<HeldVertexBuffer>(holder, method), slot(slot) {
        *slot = this;
    }
    ~HeldBufferNode() override {
        if (*slot == this) *slot = nullptr;
    }

private:
    MemberCallback<HeldVertexBuffer>** slot;
};

}  // namespace

HeldVertexBuffer::HeldVertexBuffer(UINT stride, DWORD fvf, UINT firstSize)
    : stride(stride), fvf(fvf), firstSize(firstSize) {
    // If this fails, capacity, freeVertices and next keep their initial 0.
    const bool created = CreateBuffer(firstSize);
    // The nodes are linked even when the first creation failed (no device yet, or the device
    // refused): the next reset then creates the buffer instead of leaving the holder dead.
    LinkDeviceCallbacks();
    if (created) {
        capacity = firstSize;
        freeVertices = firstSize;
        next = 0;
    }
}

HeldVertexBuffer::~HeldVertexBuffer() {
    ReleaseHeldVertexBuffer();
    // Nodes still alive are still linked: unlink and delete them.
    struct Link {
        MemberCallback<HeldVertexBuffer>* node;
        CallbackList* (*list)();
    };
    // The table copies the three pointers first, because deleting a node sets its slot in the
    // holder to null.
    const Link links[] = {{destroyNode, GetDeviceDestroyCallbacks},
                          {lostNode, GetDeviceLostCallbacks},
                          {resetNode, GetDeviceResetCallbacks}};
    for (const Link& link : links) {
        if (link.node != nullptr) {
            // Unlinking comes before the delete, or the list would keep a pointer to a dead node.
            link.list()->Unlink(link.node);
            delete link.node;
        }
    }
}

void HeldVertexBuffer::LinkDeviceCallbacks() {
    new HeldBufferNode(this, &HeldVertexBuffer::ReleaseHeldVertexBuffer, &destroyNode);
    new HeldBufferNode(this, &HeldVertexBuffer::ReleaseHeldVertexBuffer, &lostNode);
    new HeldBufferNode(this, &HeldVertexBuffer::OnDeviceReset, &resetNode);
    GetDeviceDestroyCallbacks()->Link(destroyNode);
    GetDeviceLostCallbacks()->Link(lostNode);
    GetDeviceResetCallbacks()->Link(resetNode);
}

// Sets only the buffer pointer, and only on success. The caller releases an old buffer beforehand
// and sets capacity, freeVertices and next afterwards.
bool HeldVertexBuffer::CreateBuffer(UINT vertices) {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr) {
        return false;
    }
    IDirect3DVertexBuffer9* created = nullptr;
    // Direct3D accepts the discard and no-overwrite lock flags only for dynamic buffers, and these
    // cannot be in the managed pool. Default-pool buffers must be released before a device reset,
    // hence the lost node.
    const HRESULT hr = device->CreateVertexBuffer(vertices * stride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, fvf,
                                                  D3DPOOL_DEFAULT, &created, nullptr);
    if (FAILED(hr) || created == nullptr) {
        return false;
    }
    buffer = created;
    return true;
}

bool HeldVertexBuffer::ReleaseHeldVertexBuffer() {
    if (buffer != nullptr) {
        buffer->Release();
        buffer = nullptr;
    }
    return false;
}

bool HeldVertexBuffer::OnDeviceReset() {
    // A buffer that Lock had grown goes back to the first size here. After a failed creation all
    // three counts are 0 and Lock falls back to the scratch area.
    ReleaseHeldVertexBuffer();
    if (CreateBuffer(firstSize)) {
        capacity = firstSize;
        freeVertices = firstSize;
        next = 0;
    } else {
        capacity = 0;
        freeVertices = 0;
        next = 0;
    }
    return false;
}

void HeldVertexBuffer::Bind() {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr) {
        return;
    }
    device->SetFVF(fvf);
    device->SetStreamSource(0, buffer, 0, stride);
}

// The area never shrinks, so its pointer holds until a larger request or the end of the holder. A
// count of 0 still gets room for one vertex, which keeps the pointer from being null.
void* HeldVertexBuffer::Scratch(UINT count) {
    const std::size_t bytes = static_cast<std::size_t>(count == 0 ? 1 : count) * stride;
    if (scratch.size() < bytes) {
        scratch.resize(bytes);
    }
    lockedBuffer = false;
    return scratch.data();
}

// Takes the next count vertices of the ring and advances past them only once the Direct3D lock has
// succeeded. In the quad buffer of 2,000 vertices, 500 quads fill indices 0 to 1,999; the 501st
// finds freeVertices at 0, discards and starts at index 0 again.
UINT HeldVertexBuffer::Lock(UINT count, void** vertices) {
    lastLockFlags = D3DLOCK_NOOVERWRITE;
    if (buffer == nullptr) {
        // Released around a device loss, or never created: nothing may draw until the next
        // reset creates the buffer again.
        *vertices = Scratch(count);
        return 0;
    }
    if (count > capacity) {
        // Grow to 2 x count + 10 vertices, and bind the new buffer in place of the old one.
        ReleaseHeldVertexBuffer();
        // Computed in 64 bits, since doubling a count of 2,147,483,648 or more would wrap in a
        // UINT. A request for 1,500 world vertices against a capacity of 1,000 gives 3,010
        // vertices, or 72,240 bytes at 24 each.
        const std::uint64_t grown = 2 * static_cast<std::uint64_t>(count) + 10;
        const bool fits = grown * stride <= 0xFFFFFFFFu;  // the byte length is a 32-bit value
        if (fits && CreateBuffer(static_cast<UINT>(grown))) {
            IDirect3DDevice9* device = GetDevice();
            // The caller may have bound the old buffer before locking and would otherwise draw
            // from that one.
            device->SetFVF(fvf);
            device->SetStreamSource(0, buffer, 0, stride);
            capacity = static_cast<UINT>(grown);
            next = 0;
            freeVertices = capacity;
        } else {
            // No room for this request: keep a buffer of the first size for the next ones.
            capacity = CreateBuffer(firstSize) ? firstSize : 0;
            next = 0;
            freeVertices = capacity;
            *vertices = Scratch(count);
            return 0;
        }
    } else if (count > freeVertices) {
        // Discarding yields fresh memory while the device may still be reading the old contents,
        // so earlier draws are not disturbed. Vertices left at the end go unused: with next at
        // 1,998, a quad skips the last two.
        lastLockFlags = D3DLOCK_DISCARD;
        next = 0;
        freeVertices = capacity;
    }

    void* locked = nullptr;
    // Offset and length are in bytes: with next at 8, a quad of 28-byte vertices locks 112 bytes
    // from offset 224.
    const HRESULT hr = buffer->Lock(next * stride, count * stride, &locked, lastLockFlags);
    if (FAILED(hr) || locked == nullptr) {
        *vertices = Scratch(count);
        return 0;
    }
    lockedBuffer = true;
    *vertices = locked;
    const UINT first = next;
    next += count;
    freeVertices -= count;
    return first;
}

bool HeldVertexBuffer::Unlock() {
    if (!lockedBuffer) {
        return false;
    }
    // Cleared at once, so a second Unlock without a new Lock returns false.
    lockedBuffer = false;
    // The lost or destroy node may have released the buffer since the lock.
    if (buffer == nullptr) {
        return false;
    }
    return SUCCEEDED(buffer->Unlock());
}

// ---- the two shared holders ------------------------------------------------------------------

namespace {
QuadVertexBuffer* g_QuadVertexBuffer = nullptr;
DynamicVertexBuffer* g_DynamicVertexBuffer = nullptr;
}  // namespace

QuadVertexBuffer::QuadVertexBuffer() : HeldVertexBuffer(sizeof(ScreenVertex), ScreenVertexFVF, FirstSize) {}

DynamicVertexBuffer::DynamicVertexBuffer() : HeldVertexBuffer(sizeof(WorldVertex), WorldVertexFVF, FirstSize) {}

QuadVertexBuffer* QuadVertexBuffer::Instance() {
    if (g_QuadVertexBuffer == nullptr) {
        g_QuadVertexBuffer = new QuadVertexBuffer;
        // Reached only when a holder has just been made, so each holder registers its deleter
        // once.
        std::atexit(DestroyQuadVertexBuffer);
    }
    return g_QuadVertexBuffer;
}

DynamicVertexBuffer* DynamicVertexBuffer::Instance() {
    if (g_DynamicVertexBuffer == nullptr) {
        g_DynamicVertexBuffer = new DynamicVertexBuffer;
        std::atexit(DestroyDynamicVertexBuffer);
    }
    return g_DynamicVertexBuffer;
}

void DestroyQuadVertexBuffer() {
    delete g_QuadVertexBuffer;
    // With the pointer cleared, a later Instance call builds a new holder instead of returning the
    // deleted one.
    g_QuadVertexBuffer = nullptr;
}

void DestroyDynamicVertexBuffer() {
    delete g_DynamicVertexBuffer;
    g_DynamicVertexBuffer = nullptr;
}

// ---- 2D drawing ------------------------------------------------------------------------------

namespace {

// Direct3D does not transform these vertices; an rhw of 1 at every corner makes texture
// coordinates run evenly across the shape, without perspective.
void SetScreenVertex(ScreenVertex& v, float x, float y, DWORD colour, float u, float tv) {
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.colour = colour;
    v.u = u;
    v.v = tv;
}

}  // namespace

void DrawScreenQuad(float x0, float y0, float x1, float y1, DWORD colour, float uLeft, float vTop, float uRight,
                    float vBottom) {
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    ScreenVertex* v = nullptr;
    const UINT first = quads->Lock(4, &v);
    // The strip forms triangles 0-1-2 and 1-2-3, which share the edge from top-right to
    // bottom-left.
    SetScreenVertex(v[0], x0, y0, colour, uLeft, vTop);
    SetScreenVertex(v[1], x1, y0, colour, uRight, vTop);
    SetScreenVertex(v[2], x0, y1, colour, uLeft, vBottom);
    SetScreenVertex(v[3], x1, y1, colour, uRight, vBottom);
    if (quads->Unlock()) {
        GetDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
    }
}

// uv must point to eight floats, one pair for each corner.
void DrawScreenQuadUV(float x0, float y0, float x1, float y1, DWORD colour, const float* uv) {
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    ScreenVertex* v = nullptr;
    const UINT first = quads->Lock(4, &v);
    // Strip order: top-left, top-right, bottom-left, bottom-right; uv lists the corners clockwise
    // from the top-left.
    SetScreenVertex(v[0], x0, y0, colour, uv[0], uv[1]);
    SetScreenVertex(v[1], x1, y0, colour, uv[2], uv[3]);
    // The strip's third vertex is the fourth corner clockwise, so the last two pairs change
    // places: uv[6] and uv[7] here, uv[4] and uv[5] for the fourth vertex.
    SetScreenVertex(v[2], x0, y1, colour, uv[6], uv[7]);
    SetScreenVertex(v[3], x1, y1, colour, uv[4], uv[5]);
    if (quads->Unlock()) {
        GetDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
    }
}

void DrawScreenLine(float x0, float y0, float x1, float y1, DWORD colour) {
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    ScreenVertex* v = nullptr;
    // Lines and quads share one ring: after a line at index 0 the next quad begins at index 2,
    // which is why the draw calls pass the returned index.
    const UINT first = quads->Lock(2, &v);
    // Texture coordinates are left as they are.
    v[0].x = x0;
    v[0].y = y0;
    v[0].z = 0.0f;
    v[0].rhw = 1.0f;
    v[0].colour = colour;
    v[1].x = x1;
    v[1].y = y1;
    v[1].z = 0.0f;
    v[1].rhw = 1.0f;
    v[1].colour = colour;
    if (quads->Unlock()) {
        GetDevice()->DrawPrimitive(D3DPT_LINELIST, first, 1);
    }
}
