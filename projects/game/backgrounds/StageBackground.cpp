/*
 * Holds what the stage skies share: texture references, full-screen layer drawing and the timed
 * change of layer colours. A subclass acquires its textures once, then in each Draw binds the
 * stream and a texture before drawing a layer. The device is fetched anew in each helper, which
 * does nothing without one.
 */
#include "projects/game/backgrounds/StageBackground.h"

#include <cmath>

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"

StageBackground::~StageBackground() {
    for (TextureResource* texture : textures) TextureCache::Release(texture);
}

TextureResource* StageBackground::AcquireTexture(const char* name) {
    TextureResource* texture = TextureCache::Acquire(name);
    // Only real references are recorded, so the destructor releases each exactly once.
    if (texture) textures.push_back(texture);
    return texture;
}

void StageBackground::BindLayerStream() {
    if (GetDevice()) QuadVertexBuffer::Instance()->Bind();
}

bool StageBackground::BindLayerTexture(const TextureResource* texture) {
    IDirect3DDevice9* device = GetDevice();
    if (!device || !texture || !texture->texture) return false;
    device->SetTexture(0, texture->texture);
    return true;
}

void StageBackground::DrawLayer(DWORD colour, float uLeft, float vTop, float uRight, float vBottom) {
    if (!GetDevice()) return;
    DrawScreenQuad(-1.0f, -1.0f, static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()), colour,
                   uLeft, vTop, uRight, vBottom);
}

void StageBackground::DrawScenery() {
    if (g_Stage) g_Stage->DrawList(ObjectList::Scenery);
}

void StageBackground::ClearPicture(DWORD colour) {
    if (IDirect3DDevice9* device = GetDevice()) device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

void StageBackground::SetRenderState(DWORD state, DWORD value) {
    if (IDirect3DDevice9* device = GetDevice()) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

// Channels run A, R, G, B, so alpha ends in the top byte. With starts 255, 25, 45, 75 and slopes
// 0, 37.5, -22.5, -37.5, b = 1 gives 255, 62, 23, 38, or 0xFF3E1726; trunc rounds towards zero for
// both signs.
DWORD BlendColour(const ChannelBlend& blend, float b) {
    DWORD colour = 0;
    for (int channel = 0; channel < 4; ++channel) {
        const float value = blend.start[channel] + std::trunc(blend.slope[channel] * b);
        // Modulo 256 also for a value below 0 (two's complement keeps the low byte).
        const auto byte = static_cast<DWORD>(static_cast<std::int32_t>(value)) & 0xFFu;
        colour = (colour << 8) | byte;
    }
    return colour;
}

void TintedBackground::StartBossEffect() {
    if (bossEffectOn == 0) {
        bossEffectOn = 1;
        blendTime = 0.0f;
    }
}

void TintedBackground::StopBossEffect() {
    if (bossEffectOn == 1) {
        bossEffectOn = 0;
        blendTime = 0.0f;
    }
}

DWORD TintedBackground::TintColour(const LayerTint& tint) const {
    // A switch in mid-blend begins the other blend at its own start colour, not at the colour then
    // shown.
    if (blendTime >= BlendLength) return bossEffectOn ? tint.steadyOn : tint.steadyOff;
    return BlendColour(bossEffectOn ? tint.towardsOn : tint.towardsOff, blendTime);
}
