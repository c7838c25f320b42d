// The two particle renderers: point sprites into the ParticleVertexBuffer, or camera-facing
// quads (two triangles each) into the shared DynamicVertexBuffer. Both draw the same batches in
// the same order: every non-empty emitter of every drawn registered instance, then the
// free-standing particles.
#include <cstring>

#include "engine/archive/TextureResource.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleVertexBuffer.h"

namespace {

// Float render states travel through SetRenderState's DWORD parameter as raw bits, so the value is
// copied and not converted: 120.0f becomes 0x42F00000, where a cast would give the integer 120.
DWORD FloatBits(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The source factor is source alpha in each mode; only the destination factor changes. With source
// 1.0, alpha 0.5 and destination 0.4, additive gives 0.5 + 0.4 = 0.9, inverse source colour 0.5 +
// 0 = 0.5, and the default 0.5 + 0.2 = 0.7. An unknown mode falls back to ordinary alpha blending.
DWORD DestBlend(std::uint8_t blendMode) {
    switch (blendMode) {
    case EmitterBlendAdditive: return D3DBLEND_ONE;
    case EmitterBlendInvSrcColour: return D3DBLEND_INVSRCCOLOR;
    default: return D3DBLEND_INVSRCALPHA;
    }
}

void BindSlot(IDirect3DDevice9* device, TextureResource* texture) {
    // A missing texture leaves whatever stage 0 held before.
    if (texture && texture->texture) device->SetTexture(0, texture->texture);
}

void SetBlend(IDirect3DDevice9* device, DWORD destBlend) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, destBlend);
}

// Walks the batches in drawing order; `batch` gets the list, its count, its texture and its
// destination blend.
template <class Batch>
void ForEachBatch(ParticleSystem* system, Batch batch) {
    for (ModelInstance* i = system->instances; i; i = i->nextRegistered) {
        // The first flag draws the particles unconditionally; the second draws them only while
        // drawnSinceAdvance is set on the instance.
        const bool drawn = (i->instanceFlags & InstanceDrawParticles) ||
                           ((i->instanceFlags & InstanceDrawParticlesWhenDrawn) && i->drawnSinceAdvance);
        if (!drawn || !i->model) continue;
        const Model* model = i->model;
        for (unsigned e = 0; e < model->emitterCount; ++e) {
            const EmitterState& s = i->emitterStates[e];
            // An empty emitter is skipped here, so the renderers are not asked to lock and draw a
            // batch without particles.
            if (!s.particles) continue;
            const ModelEmitter& emitter = model->emitters[e];
            // The masks keep row and column within 0-3 and so the slot within 0-15, whatever the
            // model holds: row 6, column 3 gives 2 x 4 + 3 = 11. The last argument marks the batch
            // as not free-standing.
            batch(s.particles, static_cast<unsigned>(s.liveCount),
                  system->textures[(emitter.textureRow & 3) * 4 + (emitter.textureColumn & 3)],
                  DestBlend(emitter.blendMode), false);
        }
    }
    if (system->active) {
        batch(system->active, static_cast<unsigned>(system->activeCount),
              system->textures[ParticleSystem::FreeStandingTextureSlot], static_cast<DWORD>(D3DBLEND_ONE), true);
    }
}

}  // namespace

void ParticleSystem::RenderPointSprites() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAREF, 10);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With A and C zero, Direct3D's on-screen size is H x size / sqrt(B x D), for viewport height
    // H and eye distance D. For H = 600, size 2 and D = 30 that is 1200 / sqrt(3600) = 20 pixels.
    device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(120.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(0.0f));

    ParticleVertexBuffer* vb = ParticleVertexBuffer::Instance();
    vb->Bind();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Vertices are written with the particles' positions unchanged, so an identity world matrix
    // makes them count as world coordinates.
    device->SetTransform(D3DTS_WORLD, &identity);

    ForEachBatch(this, [&](Particle* list, unsigned count, TextureResource* texture, DWORD destBlend, bool freeStanding) {
        ParticleVertex* v = nullptr;
        const UINT first = vb->Lock(count, &v);
        BindSlot(device, texture);
        if (!freeStanding) SetBlend(device, destBlend);
        // The count bounds the writes even if a list and its count disagreed.
        unsigned written = 0;
        for (Particle* p = list; p && written < count; p = p->next, ++written) {
            v[written].x = p->position.x;
            v[written].y = p->position.y;
            v[written].z = p->position.z;
            v[written].size = p->size;
            v[written].colour = PackParticleColour(p->colour);
        }
        if (freeStanding) SetBlend(device, destBlend);
        // Unlock stands first in the condition so that it runs even when nothing was written; the
        // buffer must be unlocked before it is drawn from.
        if (vb->Unlock() && written > 0) device->DrawPrimitive(D3DPT_POINTLIST, first, written);
    });

    // Only point sprites are switched off again. Blending, depth writes, culling and lighting stay
    // as set above for whatever draws next.
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
}

void ParticleSystem::RenderQuads(const D3DXMATRIX* view) {
    IDirect3DDevice9* device = GetDevice();
    if (!device || !view) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAREF, 10);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

    DynamicVertexBuffer* vb = DynamicVertexBuffer::Instance();
    vb->Bind();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);

    // The first two columns of a view matrix are the camera's right and up axes in world space.
    // Normalising them removes any scale in the view, so only the particle's size sets the quad's
    // size.
    D3DXVECTOR3 right(view->_11, view->_21, view->_31);
    D3DXVECTOR3 up(view->_12, view->_22, view->_32);
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Normalize(&up, &up);
    const D3DXVECTOR3 topLeft = up - right;
    const D3DXVECTOR3 bottomLeft = -right - up;
    const D3DXVECTOR3 bottomRight = right - up;
    const D3DXVECTOR3 topRight = up + right;

    ForEachBatch(this, [&](Particle* list, unsigned count, TextureResource* texture, DWORD destBlend, bool freeStanding) {
        WorldVertex* v = nullptr;
        // Quads are unindexed triangle lists, so two corners are repeated and each particle takes
        // six vertices.
        const UINT first = vb->Lock(count * 6, &v);
        BindSlot(device, texture);
        if (!freeStanding) SetBlend(device, destBlend);
        unsigned written = 0;
        for (Particle* p = list; p && written < count; p = p->next, ++written) {
            const DWORD c = PackParticleColour(p->colour);
            const float s = p->size;
            auto put = [&](WorldVertex& w, const D3DXVECTOR3& corner, float u, float tv) {
                // Size is half the quad's edge. With right (1,0,0), up (0,1,0), size 2 and
                // position (10,5,0), the top left corner is (8,7,0) and the bottom right (12,3,0).
                w.x = p->position.x + s * corner.x;
                w.y = p->position.y + s * corner.y;
                w.z = p->position.z + s * corner.z;
                w.colour = c;
                w.u = u;
                w.v = tv;
            };
            WorldVertex* q = v + written * 6;
            put(q[0], topLeft, 0.0f, 0.0f);
            put(q[1], bottomLeft, 0.0f, 1.0f);
            put(q[2], bottomRight, 1.0f, 1.0f);
            put(q[3], topLeft, 0.0f, 0.0f);
            put(q[4], bottomRight, 1.0f, 1.0f);
            put(q[5], topRight, 1.0f, 0.0f);
        }
        if (freeStanding) SetBlend(device, destBlend);
        // DrawPrimitive takes a count of triangles, not vertices: 10 particles make 60 vertices
        // and 20 triangles.
        if (vb->Unlock() && written > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, first, written * 6 / 3);
    });
}
