// Follows a Bezier path: the path's point at the running time, shifted by an offset that pushes
// move. A dying owner stops on its path.
#pragma once

#include "projects/game/enemies/Mover.h"

class BezierPath;

class PathMover : public Mover {
public:
    BezierPath* path;  // owned only when ownsPath is set (waves normally own their paths)
    std::uint8_t ownsPath;
    float offsetX, offsetZ;
    float x = 0.0f;
    float z = 0.0f;
    float pathTime = 0.0f;

    PathMover(BezierPath* path, float offsetX, float offsetZ, std::uint8_t ownsPath);
    ~PathMover() override;
    bool Update(double dt, Enemy* owner) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    // Push shifts the offset, so the shift persists along the path.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};
