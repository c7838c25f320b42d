/*
 * Turns the affectors of an emitter into velocity changes and moves its particle list forward by
 * one frame. Each kind condenses the frame time, its own data and, where it needs them, the
 * instance's tag frames into an AffectorStep, which is then run on particle after particle without
 * further virtual calls. The tag frames must therefore be computed before AdvanceParticles is
 * called. The loaders fill the same data from an archive entry or a plain file, in the same field
 * order.
 */
#include "engine/model/ParticleAffector.h"

#include <algorithm>

#include "engine/archive/ArchiveStream.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/Particle.h"
#include "engine/model/ParticleSystem.h"

namespace {

// Reads exactly n bytes as far as the stream can tell: a stored entry reports the bytes it
// copied; a compressed one only success or failure.
bool ReadExact(ArchiveStream* stream, void* out, std::uint32_t n) {
    const std::uint32_t got = stream->Read(out, n);
    const bool compressed = stream->entry && (stream->entry->flags & EntryFlagCompressed);
    return compressed ? got != 0 : got == n;
}

bool ReadFloats(ArchiveStream* stream, float* out, std::uint32_t count) { return ReadExact(stream, out, count * 4); }

bool ReadFloats(std::FILE* file, float* out, std::size_t count) { return std::fread(out, 4, count, file) == count; }

}  // namespace

// Prepares once, then walks the list. A null first particle changes nothing.
void ParticleAffector::Apply(Particle* first, float dt, const ModelInstance* instance) const {
    const AffectorStep step = Prepare(dt, instance);
    for (Particle* p = first; p; p = p->next) ApplyAffectorStep(step, p);
}

unsigned AdvanceParticles(Particle** list, const ParticleAffector* affectors, float clock, float dt,
                          const ModelInstance* instance, ParticleSystem* pool) {
    // The active affectors' steps, worked out once for the frame. Each particle depends only on
    // itself, so one walk that runs every step on a particle before the next gives each particle
    // the same operations as one walk per affector. Beyond kFused active affectors, the earlier
    // ones get walks of their own first.
    constexpr unsigned kFused = 8;
    AffectorStep steps[kFused];
    unsigned count = 0;
    for (const ParticleAffector* a = affectors; a; a = a->next) {
        if (!a->IsActiveAt(clock)) continue;
        if (count == kFused) {
            // With a ninth active affector, the oldest step gets its own walk, the other seven
            // move down and the new one takes the last place, so list order holds. Walking early
            // gives the same result because affectors change only velocities, while positions stay
            // put until StepParticle.
            for (Particle* p = *list; p; p = p->next) ApplyAffectorStep(steps[0], p);
            std::copy(steps + 1, steps + kFused, steps);
            --count;
        }
        steps[count++] = a->Prepare(dt, instance);
    }
    unsigned expired = 0;
    // Points at the link that leads to the current particle, so the head and later particles are
    // unlinked in the same way.
    Particle** link = list;
    while (Particle* p = *link) {
        for (unsigned k = 0; k < count; ++k) ApplyAffectorStep(steps[k], p);
        if (StepParticle(p, dt)) {
            link = &p->next;
        } else {
            *link = p->next;
            ++expired;
            // The list already skips p at this point. That order matters, because FreeParticle
            // overwrites p->next with the pool's link.
            if (pool) pool->FreeParticle(p);
        }
    }
    return expired;
}

ParticleAttractor::ParticleAttractor(float start, float end, std::uint8_t tag)
    : ParticleAffector(start, end, 0), tag(tag), offset(0.0f, 0.0f, 0.0f), strength(1.0f, 1.0f, 1.0f) {}

// The offset is added along world axes and does not turn with the tag. The change is unsigned by
// direction: strength 3 at dt 0.02 gives 0.06, and each particle adds or subtracts it per axis
// depending on its side of the target.
AffectorStep ParticleAttractor::Prepare(float dt, const ModelInstance* instance) const {
    const ModelTagFrame& t = instance->tagFrames[tag];
    return AffectorStep{type,
                        {t.origin.x + offset.x, t.origin.y + offset.y, t.origin.z + offset.z},
                        {dt * strength.x, dt * strength.y, dt * strength.z},
                        0.0f,
                        0.0f};
}

bool ParticleAttractor::LoadFromStream(ArchiveStream* stream) {
    float data[6];
    // The tag byte comes first, then offset and strength. A failed float read leaves those two
    // vectors as they were, though the tag may already have changed.
    if (!ReadExact(stream, &tag, 1) || !ReadFloats(stream, data, 6)) return false;
    offset = D3DXVECTOR3(data[0], data[1], data[2]);
    strength = D3DXVECTOR3(data[3], data[4], data[5]);
    return true;
}

bool ParticleAttractor::LoadFromFile(std::FILE* file) {
    float data[6];
    if (std::fread(&tag, 1, 1, file) != 1 || !ReadFloats(file, data, 6)) return false;
    offset = D3DXVECTOR3(data[0], data[1], data[2]);
    strength = D3DXVECTOR3(data[3], data[4], data[5]);
    return true;
}

ParticleForce::ParticleForce(float start, float end) : ParticleAffector(start, end, 1), force(0.0f, -9.18f, 0.0f) {}

AffectorStep ParticleForce::Prepare(float dt, const ModelInstance* instance) const {
    const ModelTagFrame& f0 = instance->tagFrames[0];
    // The axes carry the model's scale: with axisY = (0, 2, 0), a force of -9 along y and dt 0.1,
    // the velocity changes by -1.8.
    const D3DXVECTOR3 w = force.x * f0.axisX + force.y * f0.axisY + force.z * f0.axisZ;
    const D3DXVECTOR3 delta = w * dt;
    return AffectorStep{type, {0.0f, 0.0f, 0.0f}, {delta.x, delta.y, delta.z}, 0.0f, 0.0f};
}

// Reads x, y and z in one go, relying on the vector holding them as three consecutive floats.
bool ParticleForce::LoadFromStream(ArchiveStream* stream) { return ReadFloats(stream, &force.x, 3); }

bool ParticleForce::LoadFromFile(std::FILE* file) { return ReadFloats(file, &force.x, 3); }

ParticleDrag::ParticleDrag(float start, float end) : ParticleAffector(start, end, 2), factor(2.0f) {}

// The change depends on each particle's own velocity, so only the inputs are passed on. At
// velocity 10, dt 0.02 and factor -2 a particle loses 0.4 and goes on at 9.6.
AffectorStep ParticleDrag::Prepare(float dt, const ModelInstance*) const {
    return AffectorStep{type, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, dt, factor};
}

bool ParticleDrag::LoadFromStream(ArchiveStream* stream) { return ReadFloats(stream, &factor, 1); }

bool ParticleDrag::LoadFromFile(std::FILE* file) { return ReadFloats(file, &factor, 1); }
