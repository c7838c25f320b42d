#include "engine/model/ParticleVertexBuffer.h"

#include <cstdlib>

#include "engine/core/Engine.h"

ParticleVertexBuffer* g_ParticleVertexBuffer = nullptr;

ParticleVertexBuffer::ParticleVertexBuffer() : HeldVertexBuffer(sizeof(ParticleVertex), ParticleVertexFVF, FirstSize) {}

ParticleVertexBuffer* ParticleVertexBuffer::Instance() {
    if (!g_ParticleVertexBuffer) {
        g_ParticleVertexBuffer = new ParticleVertexBuffer();
        std::atexit(&ParticleVertexBuffer::DestroyInstance);
        // Made again with the next device by its first use after a restart of the engine.
        AtEngineShutdown(&ParticleVertexBuffer::DestroyInstance);
    }
    return g_ParticleVertexBuffer;
}

void ParticleVertexBuffer::DestroyInstance() {
    delete g_ParticleVertexBuffer;
    g_ParticleVertexBuffer = nullptr;
}
