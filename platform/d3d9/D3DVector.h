// The three-float vector record that Direct3D 9 and DirectSound 8 both use (positions, velocities and
// directions), declared once for both.
#pragma once

struct D3DVECTOR {
    float x;
    float y;
    float z;
};
