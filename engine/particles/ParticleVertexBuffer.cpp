/*
 * Makes the point-sprite vertex buffer on first use and keeps it in one global pointer.
 * DestroyInstance clears that pointer, so a repeated call deletes nothing and Instance can build
 * another.
 */
#include "engine/particles/ParticleVertexBuffer.h"

#include <cstdlib>

ParticleVertexBuffer* g_ParticleVertexBuffer = nullptr;

ParticleVertexBuffer::ParticleVertexBuffer() : HeldVertexBuffer(sizeof(ParticleVertex), ParticleVertexFVF, FirstSize) {}

ParticleVertexBuffer* ParticleVertexBuffer::Instance() {
    if (!g_ParticleVertexBuffer) {
        g_ParticleVertexBuffer = new ParticleVertexBuffer();
        std::atexit(&ParticleVertexBuffer::DestroyInstance);
    }
    return g_ParticleVertexBuffer;
}

void ParticleVertexBuffer::DestroyInstance() {
    delete g_ParticleVertexBuffer;
    g_ParticleVertexBuffer = nullptr;
}
