// The two particle renderers: point sprites into the ParticleVertexBuffer, or camera-facing
// quads (two triangles each) into the shared DynamicVertexBuffer. Both draw the same batches in
// the same order: every non-empty emitter of every drawn registered instance, then the
// free-standing particles.
#include <cstring>

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "engine/model/ParticleVertexBuffer.h"

namespace {

// Passes a float's bits unchanged through the DWORD parameter of SetRenderState; a cast would turn
// 120.0f into the integer 120.
DWORD FloatBits(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Unknown modes fall back to ordinary alpha blending, so any byte from a model yields a valid
// factor.
DWORD DestBlend(std::uint8_t blendMode) {
    switch (blendMode) {
    case EmitterBlendAdditive:
        return D3DBLEND_ONE;
    case EmitterBlendInvSrcColour:
        return D3DBLEND_INVSRCCOLOR;
    default:
        return D3DBLEND_INVSRCALPHA;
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
        // One flag shows the particles whether or not the model was drawn; the other also needs
        // RenderWithWorld to have run since the mark was last cleared.
        const bool drawn = (i->instanceFlags & InstanceDrawParticles) ||
                           ((i->instanceFlags & InstanceDrawParticlesWhenDrawn) && i->drawnSinceAdvance);
        if (!drawn || !i->model) continue;
        const Model* model = i->model;
        for (unsigned e = 0; e < model->emitterCount; ++e) {
            const EmitterState& s = i->emitterStates[e];
            // An empty emitter is skipped before the callback, so it costs no buffer lock and no
            // state changes.
            if (!s.particles) continue;
            const ModelEmitter& emitter = model->emitters[e];
            // The sixteen textures form a 4 by 4 grid: row 2, column 3 is slot 11. Masking with 3
            // keeps the index within 0 to 15, so a row of 5 wraps to 1.
            batch(s.particles, static_cast<unsigned>(s.liveCount),
                  system->textures[(emitter.textureRow & 3) * 4 + (emitter.textureColumn & 3)],
                  DestBlend(emitter.blendMode), false);
        }
    }
    if (system->active) {
        // The last argument marks the free-standing batch, for which the callbacks set the blend
        // after filling the buffer instead of before.
        batch(system->active, static_cast<unsigned>(system->activeCount),
              system->textures[ParticleSystem::FreeStandingTextureSlot], static_cast<DWORD>(D3DBLEND_ONE), true);
    }
}

}  // namespace

void ParticleSystem::RenderPointSprites() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Translucent particles must not write depth, or a near one drawn first would cut holes in
    // those behind it.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAREF, 10);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    // Direct3D divides the point size by the square root of A + B x distance + C x distance
    // squared. With only B set, a sprite four times as far away appears half as large.
    device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(120.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(0.0f));

    ParticleVertexBuffer* vb = ParticleVertexBuffer::Instance();
    vb->Bind();
    // Particle positions are already in world space, so a world matrix left over from a model
    // would move them a second time.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);

    ForEachBatch(
        this, [&](Particle* list, unsigned count, TextureResource* texture, DWORD destBlend, bool freeStanding) {
            ParticleVertex* v = nullptr;
            // The returned index is where this batch starts in the shared buffer, and the draw
            // below has to start from it.
            const UINT first = vb->Lock(count, &v);
            BindSlot(device, texture);
            if (!freeStanding) SetBlend(device, destBlend);
            // The count bounds the writes even if a list and its count disagreed.
            unsigned written = 0;
            for (Particle* p = list; p && written < count; p = p->next, ++written) {
                v[written] =
                    ParticleVertex{p->position.x, p->position.y, p->position.z, p->size, PackParticleColour(p->colour)};
            }
            // Still ahead of the draw call, which is the only point where the blend takes effect.
            if (freeStanding) SetBlend(device, destBlend);
            // The buffer must be unlocked before drawing, and a failed unlock drops the batch.
            // Drawing uses the number written, so vertices reserved but not filled are left out.
            if (vb->Unlock() && written > 0) device->DrawPrimitive(D3DPT_POINTLIST, first, written);
        });

    // Turned off so that later point lists are not drawn as textured sprites. The other states set
    // above stay in force for whatever follows.
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
}

void ParticleSystem::RenderQuads(const D3DXMATRIX* view) {
    IDirect3DDevice9* device = GetDevice();
    // The quads take their orientation from the view matrix, so nothing can be built without one.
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

    // A view matrix holds the camera's axes in its columns, because its rotation is the inverse of
    // the camera's own. The first two columns are therefore the screen's right and up directions
    // in world space.
    D3DXVECTOR3 right(view->_11, view->_21, view->_31);
    D3DXVECTOR3 up(view->_12, view->_22, view->_32);
    // Unit length makes a particle's size exactly half the side of its quad, even if the view
    // matrix carries a scale.
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Normalize(&up, &up);
    // Top left, bottom left, bottom right, top right.
    const D3DXVECTOR3 corners[4] = {up - right, -right - up, right - up, up + right};

    ForEachBatch(this,
                 [&](Particle* list, unsigned count, TextureResource* texture, DWORD destBlend, bool freeStanding) {
                     WorldVertex* v = nullptr;
                     // Two separate triangles take six vertices: 10 particles lock 60 vertices and
                     // draw 20 triangles.
                     const UINT first = vb->Lock(count * 6, &v);
                     BindSlot(device, texture);
                     if (!freeStanding) SetBlend(device, destBlend);
                     // The corners as locals of the batch: the vertex stores cannot alias them, so
                     // they are not read again through the captured array after every store.
                     const D3DXVECTOR3 topLeft = corners[0];
                     const D3DXVECTOR3 bottomLeft = corners[1];
                     const D3DXVECTOR3 bottomRight = corners[2];
                     const D3DXVECTOR3 topRight = corners[3];
                     unsigned written = 0;
                     for (Particle* p = list; p && written < count; p = p->next, ++written) {
                         const DWORD c = PackParticleColour(p->colour);
                         const float s = p->size;
                         const D3DXVECTOR3& at = p->position;
                         const D3DXVECTOR3 tl = at + s * topLeft;
                         const D3DXVECTOR3 bl = at + s * bottomLeft;
                         const D3DXVECTOR3 br = at + s * bottomRight;
                         const D3DXVECTOR3 tr = at + s * topRight;
                         WorldVertex* q = v + written * 6;
                         // The texture's v runs downwards, so the top corners get 0 and the bottom
                         // ones 1.
                         q[0] = WorldVertex{tl.x, tl.y, tl.z, c, 0.0f, 0.0f};
                         q[1] = WorldVertex{bl.x, bl.y, bl.z, c, 0.0f, 1.0f};
                         q[2] = WorldVertex{br.x, br.y, br.z, c, 1.0f, 1.0f};
                         // The second triangle reuses the top left and bottom right corners, so
                         // both share that diagonal without a gap.
                         q[3] = q[0];
                         q[4] = q[2];
                         q[5] = WorldVertex{tr.x, tr.y, tr.z, c, 1.0f, 0.0f};
                     }
                     if (freeStanding) SetBlend(device, destBlend);
                     if (vb->Unlock() && written > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, first, written * 6 / 3);
                 });
}
