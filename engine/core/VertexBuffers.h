// The shared dynamic vertex buffers, filled ring-wise, and the small 2D drawing functions.
#pragma once

#include <vector>

#include "platform/win32/Win32Types.h"

struct IDirect3DVertexBuffer9;
template <class T>
class MemberCallback;

// Pre-transformed vertex in back-buffer pixels (vertex format 0x144, 28 bytes).
struct ScreenVertex {
    float x, y;
    float z;       // always 0
    float rhw;     // always 1.0
    DWORD colour;  // ARGB
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// Untransformed world-space vertex (vertex format 0x142, 24 bytes).
struct WorldVertex {
    float x, y, z;
    DWORD colour;  // ARGB
    float u, v;
};
static_assert(sizeof(WorldVertex) == 24);

constexpr DWORD ScreenVertexFVF = 0x144;  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
constexpr DWORD WorldVertexFVF = 0x142;   // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1

// A default-pool dynamic vertex buffer handed out ring-wise: each lock takes the vertices behind
// the previous ones without overwriting them; only when the end is reached does a lock discard
// the buffer and start again at vertex 0. The buffer is released when the device is lost or
// destroyed and created again, at its first size, after every reset.
//
// When the buffer does not exist (creation failed, or the device is lost), Lock hands out a
// scratch area of the right size instead, so that callers may write their vertices without
// testing; Unlock then returns false and the caller skips the draw.
class HeldVertexBuffer {
public:
    IDirect3DVertexBuffer9* buffer = nullptr;  // null while released
    UINT capacity = 0;                         // size in vertices
    UINT freeVertices = 0;                     // vertices left behind `next`
    UINT next = 0;                             // index of the next vertex to hand out

    // Flags of the last lock (D3DLOCK_NOOVERWRITE or D3DLOCK_DISCARD).
    DWORD lastLockFlags = 0;

    HeldVertexBuffer(UINT stride, DWORD fvf, UINT firstSize);
    virtual ~HeldVertexBuffer();
    HeldVertexBuffer(const HeldVertexBuffer&) = delete;
    HeldVertexBuffer& operator=(const HeldVertexBuffer&) = delete;

    // Locks room for count vertices and returns the index of the first; *vertices receives the
    // place to write them (never null, never inside a missing buffer).
    UINT Lock(UINT count, void** vertices);
    // Ends the last lock. True when the vertices went into the buffer and may be drawn; false when
    // they went to the scratch area (no buffer, or its lock failed).
    bool Unlock();
    // True while the last Lock wrote into the real buffer.
    bool LockedIntoBuffer() const { return lockedBuffer; }

    // Binds the buffer as stream 0 with this holder's stride and sets its vertex format.
    void Bind();

    // Device-lost and device-destroyed node: releases the buffer; false (stays registered).
    bool ReleaseHeldVertexBuffer();
    // Device-reset node: creates the buffer again at its first size; false (stays registered).
    bool OnDeviceReset();

    UINT Stride() const { return stride; }
    DWORD VertexFormat() const { return fvf; }
    UINT FirstSize() const { return firstSize; }

protected:
    // Creates the buffer for the given number of vertices; false when the device refuses.
    bool CreateBuffer(UINT vertices);
    // Links the destroyed, lost and reset nodes.
    void LinkDeviceCallbacks();

private:
    void* Scratch(UINT count);

    UINT stride;
    DWORD fvf;
    UINT firstSize;
    bool lockedBuffer = false;
    std::vector<unsigned char> scratch;
    MemberCallback<HeldVertexBuffer>* destroyNode = nullptr;
    MemberCallback<HeldVertexBuffer>* lostNode = nullptr;
    MemberCallback<HeldVertexBuffer>* resetNode = nullptr;
};

// The shared buffer of 2,000 ScreenVertex through which all 2D quads, lines and text are drawn.
// Its users bind it themselves (vertex format 0x144, stream 0, stride 28) with their texture.
class QuadVertexBuffer : public HeldVertexBuffer {
public:
    static constexpr UINT FirstSize = 2000;
    static QuadVertexBuffer* Instance();
    QuadVertexBuffer();
    using HeldVertexBuffer::Lock;
    UINT Lock(UINT count, ScreenVertex** vertices) {
        void* place = nullptr;
        const UINT first = Lock(count, &place);
        *vertices = static_cast<ScreenVertex*>(place);
        return first;
    }
};

// The shared buffer of 1,000 WorldVertex for world-space quads (shots, beams, flashes, pickups).
class DynamicVertexBuffer : public HeldVertexBuffer {
public:
    static constexpr UINT FirstSize = 1000;
    static DynamicVertexBuffer* Instance();
    DynamicVertexBuffer();
    using HeldVertexBuffer::Lock;
    UINT Lock(UINT count, WorldVertex** vertices) {
        void* place = nullptr;
        const UINT first = Lock(count, &place);
        *vertices = static_cast<WorldVertex*>(place);
        return first;
    }
};

// Exit deleters of the two singletons (registered by their accessors).
void DestroyQuadVertexBuffer();
void DestroyDynamicVertexBuffer();

// One textured, coloured screen rectangle through the quad buffer, as a 2-triangle strip.
// The caller has set texture, vertex format, stream and render states.
void DrawScreenQuad(float x0, float y0, float x1, float y1, DWORD colour, float uLeft, float vTop, float uRight,
                    float vBottom);
// The same with texture coordinates per corner: top-left (u, v), top-right, bottom-right, bottom-left.
void DrawScreenQuadUV(float x0, float y0, float x1, float y1, DWORD colour, const float* uv);
// One screen line.
void DrawScreenLine(float x0, float y0, float x1, float y1, DWORD colour);
