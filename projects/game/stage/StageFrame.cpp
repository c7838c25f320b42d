// A frame of play as far as it is built: the cursor, the aiming and firing, the particles and
// score popups, and the seven lists; and its drawing: the lists with their textures and blending
// and the particles. The stage flow (pause, director, stage end, game over, bonus rain) and the
// HUD come with the rest of the stage's update and drawing.
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"

namespace {

void BindTexture(IDirect3DDevice9* device, TextureResource* texture) {
    device->SetTexture(0, texture ? texture->texture : nullptr);
}

void SetBlend(IDirect3DDevice9* device, D3DBLEND source, D3DBLEND destination) {
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

}  // namespace

bool Stage::Update(double dt, InputState* input) {
    MoveCursor(input);
    stateTime += static_cast<float>(dt);
    if (scoreFlash > 0.0f) scoreFlash -= 5.0f * static_cast<float>(dt);
    UpdateAim(dt);
    FireWeapons(dt, input);
    ParticleSystem::Instance()->Update(static_cast<float>(dt));
    UpdateScorePopups(static_cast<float>(dt));
    for (std::int32_t list = 0; list < ObjectList::Count; ++list) UpdateList(dt, input, list);
    return true;
}

bool Stage::Draw() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    BindTexture(device, playerTexture);
    DrawList(ObjectList::PlayerSide);
    BindTexture(device, enemiesTexture);
    DrawList(ObjectList::Enemies);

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

    BindTexture(device, shockTexture);
    SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawList(ObjectList::Effects);

    BindTexture(device, guiTexture);
    SetBlend(device, D3DBLEND_ONE, D3DBLEND_ONE);
    DrawList(ObjectList::Pickups);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    return true;
}
