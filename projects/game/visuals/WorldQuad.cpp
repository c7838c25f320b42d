/*
 * Packs float colours into ARGB and draws four-corner strips from the shared dynamic vertex
 * buffer.
 */
#include "projects/game/visuals/WorldQuad.h"

#include "engine/core/RenderDevice.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/D3D9Interfaces.h"

std::uint32_t PackWorldColour(float r, float g, float b, float a) {
    return (PackParticleChannel(a) << 24) | (PackParticleChannel(r) << 16) | (PackParticleChannel(g) << 8) |
           PackParticleChannel(b);
}

void DrawWorldStrip(const WorldVertex (&corners)[4]) {
    DynamicVertexBuffer* buffer = DynamicVertexBuffer::Instance();
    WorldVertex* vertices = nullptr;
    const UINT first = buffer->Lock(4, &vertices);
    for (int i = 0; i < 4; ++i) vertices[i] = corners[i];
    if (!buffer->Unlock()) return;
    IDirect3DDevice9* device = GetDevice();
    // The strip starts at the position Lock returned, since the four vertices need not lie at the
    // buffer's beginning.
    if (device) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
}
