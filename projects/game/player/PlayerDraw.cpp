// The player's drawing: the creature rolled by its bank, then the rider, the pods and the gun at
// the tags that drawing has just placed. The player binds no texture of its own: the models draw
// with the one the stage binds for the player's list.
#include <cmath>

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "projects/game/player/Player.h"

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float MaxBank = 0.6f;

// The bank eased into a roll: with u = |bank| / 0.6, -sign(bank) x 0.6 x (1 - cos(pi u)) / 2.
float RollFromBank(float bank) {
    if (bank == 0.0f) return 0.0f;
    const float u = std::fabs(bank) / MaxBank;
    const float eased = MaxBank * (1.0f - std::cos(Pi * u)) / 2.0f;
    return bank > 0.0f ? -eased : eased;
}

}  // namespace

bool Player::Draw() {
    if (IDirect3DDevice9* device = GetDevice()) device->SetRenderState(D3DRS_LIGHTING, TRUE);

    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.0f, 0.0f, RollFromBank(bank));
    if (creature) {
        creature->RenderScaled(x, 0.0f, z, &q, 1.0f);
        creatureDrawn = true;
    }
    if (dying || lives < 0) return true;

    if (rider) {
        const ModelTagFrame seat = CreatureTag(SeatTag);
        rider->RenderScaled(seat.origin.x, seat.origin.y, seat.origin.z, &q, 1.0f);
    }
    if (pod && (rockets > 0 || PowerUpRunning(PowerUpTimer::FreeRockets))) {
        for (std::int32_t tag : {LeftPodTag, RightPodTag}) {
            const ModelTagFrame at = CreatureTag(tag);
            pod->RenderScaled(at.origin.x, at.origin.y, at.origin.z, &q, 1.0f);
        }
    }
    if (gun) {
        float mx, my, mz;
        GetMuzzlePosition(&mx, &my, &mz);
        gun->Render(mx, my, mz, aimAngle);
    }
    return true;
}
