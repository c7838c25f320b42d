#include "projects/game/backgrounds/WarpBackground.h"

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"

// The star colour loses its green and blue towards the boss red; the cloud veil gains red and
// loses blue. The cloud blend moves blue by 50 a second from both ends, so blue steps to its
// steady value when the blend ends.
const LayerTint WarpBackground::Stars = {
    0xFFFFFFFF,
    0xFFFF0000,
    {{255.0f, 255.0f, 255.0f, 255.0f}, {0.0f, 0.0f, -127.0f, -127.0f}},
    {{255.0f, 255.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 127.0f, 127.0f}},
};
const LayerTint WarpBackground::Clouds = {
    0x9B9B9B9B,
    0x9BFF9B69,
    {{155.0f, 155.0f, 155.0f, 155.0f}, {0.0f, 50.0f, 0.0f, -50.0f}},
    {{155.0f, 255.0f, 155.0f, 105.0f}, {0.0f, -50.0f, 0.0f, 50.0f}},
};

WarpBackground::WarpBackground()
    : TintedBackground(BlendLength),
      starsTexture(AcquireTexture("dynamic_stars.jpg")),
      cloudsTexture(AcquireTexture("clouds1.png")) {}

bool WarpBackground::Update(double dt, InputState*) {
    AdvanceClocks(dt);
    return true;
}

bool WarpBackground::Draw() {
    if (!GetDevice()) return true;
    const float t = scrollTime;

    const bool stars = BindLayerTexture(starsTexture);
    // Without the stars nothing opaque covers the last frame.
    if (!stars) ClearPicture(SpaceColour);
    BindLayerStream();
    SetRenderState(D3DRS_ZENABLE, FALSE);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // A tenth of the picture's height over the whole screen: the stars streak.
    if (stars) DrawLayer(TintColour(Stars), 0.0f, -0.2f * t, 2.0f, 0.1f - 0.2f * t);

    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const bool clouds = BindLayerTexture(cloudsTexture);
    SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // A hundredth of the picture's height: the wisps become a veil of vertical streaks.
    if (clouds) DrawLayer(TintColour(Clouds), 0.0f, -0.125f * t, 1.0f, 0.01f - 0.125f * t);

    SetRenderState(D3DRS_ZENABLE, TRUE);
    return true;
}
