// The view the contact sheets draw through, as the stage sets it up: its camera at 1000 from the
// origin, its projection (aspect 1, so everything looks a third wider on a 4:3 screen), its light
// and material, and the states it draws its model lists with.
#pragma once

#include <cstdint>

#include "engine/core/Camera.h"
#include "engine/core/SceneLighting.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"

namespace stageview {

// `camera` at `eye` looking at the origin with `up`, the stage's projection into `projection`, an
// identity world, the scene's light and material and counter-clockwise culling; the target and
// depth cleared to `clear`.
inline void Begin(IDirect3DDevice9* device, Camera& camera, D3DXMATRIX& projection, const D3DVECTOR& eye,
                  const D3DVECTOR& up, std::uint32_t clear) {
    const D3DVECTOR target{0, 0, 0};
    camera.LookAt(&eye, &target, &up);
    camera.Apply();
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 500.0f, 1500.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    SetUpSceneLighting(device);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
}

// As the stage draws its model lists: alpha blending, depth writes, lighting with specular.
inline void SetModelStates(IDirect3DDevice9* device) {
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
}

}  // namespace stageview
