#include "engine/model/ParticleAffector.h"

#include "engine/archive/ArchiveStream.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/Particle.h"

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

ParticleAttractor::ParticleAttractor(float start, float end, std::uint8_t tag)
    : ParticleAffector(start, end, 0), tag(tag), offset(0.0f, 0.0f, 0.0f), strength(1.0f, 1.0f, 1.0f) {}

void ParticleAttractor::Apply(Particle* first, float dt, ModelInstance* instance) {
    const ModelTagFrame& t = instance->tagFrames[tag];
    const float target[3] = {t.origin.x + offset.x, t.origin.y + offset.y, t.origin.z + offset.z};
    const float pull[3] = {dt * strength.x, dt * strength.y, dt * strength.z};
    for (Particle* p = first; p; p = p->next) {
        float* position = &p->position.x;
        float* velocity = &p->velocity.x;
        for (int axis = 0; axis < 3; ++axis) {
            if (target[axis] >= position[axis]) {
                velocity[axis] += pull[axis];
            } else {
                velocity[axis] -= pull[axis];
            }
        }
    }
}

bool ParticleAttractor::LoadFromStream(ArchiveStream* stream) {
    float data[6];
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

void ParticleForce::Apply(Particle* first, float dt, ModelInstance* instance) {
    const ModelTagFrame& f0 = instance->tagFrames[0];
    const D3DXVECTOR3 w = force.x * f0.axisX + force.y * f0.axisY + force.z * f0.axisZ;
    const D3DXVECTOR3 delta = w * dt;
    for (Particle* p = first; p; p = p->next) p->velocity += delta;
}

bool ParticleForce::LoadFromStream(ArchiveStream* stream) { return ReadFloats(stream, &force.x, 3); }

bool ParticleForce::LoadFromFile(std::FILE* file) { return ReadFloats(file, &force.x, 3); }

ParticleDrag::ParticleDrag(float start, float end) : ParticleAffector(start, end, 2), factor(2.0f) {}

void ParticleDrag::Apply(Particle* first, float dt, ModelInstance*) {
    for (Particle* p = first; p; p = p->next) p->velocity += p->velocity * dt * factor;
}

bool ParticleDrag::LoadFromStream(ArchiveStream* stream) { return ReadFloats(stream, &factor, 1); }

bool ParticleDrag::LoadFromFile(std::FILE* file) { return ReadFloats(file, &factor, 1); }
