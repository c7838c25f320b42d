#include "projects/game/backgrounds/IonStormBackground.h"

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"

const LayerTint IonStormBackground::Storm = {
    0xFF646496,
    0xFFFF0000,
    {{255.0f, 100.0f, 100.0f, 150.0f}, {0.0f, 77.0f, -50.0f, -75.0f}},
    {{255.0f, 255.0f, 0.0f, 0.0f}, {0.0f, -77.0f, 50.0f, 75.0f}},
};

IonStormBackground::IonStormBackground() : TintedBackground(BlendLength), stormTexture(AcquireTexture("back4.jpg")) {}

bool IonStormBackground::Update(double dt, InputState*) {
    AdvanceClocks(dt);
    return true;
}

bool IonStormBackground::Draw() {
    if (!GetDevice()) return true;
    const float t = scrollTime;

    const bool storm = BindLayerTexture(stormTexture);
    // Without the picture nothing covers the last frame.
    if (!storm) ClearPicture(NightColour);
    BindLayerStream();
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderState(D3DRS_ZENABLE, FALSE);
    const DWORD colour = TintColour(Storm);
    // The picture scrolls by a fifteenth of its height a second.
    if (storm) DrawLayer(colour, 0.0f, -t / 15.0f, 1.0f, 0.8f - t / 15.0f);

    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (storm) {
        // Two magnified parts added over it, faster: a twelfth of the height, then a fifth.
        DrawLayer(colour, -0.5f, -t / 12.0f, 0.2f, 0.3f - t / 12.0f);
        DrawLayer(colour, -0.4f, -0.2f * t, 0.1f, 0.2f - 0.2f * t);
    }

    SetRenderState(D3DRS_ZENABLE, TRUE);
    return true;
}
