/*
 * Sets fixed material, light and sampler values on the caller's device, which must not be null.
 */
#include "engine/core/SceneLighting.h"

#include <cmath>

D3DMATERIAL9 SceneMaterial() { return D3DMATERIAL9{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 30.0f}; }

void SetUpSceneLighting(IDirect3DDevice9* device) {
    const D3DMATERIAL9 material = SceneMaterial();
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, 60, 45, 30));
    // Zeroing leaves the light's own ambient part black, so ambient light comes from the render
    // state above.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Specular = {0.6f, 0.7f, 0.8f, 0.0f};
    // Each component is about 0.577, which gives the direction a length of 1.
    const float unit = 1.0f / std::sqrt(3.0f);
    light.Direction = {-unit, -unit, unit};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}
