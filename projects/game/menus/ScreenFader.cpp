/*
 * Runs one timed screen cover at a time. StartFade or Flash sets the mode, the duration and the
 * elapsed time; Update then advances the clock until the mode falls back to Idle, and Draw turns
 * elapsed over duration into the colour of one blended quad.
 */
#include "projects/game/menus/ScreenFader.h"

#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "platform/d3d9/D3D9Interfaces.h"

ScreenFader* g_ScreenFader = nullptr;

ScreenFader::ScreenFader() { g_ScreenFader = this; }

ScreenFader::~ScreenFader() {
    // A newer fader may already have taken the global over; destroying the older one must not
    // clear it.
    if (g_ScreenFader == this) g_ScreenFader = nullptr;
}

void ScreenFader::StartFade(std::uint8_t newMode, float newDuration) {
    mode = newMode;
    elapsed = 0.0f;
    duration = newDuration;
}

void ScreenFader::Flash(float newDuration, float startElapsed, std::uint8_t colour) {
    // A flash would overwrite the mode and clock of a running fade, so only an idle fader or
    // another flash gives way.
    if (mode != FaderMode::Idle && mode != FaderMode::Flash) return;
    elapsed = startElapsed;
    mode = FaderMode::Flash;
    duration = newDuration;
    flashColour = colour;
}

bool ScreenFader::Update(double dt, InputState*) {
    elapsed += static_cast<float>(dt);
    if (elapsed > duration) mode = FaderMode::Idle;
    return true;
}

namespace {

DWORD Argb(int a, int r, int g, int b) {
    return (static_cast<DWORD>(a & 0xFF) << 24) | (static_cast<DWORD>(r & 0xFF) << 16) |
           (static_cast<DWORD>(g & 0xFF) << 8) | static_cast<DWORD>(b & 0xFF);
}

}  // namespace

DWORD FaderColour(std::uint8_t mode, std::uint8_t flashColour, float elapsed, float duration) {
    // The byte of trunc(elapsed / duration × 255); 0 to 255 while the fade runs.
    float fraction = duration > 0.0f ? elapsed / duration : 1.0f;
    // The negated test catches NaN as well as negative values.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    const int c = static_cast<int>(static_cast<std::uint8_t>(static_cast<int>(fraction * 255.0f)));
    switch (mode) {
    case FaderMode::FadeOut:
        return Argb(c, 0, 0, 0);
    case FaderMode::FadeIn:
        return Argb(255 - c, 0, 0, 0);
    case FaderMode::Flash:
        // Halfway c is 127: alpha 128, red 224, green 192, blue 128, so blue fades first and red
        // last.
        if (flashColour == 0) return Argb(255 - c, 255 - c / 4, 255 - c / 2, 255 - c);
        return Argb(255 - c, 255 - c, 255 - c, 255 - c / 2);
    default:
        return 0;
    }
}

DWORD ScreenFader::Colour() const { return FaderColour(mode, flashColour, elapsed, duration); }

bool ScreenFader::Draw() {
    if (mode == FaderMode::Idle) return true;
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;
    device->SetTexture(0, nullptr);
    QuadVertexBuffer::Instance()->Bind();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // A flash adds its light to the picture; a fade blends the picture towards black by its alpha.
    device->SetRenderState(D3DRS_DESTBLEND, mode == FaderMode::Flash ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    DrawScreenQuad(-1.0f, -1.0f, static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()), Colour(),
                   0.0f, 0.0f, 1.0f, 1.0f);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return true;
}
