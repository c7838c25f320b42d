/*
 * Owns a fixed pool of particles and lends them to model emitters and to its own list of
 * free-standing ones. A particle is in one list at a time: the free list, an emitter's list or the
 * active list, all joined through the same next link. Emit fills the active list and Update ages
 * it, sending expired particles back to the pool. The system also keeps the list of registered
 * model instances and the sixteen textures that the renderers walk. The single instance is created
 * on first use, and its textures can be given up and taken again across engine runs.
 */
#include "engine/model/ParticleSystem.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/FastMath.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/model/ModelInstance.h"

namespace {

ParticleSystem* g_ParticleSystem = nullptr;

}  // namespace

ParticleSystem* ParticleSystem::Instance() {
    if (!g_ParticleSystem) {
        g_ParticleSystem = new ParticleSystem();
        // Two separate ends: the textures go at engine shutdown, while the particle memory stays
        // until the process exits.
        std::atexit(&ParticleSystem::DestroyInstance);
        AtEngineShutdown(&ParticleSystem::ReleaseInstanceTextures);
    } else if (!g_ParticleSystem->texturesHeld && EngineRunning()) {
        // The textures went with the engine's last shutdown: take them from this run's caches.
        g_ParticleSystem->LoadTextures();
    }
    return g_ParticleSystem;
}

void ParticleSystem::ReleaseInstanceTextures() {
    if (g_ParticleSystem) g_ParticleSystem->ReleaseTextures();
}

void ParticleSystem::DestroyInstance() {
    delete g_ParticleSystem;
    // Cleared so that the texture hook finds nothing to do if it runs after this.
    g_ParticleSystem = nullptr;
}

ParticleSystem::ParticleSystem() : ParticleSystem(PoolSize, true) {}

ParticleSystem::ParticleSystem(unsigned poolSize, bool loadTextures) {
    if (loadTextures) LoadTextures();
    FillPool(poolSize);
}

ParticleSystem::~ParticleSystem() {
    FreeAllParticles();
    delete[] storage;
    // The singleton's textures are released at engine shutdown (ReleaseInstanceTextures); the
    // caches destroy what is left, so nothing is released here.
}

void ParticleSystem::FillPool(unsigned count) {
    // One block, linked in address order, so that lists walk memory mostly forwards.
    storage = new Particle[count]();
    // Pushing from the last element down leaves storage[0] at the head: with count 3 the order is
    // 0, 1, 2. Testing before the decrement keeps the unsigned index from wrapping and makes a
    // count of 0 leave the list empty.
    for (unsigned i = count; i-- > 0;) {
        storage[i].next = freeList;
        freeList = &storage[i];
    }
}

void ParticleSystem::LoadTextures() {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            char name[32];
            std::snprintf(name, sizeof name, "graphics\\part_%d%d.jpg", row, column);
            // Row and column form both the file name and the slot: row 1, column 2 is part_12 in
            // slot 6, the same formula the renderers use.
            textures[row * 4 + column] = TextureCache::Acquire(name);
        }
    }
    texturesHeld = true;
}

void ParticleSystem::ReleaseTextures() {
    for (TextureResource*& texture : textures) {
        if (texture) TextureCache::Release(texture);
        // A cleared slot cannot be released twice, and the renderers treat null as no texture to
        // bind.
        texture = nullptr;
    }
    texturesHeld = false;
}

void ParticleSystem::FreeAllParticles() {
    // The particles live in one block, freed with the system; this empties the two lists (the
    // particles still held by emitters stay valid until then).
    freeList = nullptr;
    active = nullptr;
    activeCount = 0;
}

// Puts the instance at the head, so the newest is drawn first. It must not be registered already,
// since its links are overwritten.
void ParticleSystem::RegisterInstance(ModelInstance* instance) {
    instance->prevRegistered = nullptr;
    instance->nextRegistered = instances;
    if (instances) instances->prevRegistered = instance;
    instances = instance;
    instance->instanceFlags |= InstanceRegistered;
}

void ParticleSystem::UnregisterInstance(ModelInstance* instance) {
    // The flag makes a second call, or one for an instance never registered, do nothing.
    if (!(instance->instanceFlags & InstanceRegistered)) return;
    if (instance->prevRegistered) {
        instance->prevRegistered->nextRegistered = instance->nextRegistered;
    } else {
        // No predecessor means this instance is the head, so the list itself has to move on.
        instances = instance->nextRegistered;
    }
    if (instance->nextRegistered) instance->nextRegistered->prevRegistered = instance->prevRegistered;
    instance->nextRegistered = instance->prevRegistered = nullptr;
    instance->instanceFlags &= static_cast<std::uint8_t>(~InstanceRegistered);
}

// Returns null once the pool is used up. The fields keep the values of the previous use, so the
// caller must set all of them, including next.
Particle* ParticleSystem::AllocParticle() {
    Particle* p = freeList;
    if (p) freeList = p->next;
    return p;
}

void ParticleSystem::FreeParticle(Particle* particle) {
    if (!particle) return;
    particle->next = freeList;
    freeList = particle;
}

void ParticleSystem::FreeParticleChain(Particle* first) {
    if (!first) return;
    Particle* last = first;
    while (last->next) last = last->next;
    last->next = freeList;
    freeList = first;
}

void ParticleSystem::Emit(float x, float y, float z, float speed, float r0, float g0, float b0, float a0, float r1,
                          float g1, float b1, float a1, float size0, float size1, std::int32_t count, float life) {
    // A count of 10 at quality 0.25 gives 2.5 and emits 2; a request that scales to less than one
    // particle emits none.
    const float scaled = std::trunc(GetParticleQualityFactor() * static_cast<float>(count));
    // Written as a negation so that a NaN is turned away too, along with zero and negative counts.
    if (!(scaled >= 1.0f)) return;
    // The loop ends when the pool runs dry; the bound only keeps the conversion defined.
    const unsigned n = scaled > 4.0e9f ? 4000000000u : static_cast<unsigned>(scaled);
    for (unsigned i = 0; i < n && freeList; ++i) {
        // The four draws are made in order but used in another: the fourth goes to x, the third to
        // y, the second to z. Reordering them changes the pattern a given random sequence
        // produces.
        const float xi1 = RandomSigned();
        const float xi2 = RandomSigned();
        const float xi3 = RandomSigned();
        const float xi4 = RandomSigned();
        Particle* p = AllocParticle();
        p->position = D3DXVECTOR3(x, y, z);
        p->size = size0;
        p->colour[0] = r0;
        p->colour[1] = g0;
        p->colour[2] = b0;
        p->colour[3] = a0;
        p->age = 0.0f;
        // With life 2, a draw of -1 gives 1 second and a draw of 1 gives 3, so a burst does not
        // vanish all at once.
        p->lifetime = life * (1.0f + 0.5f * xi1);
        const float span = std::fabs(p->lifetime);
        p->sizeDelta = (size1 - size0) / span;
        p->velocity = D3DXVECTOR3(xi4 * speed, xi3 * speed, xi2 * speed);
        p->colourDelta[0] = (r1 - r0) / span;
        p->colourDelta[1] = (g1 - g0) / span;
        p->colourDelta[2] = (b1 - b0) / span;
        p->colourDelta[3] = (a1 - a0) / span;
        p->next = active;
        active = p;
        ++activeCount;
    }
}

// Handles free-standing particles only; those held by emitters are stepped by AdvanceParticles
// when their model is drawn.
void ParticleSystem::Update(float dt) {
    Particle** link = &active;
    while (Particle* p = *link) {
        if (StepParticle(p, dt)) {
            link = &p->next;
        } else {
            *link = p->next;
            FreeParticle(p);
            --activeCount;
        }
    }
}

// Hands the particles back to the pool for reuse, whereas FreeAllParticles merely forgets both
// lists.
void ParticleSystem::KillAll() {
    FreeParticleChain(active);
    active = nullptr;
    activeCount = 0;
}

void ParticleSystem::VisitInstances() {
    for (ModelInstance* i = instances; i; i = i->nextRegistered) {
    }
}

unsigned ParticleSystem::CountFree() const {
    unsigned n = 0;
    for (const Particle* p = freeList; p; p = p->next) ++n;
    return n;
}
