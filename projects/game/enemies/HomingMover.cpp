/*
 * Flies a rocket by damping its velocity, turning a unit direction towards the target or point,
 * and accelerating along that direction up to a capped speed. Losing the target, by closeness or
 * by Retarget, switches Update to the point branch for good.
 */
#include "projects/game/enemies/HomingMover.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"

HomingMover::HomingMover(float x, float z, GameObject* target, float pointX, float pointZ)
    : target(target), x(x), z(z) {
    if (!target) {
        this->pointX = pointX;
        this->pointZ = pointZ;
    }
}

void HomingMover::TakeRandomPoint() {
    const float randomX = RandomSigned();
    const float randomZ = RandomSigned();
    target = nullptr;
    pointX = randomX * 400.0f;
    pointZ = randomZ * 400.0f;
}

// Damping removes the share `step` of the velocity, 1.6% for a frame of 0.016 s, so old sideways
// motion fades as the direction turns.
void HomingMover::SteerAlong(float dx, float dz, float length, float step) {
    vx -= vx * step;
    vz -= vz * step;
    if (length > 0.0f) {
        dirX = dx / length;
        dirZ = dz / length;
    }
}

bool HomingMover::Update(double dt, Enemy* owner) {
    if (frozen) return true;
    const float step = static_cast<float>(dt);
    if (target) {
        float position[2] = {x, z};  // a target that does not answer leaves d at 0
        target->OnMessage(GameMessage::GetPosition2D, 0, position);
        const float dx = position[0] - x;
        const float dz = position[1] - z;
        const float length = std::sqrt(dx * dx + dz * dz);
        SteerAlong(dx, dz, length, step);
        // Tested after steering, so this frame still accelerates towards the old target.
        if (length < TargetReach) TakeRandomPoint();
    } else if (!arrived) {
        const float dx = pointX - x;
        const float dz = pointZ - z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length < PointReach) {
            // From here on neither damping nor turning takes place; the last direction keeps
            // accelerating the rocket against the speed cap.
            arrived = 1;
        } else {
            SteerAlong(dx, dz, length, step);
        }
    }
    // A frame of 0.016 s adds 88 units per second along the direction.
    vx += dirX * Acceleration * step;
    vz += dirZ * Acceleration * step;
    CapSpeedAndMove(x, z, vx, vz, MaxSpeed, step, owner);
    return true;
}

D3DXVECTOR3* HomingMover::GetPosition(D3DXVECTOR3* out) {
    out->x = x;
    out->y = 0.0f;
    out->z = z;
    return out;
}

std::int32_t HomingMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (ApplyPush(message, data, x, z)) return 0;
    if (message == GameMessage::Stop) {
        vx = vz = 0.0f;
        // Zero velocity alone would not hold it, as the next Update would accelerate it again.
        frozen = 1;
    } else if (message == GameMessage::Retarget) {
        TakeRandomPoint();
    }
    return 0;
}
