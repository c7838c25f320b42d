/*
 * Draws a growing, colour-blending square through the shared dynamic vertex buffer. Update only
 * adds up the elapsed time; Draw turns it into one fraction that drives both size and colour. Draw
 * binds the buffer before DrawWorldStrip fills it, and changes the device's world transform for
 * that one strip.
 */
#include "projects/game/visuals/FlashVisual.h"

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "projects/game/visuals/WorldQuad.h"

namespace {

// Replaces the height handed to Draw, whose y parameter is ignored.
constexpr float FlashHeight = -5.0f;

}  // namespace

FlashVisual::FlashVisual(float duration, float size, float fromR, float fromG, float fromB, float fromA, float toR,
                         float toG, float toB, float toA)
    : duration(duration), size(size), fromColour{fromR, fromG, fromB, fromA}, toColour{toR, toG, toB, toA} {}

bool FlashVisual::Update(double dt, const InputState*, Enemy*) {
    elapsed += static_cast<float>(dt);
    return !(elapsed > duration);
}

bool FlashVisual::Draw(float x, float, float z, float qx, float qy, float qz, float qw, Enemy*) {
    if (elapsed > duration) return false;
    IDirect3DDevice9* device = GetDevice();
    if (!device) return false;
    DynamicVertexBuffer::Instance()->Bind();
    // A flash of no duration shows at its end (rather than dividing by zero).
    const float t = duration > 0.0f ? elapsed / duration : 1.0f;
    const float r = t * size;
    float c[4];
    // Halfway, a channel going from 1 to 0.2 stands at 0.6.
    for (int i = 0; i < 4; ++i) c[i] = fromColour[i] + (toColour[i] - fromColour[i]) * t;
    const std::uint32_t colour = PackWorldColour(c[0], c[1], c[2], c[3]);
    // In the flash's own plane; the world transform turns and places it.
    const WorldVertex corners[4] = {
        {r, 0, -r, colour, 1, 1},
        {-r, 0, -r, colour, 1, 0},
        {r, 0, r, colour, 0, 1},
        {-r, 0, r, colour, 0, 0},
    };
    const D3DXQUATERNION rotation(qx, qy, qz, qw);
    D3DXMATRIX turn, place, world;
    D3DXMatrixRotationQuaternion(&turn, &rotation);
    D3DXMatrixTranslation(&place, x, FlashHeight, z);
    // Turn first, then place: the other order would swing the square around the world origin.
    D3DXMatrixMultiply(&world, &turn, &place);
    device->SetTransform(D3DTS_WORLD, &world);
    DrawWorldStrip(corners);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Later draws that set no world matrix would otherwise inherit this flash's placement.
    device->SetTransform(D3DTS_WORLD, &identity);
    return true;
}
