// Affectors change the velocities of one model emitter's particles while the model's animation
// clock is inside their window. They are read from the ".avr2" file with their emitter, owned by
// the emitter record and applied by the model renderer after spawning and before the move.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/d3dx9/D3DX9Math.h"

class ArchiveStream;
class ModelInstance;
struct Particle;

class ParticleAffector {
public:
    float start;         // the clock window in which it acts
    float end;           // <= 0: no end
    std::uint32_t type;  // 0 attractor, 1 force, 2 drag
    ParticleAffector* next = nullptr;

    ParticleAffector(float start, float end, std::uint32_t type) : start(start), end(end), type(type) {}
    virtual ~ParticleAffector() = default;

    // Changes the velocity of `first` and of every particle linked after it; dt is the
    // instance's lastDt.
    virtual void Apply(Particle* first, float dt, ModelInstance* instance) = 0;
    // Reads the kind's data; false when the data cannot be read whole.
    virtual bool LoadFromStream(ArchiveStream* stream) = 0;
    virtual bool LoadFromFile(std::FILE* file) = 0;

    // True while the clock is inside the window (both comparisons strict).
    bool IsActiveAt(float clock) const { return start < clock && (end <= 0.0f || end > clock); }
};

// Pulls towards a tag frame's origin plus an offset (world axes), with a constant pull per axis.
class ParticleAttractor : public ParticleAffector {
public:
    std::uint8_t tag;
    D3DXVECTOR3 offset;
    D3DXVECTOR3 strength;

    ParticleAttractor(float start, float end, std::uint8_t tag);
    void Apply(Particle* first, float dt, ModelInstance* instance) override;
    bool LoadFromStream(ArchiveStream* stream) override;
    bool LoadFromFile(std::FILE* file) override;
};

// A constant acceleration in the model's frame (tag frame 0): turns and scales with the model.
class ParticleForce : public ParticleAffector {
public:
    D3DXVECTOR3 force;

    ParticleForce(float start, float end);
    void Apply(Particle* first, float dt, ModelInstance* instance) override;
    bool LoadFromStream(ArchiveStream* stream) override;
    bool LoadFromFile(std::FILE* file) override;
};

// velocity += velocity x dt x factor: negative factors slow the particles, positive speed them up.
class ParticleDrag : public ParticleAffector {
public:
    float factor;

    ParticleDrag(float start, float end);
    void Apply(Particle* first, float dt, ModelInstance* instance) override;
    bool LoadFromStream(ArchiveStream* stream) override;
    bool LoadFromFile(std::FILE* file) override;
};
