/*
 * Steers an enemy with damped, capped acceleration towards one waypoint at a time and draws the
 * next when it comes close. The count of waypoints reached decides when the next one lies outside
 * the field, where the field rule ends the enemy.
 */
#include "projects/game/enemies/WanderMover.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"

WanderMover::WanderMover(float x, float z, std::int32_t waypointLimit, float accelerationBase, float speedBase,
                         float vx, float vz)
    : x(x), z(z), vx(vx), vz(vz), waypointLimit(waypointLimit) {
    const float difficulty = g_Stage ? static_cast<float>(g_Stage->difficulty) : 0.0f;
    // A base of 200 at difficulty 2 gives 260.
    acceleration = accelerationBase + 30.0f * difficulty;
    maxSpeed = speedBase + 30.0f * difficulty;
    const float randomX = RandomSigned();
    const float randomZ = RandomSigned();
    waypointX = randomX * 400.0f;
    waypointZ = randomZ * 400.0f;
}

bool WanderMover::Update(double dt, Enemy* owner) {
    const float step = static_cast<float>(dt);
    float dx = waypointX - x;
    float dz = waypointZ - z;
    float distance = std::sqrt(dx * dx + dz * dz);
    if (distance < WaypointReach) {
        ++waypointsReached;
        const float randomX = RandomSigned();
        // The count already includes the waypoint just reached, so with a limit of 3 the first
        // three lead to new random ones and the fourth to the exit.
        if (waypointLimit > 0 && waypointsReached > waypointLimit) {
            waypointX = randomX * 400.0f;
            // The field ends at z = -550 and the reach is 50, so this waypoint can only be reached
            // from outside the field. Raising it or widening the reach could let the enemy turn
            // back before leaving.
            waypointZ = -600.0f;
        } else {
            const float randomZ = RandomSigned();
            waypointX = randomX * 300.0f;
            waypointZ = randomZ * 300.0f;
        }
        // Measured again so that this frame already steers towards the new waypoint.
        dx = waypointX - x;
        dz = waypointZ - z;
        distance = std::sqrt(dx * dx + dz * dz);
    }
    vx -= vx * step;
    vz -= vz * step;
    if (distance > 0.0f) {  // standing exactly on the waypoint gives no direction to accelerate in
        vx += dx / distance * acceleration * step;
        vz += dz / distance * acceleration * step;
    }
    CapSpeedAndMove(x, z, vx, vz, maxSpeed, step, owner);
    return true;
}

D3DXVECTOR3* WanderMover::GetPosition(D3DXVECTOR3* out) {
    out->x = x;
    out->y = 0.0f;
    out->z = z;
    return out;
}

std::int32_t WanderMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (ApplyPush(message, data, x, z)) return 0;
    // Waypoint and acceleration are kept, so the next Update starts it moving again.
    if (message == GameMessage::Stop) vx = vz = 0.0f;
    return 0;
}
