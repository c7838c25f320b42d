// The engine's one particle pool: 5,000 particles made once and recycled through singly linked
// lists, and the 16 particle textures "graphics\part_%d%d.jpg". Model emitters take particles
// into their EmitterState lists; ParticleSystem::Emit makes free-standing bursts that live on
// `active` and are moved by ParticleSystem::Update. Every particle is always on exactly one list:
// freeList, active, or one emitter's list.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/model/Particle.h"
#include "platform/d3dx9/D3DX9Math.h"

struct TextureResource;
class ModelInstance;

class ParticleSystem {
public:
    static constexpr unsigned PoolSize = 5000;
    static constexpr unsigned TextureCount = 16;
    static constexpr unsigned FreeStandingTextureSlot = 5;  // row 1, column 1

    TextureResource* textures[TextureCount] = {};  // slot row x 4 + column; null when missing
    ModelInstance* instances = nullptr;            // registered instances, newest first
    Particle* freeList = nullptr;
    Particle* active = nullptr;  // free-standing particles, newest first
    std::uint16_t activeCount = 0;

    // The singleton, created on first call (which loads the textures). Its textures are released
    // at every engine shutdown and loaded again by the first call while the engine runs again, so
    // that it never keeps a texture of a run that has ended.
    static ParticleSystem* Instance();
    static void DestroyInstance();
    static void ReleaseInstanceTextures();

    // Loads the textures and fills the pool.
    ParticleSystem();
    // A pool of `poolSize` particles that loads no textures (for tools and tests).
    ParticleSystem(unsigned poolSize, bool loadTextures);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Acquires the 16 textures through the texture cache; ReleaseTextures gives them back and
    // empties the slots.
    void LoadTextures();
    void ReleaseTextures();
    // Empties freeList and active (the particles' block is freed with the system).
    void FreeAllParticles();

    void RegisterInstance(ModelInstance* instance);
    void UnregisterInstance(ModelInstance* instance);

    Particle* AllocParticle();
    void FreeParticle(Particle* particle);
    void FreeParticleChain(Particle* first);

    // A burst of GetParticleQualityFactor() x count free-standing particles (fewer when the pool
    // runs dry), each with a lifetime of life x (1 + 0.5 xi) and a velocity uniform in a cube.
    void Emit(float x, float y, float z, float speed, float r0, float g0, float b0, float a0, float r1, float g1,
              float b1, float a1, float size0, float size1, std::int32_t count, float life);
    // The particle step for every free-standing particle.
    void Update(float dt);
    // Moves every free-standing particle back to freeList.
    void KillAll();

    // Draw everything: one batch per non-empty emitter of every drawn instance, then one batch of
    // the free-standing particles.
    void RenderPointSprites();
    void RenderQuads(const D3DXMATRIX* view);

    // Members with no effect, kept for the interface.
    void Reserved() {}
    void VisitInstances();
    bool Query() const { return false; }

    // Number of particles on freeList (walks the list).
    unsigned CountFree() const;

private:
    void FillPool(unsigned count);

    Particle* storage = nullptr;  // the pool's particles, one block
    bool texturesHeld = false;    // LoadTextures has acquired the textures and they are not released
};

// One channel: trunc(c x 255) as an integer, its low 8 bits (so values outside 0-1 wrap).
// Values beyond any 32-bit integer (or NaN) give 0 rather than an undefined conversion.
inline std::uint32_t PackParticleChannel(float c) {
    const double v = static_cast<double>(c) * 255.0;
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFFu;
}

// Packs a float colour (r, g, b, a) as 0xAARRGGBB.
inline std::uint32_t PackParticleColour(const float colour[4]) {
#if defined(__SSE2__)
    // The four channels at once, in the order of their bytes in memory (b, g, r, a), each as
    // PackParticleChannel: out-of-range and NaN values are made 0 before the conversion.
    const __m128 bgra = _mm_shuffle_ps(_mm_loadu_ps(colour), _mm_loadu_ps(colour), _MM_SHUFFLE(3, 0, 1, 2));
    auto convert = [](__m128 pair) {
        const __m128d v = _mm_mul_pd(_mm_cvtps_pd(pair), _mm_set1_pd(255.0));
        const __m128d inRange =
            _mm_and_pd(_mm_cmpgt_pd(v, _mm_set1_pd(-2147483648.0)), _mm_cmplt_pd(v, _mm_set1_pd(2147483648.0)));
        return _mm_cvttpd_epi32(_mm_and_pd(v, inRange));
    };
    const __m128i channels =
        _mm_and_si128(_mm_unpacklo_epi64(convert(bgra), convert(_mm_movehl_ps(bgra, bgra))), _mm_set1_epi32(0xFF));
    const __m128i words = _mm_packs_epi32(channels, channels);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    return (PackParticleChannel(colour[3]) << 24) | (PackParticleChannel(colour[0]) << 16) |
           (PackParticleChannel(colour[1]) << 8) | PackParticleChannel(colour[2]);
#endif
}
