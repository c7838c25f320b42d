/*
 * Turns an enemy's movement, the passing time or a target's place into stored angles, which
 * GetRotation packs into a quaternion. All stepping happens in Update and GetRotation only reads,
 * so drawing twice advances nothing.
 */
#include "projects/game/enemies/Controller.h"

#include <cmath>
#include <numbers>

#include "engine/base/FastMath.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Falls back to the origin when there is no owner or no mover.
D3DXVECTOR3 OwnerPosition(Enemy* owner) {
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    if (owner && owner->mover) owner->mover->GetPosition(&position);
    return position;
}

}  // namespace

// Stays within 0.45 + |s| and repeats every 4π seconds, the period of its slowest term.
float SwayWave(float t, float s) { return 0.2f * std::cos(4.0f * t) + 0.25f * std::sin(t) + s * std::sin(t * 0.5f); }

bool HeadingController::Update(double dt, Enemy* owner) {
    const D3DXVECTOR3 p = OwnerPosition(owner);
    const float dx = p.x - lastX;
    const float dz = p.z - lastZ;
    // The limit is a squared distance, 0.01 units. Below it the remembered point stays put, so
    // slow movement adds up until it counts, and a resting enemy keeps its heading.
    if (dx * dx + dz * dz > 0.0001f) {
        // With x first, the angle is measured from up the screen: a step of (0, -5) gives π, down.
        heading = std::atan2(dx, dz);
        lastX = p.x;
        lastZ = p.z;
    }
    const float step = static_cast<float>(dt);
    time += step;
    if (sway > 0.0f) {
        roll = SwayWave(time, 1.0f) * sway;
    } else {
        roll += rollSpeed * step;
    }
    return true;
}

void HeadingController::AddOffset(float dx, float dz) {
    lastX += dx;
    lastZ += dz;
}

D3DXQUATERNION* HeadingController::GetRotation(D3DXQUATERNION* out) {
    return D3DXQuaternionRotationYawPitchRoll(out, heading, 0.0f, roll);
}

SwayController::SwayController(float push) : time(RandomSigned() * 20.0f), push(push) {}

bool SwayController::Update(double dt, Enemy* owner) {
    const float step = static_cast<float>(dt);
    time += step;
    wave = SwayWave(time, 1.0f / 6.0f);
    if (owner && owner->mover) {
        // Scaled by the step, so the drift does not hang on the frame rate: a wave of 0.3, a push
        // of 100 and 0.02 s move it 0.6.
        float offset[2] = {wave * push * step, 0.0f};
        owner->mover->OnMessage(GameMessage::Push, 0, offset);
    }
    return true;
}

D3DXQUATERNION* SwayController::GetRotation(D3DXQUATERNION* out) {
    return D3DXQuaternionRotationYawPitchRoll(out, Pi, 0.0f, wave);
}

bool RotatorController::Update(double dt, Enemy*) {
    const float step = static_cast<float>(dt);
    yaw += yawSpeed * step;
    pitch += pitchSpeed * step;
    roll += rollSpeed * step;
    return true;
}

D3DXQUATERNION* RotatorController::GetRotation(D3DXQUATERNION* out) {
    return D3DXQuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}

bool AimController::Update(double dt, Enemy* owner) {
    const float step = static_cast<float>(dt);
    time += step;
    roll += rollSpeed * step;
    swayRoll = SwayWave(time, 1.0f) * sway;
    const D3DXVECTOR3 p = OwnerPosition(owner);
    if (!target) return true;  // nothing to face: keep the last aim
    // Filled with the owner's own place first, so a target that writes nothing gives a difference
    // of 0 and an aim of 0.
    float targetPosition[2] = {p.x, p.z};
    target->OnMessage(GameMessage::GetPosition2D, 0, targetPosition);
    // Points away from the target; GetRotation adds the half turn. A target straight below gives 0
    // and so a yaw of π, which is also where the aim starts.
    aim = std::atan2(p.x - targetPosition[0], p.z - targetPosition[1]);
    return true;
}

D3DXQUATERNION* AimController::GetRotation(D3DXQUATERNION* out) {
    return D3DXQuaternionRotationYawPitchRoll(out, aim + Pi, 0.0f, roll + swayRoll);
}
