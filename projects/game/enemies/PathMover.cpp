/*
 * Places an enemy by evaluating its path afresh each frame and adding the offset, so no error
 * builds up in the position and pushes act on the offset alone.
 */
#include "projects/game/enemies/PathMover.h"

#include "engine/model/BezierPath.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"

PathMover::PathMover(BezierPath* path, float offsetX, float offsetZ, std::uint8_t ownsPath)
    : path(path), ownsPath(ownsPath), offsetX(offsetX), offsetZ(offsetZ) {}

PathMover::~PathMover() {
    if (ownsPath) delete path;  // owning raw pointer: the caller chooses who owns the path
}

bool PathMover::Update(double dt, Enemy* owner) {
    // Only the time stops for a dead owner; the position is still recomputed, so pushes keep
    // showing.
    if (!owner || owner->hp > 0) pathTime += static_cast<float>(dt);
    D3DXVECTOR2 point(0.0f, 0.0f);
    // Without a path the point stays (0, 0) and the offset alone is the position.
    if (path) path->PointAt(&point, pathTime);
    x = point.x + offsetX;
    z = point.y + offsetZ;
    ApplyFieldRule(x, z, owner);
    return true;
}

D3DXVECTOR3* PathMover::GetPosition(D3DXVECTOR3* out) {
    out->x = x;
    out->y = 0.0f;
    out->z = z;
    return out;
}

std::int32_t PathMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    ApplyPush(message, data, offsetX, offsetZ);
    return 0;
}
