// Wanders between random waypoints with a limited speed; after its waypoint limit (when above 0)
// it heads for a point below the bottom edge and so leaves the field.
#pragma once

#include "projects/game/enemies/Mover.h"

class WanderMover : public Mover {
public:
    static constexpr float WaypointReach = 50.0f;

    float x, z, vx, vz;
    float waypointX = 0.0f;
    float waypointZ = 0.0f;
    std::int32_t waypointLimit;  // 0 or below: never leaves on its own
    std::int32_t waypointsReached = 0;
    float acceleration;
    float maxSpeed;

    // Acceleration and speed grow by 30 per difficulty step of the stage.
    WanderMover(float x, float z, std::int32_t waypointLimit, float accelerationBase, float speedBase, float vx,
                float vz);
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};
