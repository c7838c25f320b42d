#include "engine/model/ModelInstance.h"

#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ParticleSystem.h"

namespace {

// Keyframe steps one advance may take. Keyframes of no length (or of a tiny one) would otherwise
// keep the stepping loop turning for ever; past this bound the rest of the step is dropped.
constexpr unsigned kMaxKeyframeSteps = 100000;

}  // namespace

void ModelInstance::SetAnimation(std::uint16_t animation) {
    if (animation >= model->animationCount) return;  // e.g. the -1 of a failed FindAnimation
    const ModelAnimation& a = model->animations[animation];
    currentAnimation = nextAnimation = animation;
    currentKeyframe = 0;
    nextKeyframe = 1;
    clock = a.clockStart;
    keyframeTime = 0.0f;
    if (a.keyframeCount > 1) {
        duration = a.keyframes[0].duration;
    } else {
        nextKeyframe = 0;
        duration = 0.0f;
    }
}

void ModelInstance::BlendTo(std::uint16_t animation, float blendTime) {
    if (animation >= model->animationCount) return;
    const ModelAnimation& a = model->animations[animation];
    if (a.keyframeCount == 0) {
        if (animation != currentAnimation) SetAnimation(animation);
        return;
    }
    if (animation == nextAnimation) return;
    if (PoseFraction() > 0.5f) {
        // Start from the nearer of the two poses.
        currentAnimation = nextAnimation;
        currentKeyframe = nextKeyframe;
    }
    clock = a.clockStart - blendTime;
    nextAnimation = animation;
    nextKeyframe = 0;
    duration = blendTime;
    keyframeTime = 0.0f;
}

void ModelInstance::Advance(float dt, std::uint32_t, std::uint32_t) {
    lastDt = dt;
    const ModelAnimation* animations = model->animations.get();

    if (model->animationCount == 0) {
        // A model without animations only runs the clock and the emitters.
        const float before = clock;
        clock += dt;
        RunEmission(before, dt);
        drawnSinceAdvance = 0;
        return;
    }
    if (animations[currentAnimation].keyframeCount > 0) {
        keyframeTime += dt;
        unsigned steps = 0;
        while (keyframeTime > duration) {
            if (++steps > kMaxKeyframeSteps) {
                keyframeTime = 0.0f;
                break;
            }
            keyframeTime -= duration;
            currentKeyframe = nextKeyframe;
            currentAnimation = nextAnimation;
            const ModelAnimation& next = animations[nextAnimation];
            nextKeyframe = static_cast<std::uint16_t>(currentKeyframe + 1);
            if (nextKeyframe >= next.keyframeCount) nextKeyframe = 0;
            if (currentKeyframe == 0) clock = animations[currentAnimation].clockStart;
            duration = animations[currentAnimation].keyframes[currentKeyframe].duration;
            if (duration < 0.0f) {
                // A hold: the pose stays until a blend or a new animation replaces it.
                nextKeyframe = currentKeyframe;
                duration = 1000.0f;
            }
        }
    }

    const float oldClock = clock;
    clock += dt;
    const ModelAnimation& target = animations[nextAnimation];
    if (clock > target.clockEnd && target.clockEnd > 0.0f) clock = target.clockStart;
    RunEmission(oldClock, dt);
    drawnSinceAdvance = 0;
}

void ModelInstance::RunEmission(float oldClock, float dt) {
    if (instanceFlags & InstanceStopEmitters) {
        for (unsigned i = 0; i < model->emitterCount; ++i) emitterStates[i].accumulator = 0.0f;
    } else if ((instanceFlags & InstanceEmit) || ((instanceFlags & InstanceEmitWhenDrawn) && drawnSinceAdvance)) {
        const float q = GetParticleQualityFactor();
        for (unsigned i = 0; i < model->emitterCount; ++i) {
            const ModelEmitter& e = model->emitters[i];
            EmitterState& s = emitterStates[i];
            if (!(clock > e.windowStart) || s.enabled == 0) continue;
            if (e.windowEnd > 0.0f && clock > e.windowEnd) {
                s.accumulator = 0.0f;  // the window has closed; what was owed is dropped
            } else if (oldClock > e.windowStart) {
                s.accumulator += q * e.rate * dt;
            } else {
                s.accumulator += q * (e.burst + e.rate * (clock - e.windowStart));
            }
        }
    }
}

std::uint32_t ModelInstance::CountLiveParticles() const {
    std::uint32_t total = 0;
    if (!model) return 0;
    for (unsigned i = 0; i < model->emitterCount; ++i) total += emitterStates[i].liveCount;
    return total;
}

ModelInstance::~ModelInstance() { Clear(); }

void ModelInstance::ReleaseBinding() {
    if (model) {
        ParticleSystem* pool = model->particleSystem ? model->particleSystem : ParticleSystem::Instance();
        for (unsigned i = 0; i < model->emitterCount; ++i) {
            pool->FreeParticleChain(emitterStates[i].particles);
            emitterStates[i].particles = nullptr;
            emitterStates[i].liveCount = 0;
        }
    }
    emitterStates.reset();
    tagFrames.reset();
}

void ModelInstance::Clear() {
    // Only a bound instance can be registered: the particle renderer draws through its model.
    if (model && (instanceFlags & InstanceRegistered)) {
        ParticleSystem* pool = model->particleSystem ? model->particleSystem : ParticleSystem::Instance();
        pool->UnregisterInstance(this);
    }
    ReleaseBinding();
    model = nullptr;
    nextRegistered = prevRegistered = nullptr;
    instanceFlags = 0;
    duration = 0.0f;
}

float ModelInstance::PoseFraction() const {
    // A transition of no length (a blend over 0 s) shows its target.
    return duration != 0.0f ? keyframeTime / duration : 1.0f;
}
