// The movers with one-line laws: straight flight, standing still, random jitter and a sideways
// sine weave.
#pragma once

#include "projects/game/enemies/Mover.h"

// Flies at a constant velocity.
class StraightMover : public Mover {
public:
    float x, z, vx, vz;

    StraightMover(float x, float z, float vx, float vz) : x(x), z(z), vx(vx), vz(vz) {}
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    // Push moves it, Stop zeroes its velocity.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};

// Stands still at a height of its own; never leaves the field.
class FixedMover : public Mover {
public:
    float x, y, z;

    FixedMover(float x, float y, float z) : x(x), y(y), z(z) {}
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    // Push moves it on the plane (y unchanged).
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};

// Damped motion under an acceleration that changes to a random one at random intervals.
class JitterMover : public Mover {
public:
    float x, z, vx, vz, ax, az, jitterX, jitterZ, interval, timer, nextChange;

    // The jitter grows by 10 per difficulty step of the stage.
    JitterMover(float x, float z, float vx, float vz, float jitterX, float jitterZ, float interval);
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};

// Drifts along z at a constant speed while weaving sideways along x.
class SineMover : public Mover {
public:
    float x, z, speedZ, swayAmplitude, frequency, phase;

    SineMover(float x, float z, float speedZ, float swayAmplitude, float frequency, float phase)
        : x(x), z(z), speedZ(speedZ), swayAmplitude(swayAmplitude), frequency(frequency), phase(phase) {}
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};

// Adds the (dx, dz) of a Push message to x and z; false for any other message.
bool ApplyPush(std::int32_t message, void* data, float& x, float& z);
// Scales (vx, vz) down to a length of maxSpeed when longer, moves (x, z) by it for `step` seconds
// and applies the field rule to the owner.
void CapSpeedAndMove(float& x, float& z, float& vx, float& vz, float maxSpeed, float step, Enemy* owner);
