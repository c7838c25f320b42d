// Playback: keyframe stepping, holds, clock wraps, blends and emission by the advance.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "tests/unit/model/ModelTestSupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the address sanitizer through __has_feature. The inner #if is nested because a
// compiler without __has_feature could not parse the call in a combined condition.
#define SKYVORN_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SKYVORN_LEAK_CHECK 1
#endif
#ifdef SKYVORN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Keys are pairs of mesh frame and duration in seconds. A negative duration holds the pose, and a
// clockEnd of 0 means the clock has no upper limit of its own.
ModelFileAnimation Anim(const char* name, float clockStart, float clockEnd,
                        std::vector<std::pair<std::uint16_t, float>> keys) {
    ModelFileAnimation a;
    a.name = name;
    a.clockStart = clockStart;
    a.clockEnd = clockEnd;
    for (auto [frame, duration] : keys) a.keyframes.push_back(MakeKeyframe(frame, duration));
    return a;
}

// Indices into the animation list of PlaybackModel, so the order here must match the order there.
enum { Idle, One, None, Hold, Wrap, Other };

ModelFileData PlaybackModel() {
    ModelFileData d = MakeSampleModel(3, 4, 1, false);
    d.animations = {
        Anim("IDLE", 0.0f, 0.0f, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}),
        Anim("ONE", 5.0f, 0.0f, {{3, 0.4f}}),
        Anim("NONE", 1.0f, 3.0f, {}),
        Anim("HOLD", 0.0f, 0.0f, {{0, 0.2f}, {1, -1.0f}}),
        Anim("WRAP", 2.0f, 2.5f, {{0, 10.0f}, {1, 10.0f}}),
        Anim("OTHER", 7.0f, 0.0f, {{2, 1.0f}, {3, 1.0f}}),
    };
    d.header.animationCount = static_cast<std::uint16_t>(d.animations.size());
    return d;
}

class ModelPlayback : public ModelDeviceTest {
protected:
    // The device has to exist before Build, whose models hold device buffers. The instance starts
    // without flags, which leaves emission off.
    void SetUp() override {
        ModelDeviceTest::SetUp();
        CreateDevice();
        model = Build(PlaybackModel());
        instance = Play(model, 0);
    }
    Model* model = nullptr;
    ModelInstance* instance = nullptr;
};

TEST_F(ModelPlayback, SteppingLoopsThroughTheKeyframes) {
    instance->SetAnimation(Idle);
    EXPECT_EQ(instance->nextKeyframe, 1);
    EXPECT_FLOAT_EQ(instance->duration, 0.5f);
    instance->Advance(0.5f);  // exactly the duration: no step (strictly greater)
    EXPECT_EQ(instance->currentKeyframe, 0);
    // The keyframe time reaches 1.25 and is paid off one duration at a time: 1.25 - 0.5 = 0.75
    // enters keyframe 1, 0.75 - 0.5 = 0.25 enters keyframe 2. One call may therefore cross several
    // keyframes.
    instance->Advance(0.75f);  // 1.25 s: keyframe 2 is current, going to 0
    EXPECT_EQ(instance->currentKeyframe, 2);
    EXPECT_EQ(instance->nextKeyframe, 0);
    EXPECT_NEAR(instance->keyframeTime, 0.25f, 1e-6f);
    EXPECT_NEAR(instance->PoseFraction(), 0.5f, 1e-6f);
    instance->Advance(0.5f);  // back at keyframe 0: the clock restarts from clockStart, then adds the step
    EXPECT_EQ(instance->currentKeyframe, 0);
    // The clock gets the whole step of 0.5, not the 0.25 left over in the keyframe time.
    EXPECT_NEAR(instance->clock, 0.5f, 1e-6f);
}

TEST_F(ModelPlayback, OneKeyframeRestartsItsClockEachTime) {
    // Before the first advance the single keyframe is its own target with duration 0, so any
    // positive step completes that transition and loads the real 0.4.
    instance->SetAnimation(One);
    EXPECT_EQ(instance->nextKeyframe, 0);
    EXPECT_FLOAT_EQ(instance->duration, 0.0f);
    EXPECT_FLOAT_EQ(instance->clock, 5.0f);
    instance->Advance(0.1f);  // steps once, to keyframe 0 again
    EXPECT_EQ(instance->currentKeyframe, 0);
    EXPECT_FLOAT_EQ(instance->duration, 0.4f);
    EXPECT_NEAR(instance->keyframeTime, 0.1f, 1e-6f);
    EXPECT_NEAR(instance->clock, 5.1f, 1e-5f);
    instance->Advance(0.2f);
    EXPECT_NEAR(instance->clock, 5.3f, 1e-5f);
    instance->Advance(0.2f);  // completes the transition: the clock restarts, then adds the step
    EXPECT_NEAR(instance->keyframeTime, 0.1f, 1e-5f);
    EXPECT_NEAR(instance->clock, 5.2f, 1e-5f);
}

TEST_F(ModelPlayback, NoKeyframesStillRunsTheClock) {
    instance->SetAnimation(None);
    instance->Advance(1.5f);
    EXPECT_EQ(instance->currentKeyframe, 0);
    EXPECT_FLOAT_EQ(instance->keyframeTime, 0.0f);
    EXPECT_FLOAT_EQ(instance->clock, 2.5f);
    instance->Advance(1.0f);  // 3.5 > clockEnd 3: back to clockStart
    EXPECT_FLOAT_EQ(instance->clock, 1.0f);
}

TEST_F(ModelPlayback, NegativeDurationHoldsThePose) {
    instance->SetAnimation(Hold);
    // 0.3 passes the 0.2 of keyframe 0 and lands on the holding keyframe, which becomes its own
    // target with a duration of 1000 in place of the -1.
    instance->Advance(0.3f);
    EXPECT_EQ(instance->currentKeyframe, 1);
    EXPECT_EQ(instance->nextKeyframe, 1);
    EXPECT_FLOAT_EQ(instance->duration, 1000.0f);
    // The last step takes the keyframe time beyond 1000, so the hold must start over on the same
    // keyframe and not move on.
    for (float dt : {10.0f, 500.0f, 2000.0f}) {
        instance->Advance(dt);
        EXPECT_EQ(instance->currentKeyframe, 1);
        EXPECT_EQ(instance->nextKeyframe, 1);
        EXPECT_FLOAT_EQ(instance->duration, 1000.0f);
        EXPECT_LE(instance->keyframeTime, 1000.0f);
    }
}

TEST_F(ModelPlayback, ClockWrapsOnlyWithAPositiveClockEnd) {
    instance->SetAnimation(Wrap);
    instance->Advance(0.4f);
    EXPECT_NEAR(instance->clock, 2.4f, 1e-6f);
    instance->Advance(0.2f);  // 2.6 > 2.5
    EXPECT_FLOAT_EQ(instance->clock, 2.0f);
    instance->SetAnimation(Idle);  // clockEnd 0: only keyframe 0 restarts it
    instance->Advance(0.4f);
    instance->Advance(0.4f);
    // At 0.8 s playback is in keyframe 1. The clock was not reset because keyframe 0 has not come
    // round again.
    EXPECT_NEAR(instance->clock, 0.8f, 1e-6f);
}

TEST_F(ModelPlayback, BlendStartsFromTheNearerPose) {
    struct Case {
        float elapsed;
        std::uint16_t expectedFrom;
    };
    // Idle keyframe 0 -> 1 over 0.5 s: at 60 % the target keyframe, at 50 % the first one.
    for (Case c : {Case{0.3f, 1}, Case{0.25f, 0}}) {
        // 0.3 of 0.5 is past the middle and 0.25 is exactly on it, so only a fraction above one
        // half picks the target keyframe. The clock is set back by the blend time, 7.0 - 0.3 =
        // 6.7, and so arrives at clockStart just as the blend ends.
        instance->SetAnimation(Idle);
        instance->Advance(c.elapsed);
        instance->BlendTo(Other, 0.3f);
        EXPECT_EQ(instance->currentAnimation, Idle);
        EXPECT_EQ(instance->currentKeyframe, c.expectedFrom) << c.elapsed;
        EXPECT_EQ(instance->nextAnimation, Other);
        EXPECT_EQ(instance->nextKeyframe, 0);
        EXPECT_FLOAT_EQ(instance->duration, 0.3f);
        EXPECT_FLOAT_EQ(instance->keyframeTime, 0.0f);
        EXPECT_NEAR(instance->clock, 6.7f, 1e-6f);
    }
    // The blend ends in the new animation: its clock restarts at clockStart, then takes the step.
    instance->Advance(0.31f);
    EXPECT_EQ(instance->currentAnimation, Other);
    EXPECT_EQ(instance->currentKeyframe, 0);
    EXPECT_EQ(instance->nextKeyframe, 1);
    EXPECT_NEAR(instance->keyframeTime, 0.01f, 1e-5f);
    EXPECT_NEAR(instance->clock, 7.31f, 1e-5f);
}

TEST_F(ModelPlayback, BlendToTheTargetAgainChangesNothing) {
    instance->SetAnimation(Idle);
    instance->Advance(0.1f);
    instance->BlendTo(Other, 0.4f);
    instance->Advance(0.3f);  // mid-blend (75 %)
    const ModelInstance& i = *instance;
    const auto before = std::make_tuple(i.currentAnimation, i.currentKeyframe, i.nextAnimation, i.nextKeyframe,
                                        i.duration, i.keyframeTime, i.clock);
    // A caller may repeat the request each frame. If that restarted the blend, the keyframe time
    // would go back to 0 each time and the blend would not finish.
    instance->BlendTo(Other, 0.4f);
    EXPECT_EQ(before, std::make_tuple(i.currentAnimation, i.currentKeyframe, i.nextAnimation, i.nextKeyframe,
                                      i.duration, i.keyframeTime, i.clock));
}

TEST_F(ModelPlayback, BlendToAnAnimationWithoutKeyframesSetsIt) {
    instance->SetAnimation(Idle);
    instance->Advance(0.2f);
    instance->BlendTo(None, 0.3f);
    EXPECT_EQ(instance->currentAnimation, None);
    EXPECT_EQ(instance->nextAnimation, None);
    // With no keyframe to blend towards, the animation is set at once: the clock is at clockStart
    // 1.0, not at 0.7 as a blend of 0.3 would leave it.
    EXPECT_FLOAT_EQ(instance->clock, 1.0f);
}

TEST_F(ModelPlayback, OutOfRangeAnimationIndicesAreIgnored) {
    instance->SetAnimation(Idle);
    instance->Advance(0.2f);
    // The result for an unknown name must still be out of range after the cast to 16 bits, as -1
    // is when it becomes 65535.
    instance->SetAnimation(static_cast<std::uint16_t>(model->FindAnimation("NOPE")));
    instance->BlendTo(static_cast<std::uint16_t>(-1), 0.3f);
    EXPECT_EQ(instance->currentAnimation, Idle);
    EXPECT_EQ(instance->nextAnimation, Idle);
    EXPECT_NEAR(instance->keyframeTime, 0.2f, 1e-6f);
}

TEST_F(ModelPlayback, KeyframesOfNoLengthDoNotHangTheAdvance) {
    ModelFileData d = PlaybackModel();
    d.animations[0] = Anim("ZERO", 0.0f, 0.0f, {{0, 0.0f}, {1, 0.0f}});
    ModelInstance* zero = Play(Build(d), 0);
    // Taking off a duration of 0 leaves the remaining time unchanged, so a loop that only waits
    // for it to fall below the duration would not end.
    zero->Advance(0.1f);
    EXPECT_FLOAT_EQ(zero->keyframeTime, 0.0f);
    zero->Render(0, 0, 0, 0);  // t of a zero-length transition is finite
    EXPECT_TRUE(std::isfinite(zero->tagFrames[1].origin.x));
}

// Emission by the advance.
ModelFileData EmitterModel(float windowStart, float windowEnd, float rate, float burst) {
    ModelFileData d = MakeSampleModel(3, 2, 1, false);
    // Keyframes of 100 s keep the clock from restarting during a test. A windowEnd of 0 leaves the
    // window open, and a windowStart of -1 has it open already at clock 0.
    d.animations[0] = Anim("IDLE", 0.0f, 0.0f, {{0, 100.0f}, {1, 100.0f}});
    ModelFileEmitter e = PlainEmitter();
    e.windowStart = windowStart;
    e.windowEnd = windowEnd;
    e.rate = rate;
    e.burst = burst;
    d.emitters = {e};
    d.header.emitterCount = 1;
    return d;
}

class ModelEmission : public ModelDeviceTest {
protected:
    void SetUp() override {
        ModelDeviceTest::SetUp();
        CreateDevice();
    }
    // Particles owed by the first emitter, fraction included. It is returned by reference so that
    // tests can also set the debt.
    float& Owed(ModelInstance* i) { return i->emitterStates[0].accumulator; }
};

TEST_F(ModelEmission, WindowOpeningAddsTheBurstAndTheRateSinceTheStart) {
    ModelInstance* i = Play(Build(EmitterModel(0.5f, 0.0f, 10.0f, 4.0f)), InstanceEmit);
    i->clock = 0.4f;
    i->Advance(0.2f);
    // The clock passes 0.5 on its way from 0.4 to 0.6: burst 4 plus 10 x 0.1 gives 5. The next
    // step adds 10 x 0.2 = 2 and no second burst.
    EXPECT_NEAR(Owed(i), 5.0f, 1e-5f);
    i->Advance(0.2f);
    EXPECT_NEAR(Owed(i), 7.0f, 1e-5f);
}

TEST_F(ModelEmission, ClosedWindowDropsWhatWasOwed) {
    ModelInstance* i = Play(Build(EmitterModel(0.0f, 1.0f, 10.0f, 0.0f)), InstanceEmit);
    i->Advance(0.9f);
    EXPECT_GT(Owed(i), 8.0f);
    i->Advance(0.2f);
    EXPECT_FLOAT_EQ(Owed(i), 0.0f);
}

TEST_F(ModelEmission, QualityFactorScalesTheAccumulation) {
    const struct {
        std::uint8_t quality;
        float factor;
    } cases[] = {{0, 0.5f}, {1, 0.75f}, {2, 1.0f}, {9, 1.0f}};
    // The factor applies to burst and rate alike, so quality 0 gives 2.5 where full quality gives
    // 5. A setting of 9, above the top step, counts as full quality.
    for (auto c : cases) {
        g_EngineConfig.particleQuality = c.quality;
        ModelInstance* i = Play(Build(EmitterModel(0.5f, 0.0f, 10.0f, 4.0f)), InstanceEmit);
        i->clock = 0.4f;
        i->Advance(0.2f);
        EXPECT_NEAR(Owed(i), 5.0f * c.factor, 1e-5f) << int(c.quality);
    }
}

TEST_F(ModelEmission, EmitWhenDrawnNeedsADrawBetweenAdvances) {
    ModelInstance* i = Play(Build(EmitterModel(-1.0f, 0.0f, 10.0f, 0.0f)), InstanceEmitWhenDrawn);
    // Pretends a draw took place, as a new instance has not been drawn yet. The advance uses up
    // the mark, so the second one adds nothing but keeps what was owed.
    i->drawnSinceAdvance = 1;
    i->Advance(0.1f);
    const float owed = Owed(i);
    EXPECT_NEAR(owed, 1.0f, 1e-5f);
    i->Advance(0.1f);  // no draw in between
    EXPECT_FLOAT_EQ(Owed(i), owed);
    i->Render(0, 0, 0, 0);
    i->Advance(0.1f);
    EXPECT_GT(Owed(i), 0.0f);
}

TEST_F(ModelEmission, DisabledEmitterOrUnsetFlagsAccumulateNothing) {
    ModelInstance* off = Play(Build(EmitterModel(-1.0f, 0.0f, 10.0f, 0.0f)), InstanceEmit);
    off->emitterStates[0].enabled = 0;
    off->Advance(0.5f);
    EXPECT_FLOAT_EQ(Owed(off), 0.0f);
    ModelInstance* quiet = Play(Build(EmitterModel(-1.0f, 0.0f, 10.0f, 0.0f)), 0);
    quiet->Advance(0.5f);
    EXPECT_FLOAT_EQ(Owed(quiet), 0.0f);
}

TEST_F(ModelEmission, StopEmittersLetsTheLiveParticlesRunOut) {
    ModelFileData d = EmitterModel(-1.0f, 0.0f, 100.0f, 0.0f);
    d.emitters[0].lifeBase = 0.5f;
    ModelInstance* i = Play(Build(d), InstanceEmit);
    i->Advance(0.1f);
    i->Render(0, 0, 0, 0);
    const std::uint32_t live = i->CountLiveParticles();
    EXPECT_GE(live, 9u);
    i->instanceFlags |= InstanceStopEmitters;
    // Particles age only in draws, so each advance is followed by one. Ten steps of 0.1 s are well
    // past the life of 0.5 s.
    for (int frame = 0; frame < 10; ++frame) {
        i->Advance(0.1f);
        EXPECT_FLOAT_EQ(Owed(i), 0.0f);
        i->Render(0, 0, 0, 0);
        EXPECT_LE(i->CountLiveParticles(), live);
    }
    EXPECT_EQ(i->CountLiveParticles(), 0u);
    EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize);
}

// Binding a bound instance again (to the same model or to another) gives the particles of the
// earlier binding back to the pool and replaces its arrays; the registration and the flags stay.
// In the sanitizer build the leak checker also finds no array of the earlier binding left behind.
TEST_F(ModelEmission, BindingABoundInstanceAgainFreesTheEarlierBinding) {
    Model* first = Build(EmitterModel(-1.0f, 0.0f, 10.0f, 0.0f));
    // More tags and emitters than the first model has, so arrays kept from the earlier binding
    // would be too short. The second emitter is switched off, which the enabled check in the loop
    // must see copied.
    ModelFileData wider = MakeSampleModel(3, 2, 3, true);
    wider.emitters.push_back(wider.emitters[0]);
    wider.emitters[1].enabled = 0;
    wider.header.emitterCount = 2;
    Model* second = Build(wider);

    ModelInstance* i = Play(first, InstanceEmit | InstanceDrawParticles);
    Owed(i) = 5.0f;
    i->Render(0, 0, 0, 0);
    ASSERT_EQ(i->CountLiveParticles(), 5u);
    ASSERT_EQ(pool->CountFree(), ParticleSystem::PoolSize - 5);

    // Covers the same model, a change of model and the same model again. Every round begins with
    // live particles: five from above, then two from the previous round.
    for (Model* target : {first, second, second}) {
        target->BindInstance(i);
        EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize);
        EXPECT_EQ(i->model, target);
        EXPECT_EQ(i->CountLiveParticles(), 0u);
        for (unsigned e = 0; e < target->emitterCount; ++e) {
            EXPECT_EQ(i->emitterStates[e].particles, nullptr);
            EXPECT_EQ(i->emitterStates[e].enabled, target->emitters[e].enabled);
        }
        EXPECT_EQ(pool->instances, i);
        EXPECT_TRUE(i->instanceFlags & InstanceRegistered);
        EXPECT_TRUE(i->instanceFlags & InstanceEmit);
#ifdef SKYVORN_LEAK_CHECK
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
        // The new arrays fit the new model: a draw writes every tag frame and spawns from emitter 0.
        Owed(i) = 2.0f;
        i->Render(0, 0, 0, 0);
        EXPECT_EQ(i->CountLiveParticles(), 2u);
    }
}

}  // namespace
