// The stage's drawing: the object lists in their order, each with its texture and blending bound
// once before it (a visual with a texture of its own leaves it bound for the objects behind it),
// the particles between the shots and the effects, then the head-up display.
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/stage/Stage.h"

namespace {

void BindTexture(IDirect3DDevice9* device, TextureResource* texture) {
    device->SetTexture(0, texture ? texture->texture : nullptr);
}

void SetBlend(IDirect3DDevice9* device, D3DBLEND source, D3DBLEND destination) {
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

}  // namespace

bool Stage::Draw() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

    // The solid models: the player's side and the enemies.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    BindTexture(device, playerTexture);
    DrawList(ObjectList::PlayerSide);
    BindTexture(device, enemiesTexture);
    DrawList(ObjectList::Enemies);

    // The shots: additive, unlit, over the models without hiding each other.
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    SetBlend(device, D3DBLEND_ONE, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    BindTexture(device, shotsTexture);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    DrawList(ObjectList::PlayerShots);
    DrawList(ObjectList::EnemyShots);

    ParticleSystem* particles = ParticleSystem::Instance();
    if (SupportsPointSprites()) {
        particles->RenderPointSprites();
    } else {
        D3DXMATRIX view;
        camera.GetViewMatrix(&view);
        particles->RenderQuads(&view);
    }

    BeginAdditiveSprites();
    DrawList(ObjectList::Effects);

    BindTexture(device, guiTexture);
    SetBlend(device, D3DBLEND_ONE, D3DBLEND_ONE);
    DrawList(ObjectList::Pickups);

    DrawHud();
    return true;
}

void Stage::BeginAdditiveSprites() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    BindTexture(device, shockTexture);
    SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}
