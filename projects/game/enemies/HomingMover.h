// The player's homing rocket: steers towards a target object, or towards a point when it has none,
// accelerating up to 750 units per second. Within 5 units of a live target it gives the target up
// for a random point; within 30 units of its point it stops steering and flies on straight.
#pragma once

#include "projects/game/enemies/Mover.h"

class GameObject;

class HomingMover : public Mover {
public:
    static constexpr float Acceleration = 5500.0f;
    static constexpr float MaxSpeed = 750.0f;
    static constexpr float TargetReach = 5.0f;
    static constexpr float PointReach = 30.0f;

    GameObject* target;  // not owned; cleared by Retarget when it dies
    float x, z;
    float vx = 0.0f;
    float vz = MaxSpeed;  // leaves upwards at full speed
    // The steering direction; (0, 0) until the first steering step, so a rocket that never
    // steers coasts.
    float dirX = 0.0f;
    float dirZ = 0.0f;
    float pointX = 0.0f;
    float pointZ = 0.0f;
    std::uint8_t frozen = 0;
    std::uint8_t arrived = 0;

    // The point is stored only when there is no target.
    HomingMover(float x, float z, GameObject* target, float pointX, float pointZ);
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    // Push moves it; Stop zeroes its velocity and freezes it; Retarget forgets the target for a
    // random point.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;

private:
    void TakeRandomPoint();
    // Damps the velocity and steers along d when it has a length (else the direction stays).
    void SteerAlong(float dx, float dz, float length, float step);
};
