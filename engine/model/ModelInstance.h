// One object's playback of a shared Model: the keyframes it is between, how far, the animation
// clock that opens and closes the emitter windows, the world frames of the model's tags as last
// drawn, and one EmitterState per emitter with the particles that emitter owns.
//
// Per frame: Advance (consumes drawnSinceAdvance, produces lastDt), then Render or RenderScaled
// (writes tagFrames, spawns what the advance made due, applies the affectors, moves the
// particles, draws the mesh).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3dx9/D3DX9Math.h"

class Model;
struct Particle;

// The world frame of one tag as the last draw left it: its origin and the first three rows of
// its world matrix (so the axes carry the model's rotation and scale). A frame that no draw has
// written yet is all zero, however it was allocated, so that reading it before the first draw
// (or while the device is lost and nothing draws) gives defined values.
struct ModelTagFrame {
    D3DXVECTOR3 origin{};
    D3DXVECTOR3 axisX{};
    D3DXVECTOR3 axisY{};
    D3DXVECTOR3 axisZ{};
};

struct EmitterState {
    Particle* particles;      // live particles, newest first
    float accumulator;        // particles owed and not yet spawned (fractional)
    std::uint16_t liveCount;  // length of `particles`
    std::uint32_t enabled;    // copied from the emitter at binding; 0 keeps it from accumulating
};

enum ModelInstanceFlags : std::uint8_t {
    InstanceEmit = 0x01,                    // emitters accumulate on every advance
    InstanceEmitWhenDrawn = 0x02,           // ... only when drawn since the last advance
    InstanceDrawParticles = 0x04,           // the particle renderer draws the instance's particles
    InstanceDrawParticlesWhenDrawn = 0x08,  // ... only when drawn since the last advance
    InstanceStopEmitters = 0x20,            // every advance zeroes every accumulator
    InstanceRegistered = 0x40,              // in the ParticleSystem instance list
};

class ModelInstance {
public:
    std::uint16_t currentKeyframe = 0;
    std::uint16_t nextKeyframe = 0;
    std::uint16_t currentAnimation = 0;
    std::uint16_t nextAnimation = 0;
    float duration = 0.0f;                          // length of the current transition in seconds
    float keyframeTime = 0.0f;                      // seconds spent in it
    float clock = 0.0f;                             // the animation clock of the emitter windows
    std::unique_ptr<ModelTagFrame[]> tagFrames;     // tagCount + 1 entries; 0 = the model itself; zero until drawn
    std::unique_ptr<EmitterState[]> emitterStates;  // emitterCount entries
    std::uint32_t drawnSinceAdvance = 0;
    std::uint8_t instanceFlags = 0;  // ModelInstanceFlags
    Model* model = nullptr;
    ModelInstance* nextRegistered = nullptr;
    ModelInstance* prevRegistered = nullptr;
    float lastDt = 0.0f;  // step of the last advance; the next draw moves the particles by it

    ModelInstance() = default;
    // Leaves the model's particle pool, returns the particles to it and frees the arrays: an
    // instance is torn down by destroying it. The model and its pool must still exist.
    ~ModelInstance();
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    // Starts an animation at its first keyframe. An index not below the model's animationCount
    // (such as the -1 of a failed FindAnimation) is ignored.
    void SetAnimation(std::uint16_t animation);
    // Moves to an animation's first keyframe over blendTime seconds (out-of-range index: ignored).
    void BlendTo(std::uint16_t animation, float blendTime);
    // Advances playback and emitters by dt seconds; the two further arguments are ignored.
    // Keyframes of no length cannot stall it: past 100,000 keyframe steps in one advance the rest
    // of the step is dropped.
    void Advance(float dt, std::uint32_t unused1 = 0, std::uint32_t unused2 = 0);
    // Sum of liveCount over all emitters.
    std::uint32_t CountLiveParticles() const;
    // Leaves the model's particle pool, returns the particles to it, frees the arrays and unbinds
    // the instance (it can be bound again).
    void Clear();
    // Returns the particles to the model's pool and frees the arrays; the registration and the
    // playback fields are kept (Model::BindInstance rebinds through it).
    void ReleaseBinding();

    // Draws with world = RotationY(yaw) x Translation(x, y, z).
    void Render(float x, float y, float z, float yaw);
    // Draws with world = RotationQuaternion(rotation) x Scaling(scale) x Translation(x, y, z).
    void RenderScaled(float x, float y, float z, const D3DXQUATERNION* rotation, float scale);

    // The pose parameter of the current transition (keyframeTime / duration; 1 for a transition
    // of no length).
    float PoseFraction() const;

private:
    void RenderWithWorld(const D3DXMATRIX& world, float x, float y, float z);
    void ComputeTagFrames(const D3DXMATRIX& world, float x, float y, float z, float t);
    void RunEmitters();
    void RunEmission(float oldClock, float dt);
};
