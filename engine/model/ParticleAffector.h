// Affectors change the velocities of one model emitter's particles while the model's animation
// clock is inside their window. They are read from the ".avr2" file with their emitter, owned by
// the emitter record and applied by the model renderer after spawning and before the move.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/model/Particle.h"
#include "platform/d3dx9/D3DX9Math.h"

class ArchiveStream;
class ModelInstance;
class ParticleSystem;
struct Particle;

// One affector's effect on one particle, with what stays the same for the whole frame worked out
// once (from dt and the instance's tag frames).
struct AffectorStep {
    std::uint32_t type;  // as ParticleAffector::type
    float target[3];     // attractor: the point it pulls towards (world)
    float change[3];     // attractor: the pull per axis; force: the velocity change
    float dt;            // drag: the frame time
    float factor;        // drag: its factor
};

// Applies one prepared affector to one particle (the same operations as ParticleAffector::Apply).
inline void ApplyAffectorStep(const AffectorStep& step, Particle* p);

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
    void Apply(Particle* first, float dt, const ModelInstance* instance) const;
    // The kind's effect for one frame (an attractor and a force read the instance's tag frames;
    // a drag does not, and may be given no instance).
    virtual AffectorStep Prepare(float dt, const ModelInstance* instance) const = 0;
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
    AffectorStep Prepare(float dt, const ModelInstance* instance) const override;
    bool LoadFromStream(ArchiveStream* stream) override;
    bool LoadFromFile(std::FILE* file) override;
};

// A constant acceleration in the model's frame (tag frame 0): turns and scales with the model.
class ParticleForce : public ParticleAffector {
public:
    D3DXVECTOR3 force;

    ParticleForce(float start, float end);
    AffectorStep Prepare(float dt, const ModelInstance* instance) const override;
    bool LoadFromStream(ArchiveStream* stream) override;
    bool LoadFromFile(std::FILE* file) override;
};

// velocity += velocity x dt x factor: negative factors slow the particles, positive speed them up.
class ParticleDrag : public ParticleAffector {
public:
    float factor;

    ParticleDrag(float start, float end);
    AffectorStep Prepare(float dt, const ModelInstance* instance) const override;
    bool LoadFromStream(ArchiveStream* stream) override;
    bool LoadFromFile(std::FILE* file) override;
};

// One frame of an emitter's particles: the affectors of the list starting at `affectors` that are
// active at `clock` change every particle's velocity (in list order, each particle in turn), then
// every particle takes its step (StepParticle); expired ones are unlinked and go back to `pool`
// (when there is one). Each particle sees exactly the operations of applying the affectors one
// after the other to the whole list and then stepping the list. Returns the number unlinked.
unsigned AdvanceParticles(Particle** list, const ParticleAffector* affectors, float clock, float dt,
                          const ModelInstance* instance, ParticleSystem* pool);

inline void ApplyAffectorStep(const AffectorStep& step, Particle* p) {
    float* velocity = &p->velocity.x;
    switch (step.type) {
    case 0: {
        const float* position = &p->position.x;
        for (int axis = 0; axis < 3; ++axis) {
            // Both results, then a choice (rather than a jump) between them.
            const float towards = velocity[axis] + step.change[axis];
            const float away = velocity[axis] - step.change[axis];
            velocity[axis] = step.target[axis] >= position[axis] ? towards : away;
        }
        break;
    }
    case 1:
        for (int axis = 0; axis < 3; ++axis) velocity[axis] += step.change[axis];
        break;
    default:
        // velocity x dt, then x factor, then added (the vector operators' order).
        for (int axis = 0; axis < 3; ++axis) velocity[axis] += velocity[axis] * step.dt * step.factor;
        break;
    }
}
