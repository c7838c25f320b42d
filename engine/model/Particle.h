// One element of the engine's particle pool and the step that ages and moves it.
#pragma once

#include "platform/d3dx9/D3DX9Math.h"

struct Particle {
    D3DXVECTOR3 position;  // world position
    D3DXVECTOR3 velocity;  // units per second
    float colour[4];       // r, g, b, a, nominally 0-1
    float colourDelta[4];  // change per second
    float size;            // point size, or half the side of a quad
    float sizeDelta;       // change per second
    float age;             // seconds since birth
    float lifetime;        // seconds until expiry; <= 0: never expires
    Particle* next;        // link of whichever list holds the particle
};

// Ages and moves one particle by dt. Returns false when the particle has expired (its age went
// beyond a positive lifetime); it is then left as it was apart from its age, for the caller to
// unlink. A lifetime of 0 or less never expires: colour and size change while age <= -lifetime,
// afterwards only the position moves.
inline bool StepParticle(Particle* p, float dt) {
    p->age += dt;
    if (p->lifetime > 0.0f) {
        if (p->age > p->lifetime) return false;
    } else if (p->age > -p->lifetime) {
        p->position.x += dt * p->velocity.x;
        p->position.y += dt * p->velocity.y;
        p->position.z += dt * p->velocity.z;
        return true;
    }
    p->position.x += dt * p->velocity.x;
    p->position.y += dt * p->velocity.y;
    p->position.z += dt * p->velocity.z;
    for (int c = 0; c < 4; ++c) p->colour[c] += dt * p->colourDelta[c];
    p->size += dt * p->sizeDelta;
    return true;
}
