// The motion component of an Enemy: it owns the enemy's position on the play plane and moves it
// each frame by one law. Every moving kind ends its enemy (hit points 0) when it leaves the play
// field, -600 <= x <= 600 and -550 <= z <= 550.
#pragma once

#include <cstdint>

#include "platform/d3dx9/D3DX9Math.h"

class Enemy;

constexpr float FieldHalfWidth = 600.0f;
constexpr float FieldHalfHeight = 550.0f;

class Mover {
public:
    Mover() = default;
    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;
    virtual ~Mover() = default;

    // Advances one frame; every kind returns true (an enemy's end goes through its hit points).
    virtual bool Update(double dt, Enemy* owner) = 0;
    // Writes (x, y, z); y is 0 for every kind but FixedMover.
    virtual D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) = 0;
    // Push, Stop and Retarget as each kind answers them; always 0.
    virtual std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) { return 0; }
};

// True when (x, z) lies inside the play field (borders included). A position that is not a
// number lies outside.
bool InsideField(float x, float z);
// The field rule: outside the field the owner's hit points become 0 and its visual is told to
// stop its emitters. Repeats every frame while outside.
void ApplyFieldRule(float x, float z, Enemy* owner);
