// The dynamic default-pool buffer of point-sprite vertices, filled ring-wise like the shared
// buffers of engine/core/VertexBuffers.h (same holder), released around device loss and created
// again at its first size after a reset.
#pragma once

#include "engine/core/VertexBuffers.h"

// Vertex format D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE, 20 bytes.
struct ParticleVertex {
    float x, y, z;
    float size;
    DWORD colour;  // ARGB
};
static_assert(sizeof(ParticleVertex) == 20);

constexpr DWORD ParticleVertexFVF = 0x62;

class ParticleVertexBuffer : public HeldVertexBuffer {
public:
    static constexpr UINT FirstSize = 5000;
    static ParticleVertexBuffer* Instance();
    static void DestroyInstance();
    ParticleVertexBuffer();
    using HeldVertexBuffer::Lock;
    UINT Lock(UINT count, ParticleVertex** vertices) {
        void* place = nullptr;
        const UINT first = Lock(count, &place);
        *vertices = static_cast<ParticleVertex*>(place);
        return first;
    }
};

// The singleton (null until the first draw); the flags of its last lock are its lastLockFlags.
extern ParticleVertexBuffer* g_ParticleVertexBuffer;
