// Drawing an instance: tag frames, spawning with its random draws, affectors, particle moves and
// the mesh draws on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

#include "engine/model/ParticleAffector.h"
#include "tests/unit/model/ModelTestSupport.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A model with an animation "IDLE" from frame 0 to frame 1 and one plain emitter.
ModelFileData SpawnModel(ModelFileEmitter e = PlainEmitter()) {
    // Each keyframe lasts 1 s, so a keyframeTime set by a test is at the same time the morph
    // fraction. The header count has to match the emitter list.
    ModelFileData d = MakeSampleModel(3, 2, 1, false);
    d.animations[0].keyframes = {MakeKeyframe(0, 1.0f), MakeKeyframe(1, 1.0f)};
    d.emitters = {e};
    d.header.emitterCount = 1;
    return d;
}

class ModelRender : public ModelDeviceTest {
protected:
    void SetUp() override {
        ModelDeviceTest::SetUp();
        CreateDevice();
    }
    EmitterState& State(ModelInstance* i) { return i->emitterStates[0]; }
};

TEST_F(ModelRender, WholeParticlesAreSpawnedAndTheFractionKept) {
    ModelInstance* i = Play(Build(SpawnModel()), 0);
    // Sets the debt directly instead of going through Advance: 2.7 spawns two particles and leaves
    // 0.7 for later.
    State(i).accumulator = 2.7f;
    i->lastDt = 0.0f;
    i->Render(0, 0, 0, 0);
    EXPECT_EQ(State(i).liveCount, 2);
    EXPECT_EQ(ListLength(State(i).particles), 2u);
    EXPECT_NEAR(State(i).accumulator, 0.7f, 1e-6f);
    EXPECT_EQ(i->drawnSinceAdvance, 1u);

    // A second draw before the next advance spawns nothing and moves nothing.
    State(i).particles->velocity = D3DXVECTOR3(1, 2, 3);
    const D3DXVECTOR3 before = State(i).particles->position;
    i->Render(0, 0, 0, 0);
    EXPECT_EQ(State(i).liveCount, 2);
    EXPECT_EQ(State(i).particles->position, before);
}

TEST_F(ModelRender, SpawnDisabledStillEmptiesTheWholePart) {
    ModelFileEmitter e = PlainEmitter();
    e.spawnDisabled = 1;
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    // The three whole particles are thrown away, so they cannot pile up and appear in one go
    // later; only 0.25 remains.
    State(i).accumulator = 3.25f;
    i->Render(0, 0, 0, 0);
    EXPECT_EQ(State(i).liveCount, 0);
    EXPECT_EQ(State(i).particles, nullptr);
    EXPECT_NEAR(State(i).accumulator, 0.25f, 1e-6f);
}

TEST_F(ModelRender, AnEmptyPoolSpawnsWhatItHasAndOwesNothing) {
    poolSize = 3;
    pool = std::make_unique<ParticleSystem>(poolSize, false);
    ModelInstance* i = Play(Build(SpawnModel()), 0);
    g_RandomIndex = 0;
    State(i).accumulator = 5.5f;
    i->Render(0, 0, 0, 0);
    // Five are due but the pool holds three. The two that cannot be served are dropped with the
    // whole part, so 0.5 stays and not 2.5.
    EXPECT_EQ(State(i).liveCount, 3);
    EXPECT_EQ(ListLength(State(i).particles), 3u);
    EXPECT_NEAR(State(i).accumulator, 0.5f, 1e-6f);
    EXPECT_EQ(g_RandomIndex, 3 * 17);  // skipped particles draw nothing
    State(i).accumulator = 2.0f;
    i->Render(0, 0, 0, 0);
    EXPECT_EQ(State(i).liveCount, 3);
    EXPECT_EQ(ListLength(State(i).particles), 3u);
}

TEST_F(ModelRender, NewParticleTakesItsRandomDrawsInOrder) {
    ModelFileEmitter e;
    // Bases not set here leave each value equal to its random draw. The life gets a base of 10
    // because the deltas divide by it.
    e.lifeBase = 10.0f;
    e.lifeRange = 1.0f;
    for (int c = 0; c < 4; ++c) {
        e.colour0Range[c] = 1.0f;
        e.colour1Range[c] = 1.0f;
    }
    for (int a = 0; a < 3; ++a) {
        e.positionRange[a] = 1.0f;
        e.velocityRange[a] = 1.0f;
    }
    e.size0Range = 1.0f;
    e.size1Range = 1.0f;
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    g_RandomIndex = 0;
    State(i).accumulator = 1.0f;
    i->Render(0, 0, 0, 0);
    ASSERT_EQ(State(i).liveCount, 1);
    const Particle& p = *State(i).particles;
    // One draw for life, four for each colour, three each for position and velocity, one for each
    // size: 1 + 8 + 6 + 2 = 17. The order is part of the contract, since another order would give
    // the fields different entries of the shared table.
    const float* xi = g_RandomFloats + 1;  // the first draw is entry 1
    const float life = 10.0f + xi[0];
    EXPECT_FLOAT_EQ(p.lifetime, life);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(p.colour[c], xi[1 + c]);
        EXPECT_NEAR(p.colourDelta[c], (xi[5 + c] - xi[1 + c]) / life, 1e-6f);
    }
    ExpectVec(p.position, xi[9], xi[10], xi[11], 1e-6f);
    ExpectVec(p.velocity, xi[12], xi[13], xi[14], 1e-6f);
    EXPECT_FLOAT_EQ(p.size, xi[15]);
    EXPECT_NEAR(p.sizeDelta, (xi[16] - xi[15]) / life, 1e-6f);
    EXPECT_FLOAT_EQ(p.age, 0.0f);
    EXPECT_EQ(g_RandomIndex, 17);
}

TEST_F(ModelRender, ParticlesAreMovedByTheLastStepAndExpire) {
    ModelFileEmitter e = PlainEmitter();
    e.lifeBase = 0.25f;
    e.velocityBase[1] = 10.0f;
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    State(i).accumulator = 1.0f;
    i->lastDt = 0.1f;
    i->Render(0, 0, 0, 0);  // spawned, then moved in the same draw
    ASSERT_EQ(State(i).liveCount, 1);
    // 10 x 0.1 = 1. The size grows from 2 to 4 over 0.25 s, or 8 per second, which makes 2.8 after
    // 0.1 s.
    EXPECT_NEAR(State(i).particles->position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(State(i).particles->size, 2.0f + 0.1f * (2.0f / 0.25f), 1e-5f);
    EXPECT_FLOAT_EQ(i->lastDt, 0.0f);
    i->lastDt = 0.2f;
    i->Render(0, 0, 0, 0);  // age 0.3 > 0.25
    EXPECT_EQ(State(i).liveCount, 0);
    EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize);
}

TEST_F(ModelRender, NeverExpiringParticleStopsChangingAfterItsSpan) {
    ModelFileEmitter e = PlainEmitter();
    // The sign means that the particle does not expire; the magnitude, 2 s, is still the span over
    // which colour and size change.
    e.lifeBase = -2.0f;
    e.velocityBase[0] = 1.0f;
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    State(i).accumulator = 1.0f;
    i->Render(0, 0, 0, 0);
    for (int step = 0; step < 24; ++step) {  // 3 s in exact binary steps
        i->lastDt = 0.125f;
        i->Render(0, 0, 0, 0);
    }
    ASSERT_EQ(State(i).liveCount, 1);
    const Particle& p = *State(i).particles;
    EXPECT_NEAR(p.colour[0], 0.5f, 1e-4f);  // reached its end colour after 2 s and stayed there
    EXPECT_NEAR(p.size, 4.0f, 1e-4f);
    EXPECT_NEAR(p.position.x, 3.0f, 1e-4f);  // but kept moving for all 3 s
}

// Affectors: list order is the reverse of the file order, and each sees the changes before it.
TEST_F(ModelRender, AffectorsRunInListOrderInsideTheirWindows) {
    ModelFileEmitter e = PlainEmitter();
    ModelFileAffector attractor;
    attractor.type = AffectorAttractor;
    attractor.strength[0] = 10.0f;
    attractor.offset[0] = 100.0f;
    ModelFileAffector force;
    force.type = AffectorForce;
    force.force[0] = 20.0f;
    ModelFileAffector drag;
    drag.type = AffectorDrag;
    drag.factor = -1.0f;
    // File order would give 10 + 1 + 2 = 13, then drag to 11.7. The reversed list puts drag first
    // and gives 12, so the velocity below proves the order as well.
    e.affectors = {attractor, force, drag};
    Model* model = Build(SpawnModel(e));
    const ParticleAffector* first = model->emitters[0].affectors.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 2u);
    EXPECT_EQ(first->next->type, 1u);
    EXPECT_EQ(first->next->next->type, 0u);

    ModelInstance* i = Play(model, 0);
    State(i).accumulator = 1.0f;
    i->Render(0, 0, 0, 0);
    Particle& p = *State(i).particles;
    p.velocity = D3DXVECTOR3(10, 0, 0);
    i->clock = 0.5f;
    i->lastDt = 0.1f;
    i->Render(0, 0, 0, 0);
    // drag: 10 -> 9; force: +2 -> 11; attractor (target right of the particle): +1 -> 12.
    EXPECT_NEAR(p.velocity.x, 12.0f, 1e-4f);

    // Windows: start 1.0, end 0 acts only once the clock is above 1.0; end 2.0 stops at 2.0.
    ParticleAffector* a = model->emitters[0].affectors.get();
    for (ParticleAffector* x = a; x; x = x->next) {
        x->start = 1.0f;
        x->end = 0.0f;
    }
    // Both ends are exclusive: clock 1.0 at start 1.0 and clock 2.0 at end 2.0 leave the velocity
    // at 10. An end of 0 means no end, as clock 50 shows.
    const struct {
        float clock, endValue;
        bool acts;
    } windows[] = {
        {1.0f, 0.0f, false}, {1.01f, 0.0f, true}, {1.5f, 2.0f, true}, {2.0f, 2.0f, false}, {50.0f, 0.0f, true}};
    for (auto w : windows) {
        for (ParticleAffector* x = a; x; x = x->next) x->end = w.endValue;
        p.velocity = D3DXVECTOR3(10, 0, 0);
        i->clock = w.clock;
        i->lastDt = 0.1f;
        i->Render(0, 0, 0, 0);
        EXPECT_NEAR(p.velocity.x, w.acts ? 12.0f : 10.0f, 1e-4f) << w.clock << " " << w.endValue;
    }
}

TEST_F(ModelRender, TagFramesFollowTheWorldAndScaleTwoDoublesTheAxes) {
    ModelFileData d = SpawnModel();
    // Tag 0: at (0, 0, 10) in both frames, rotated a quarter turn about Y in frame 1.
    const float s = std::sqrt(0.5f);
    // A quaternion holds the half angle, so a quarter turn about Y uses the sine and cosine of 45
    // degrees, both 0.7071.
    d.frames[0].tags[0] = ModelTag{{0, 0, 10}, {0, 0, 0, 1}};
    d.frames[1].tags[0] = ModelTag{{0, 0, 10}, {0, s, 0, s}};
    ModelInstance* i = Play(Build(d), 0);

    i->Render(5, 0, 0, kPi / 2);  // yaw a quarter turn: model +Z faces world +X
    ExpectVec(i->tagFrames[0].origin, 5, 0, 0);
    ExpectVec(i->tagFrames[0].axisZ, 1, 0, 0);
    // The tag lies 10 along model Z, which now points along world X: 5 + 10 = 15.
    ExpectVec(i->tagFrames[1].origin, 15, 0, 0);

    D3DXQUATERNION identity(0, 0, 0, 1);
    i->RenderScaled(1, 2, 3, &identity, 2.0f);
    ExpectVec(i->tagFrames[0].origin, 1, 2, 3);
    ExpectVec(i->tagFrames[0].axisX, 2, 0, 0);
    ExpectVec(i->tagFrames[0].axisY, 0, 2, 0);
    // Position and axes are both scaled: 3 + 2 x 10 = 23, and each axis has length 2.
    ExpectVec(i->tagFrames[1].origin, 1, 2, 23);
    ExpectVec(i->tagFrames[1].axisZ, 0, 0, 2);

    // Half-way between the frames the tag is slerped half a quarter turn.
    i->keyframeTime = 0.5f;
    i->Render(0, 0, 0, 0);
    // Slerp keeps the axis at length 1: (0.7071, 0, 0.7071). Averaging the two end axes would give
    // (0.5, 0, 0.5).
    const float c = std::cos(kPi / 4);
    ExpectVec(i->tagFrames[1].axisZ, c, 0, c);
}

// Tag frames are read before any draw (a first update, or updates while the device is lost and
// nothing draws): they must hold zeros then, not whatever the memory held.
TEST_F(ModelRender, TagFramesAreZeroUntilTheFirstDrawAlsoAfterRebinding) {
    auto expectZero = [](const ModelTagFrame& f, const char* what) {
        for (const D3DXVECTOR3* v : {&f.origin, &f.axisX, &f.axisY, &f.axisZ}) {
            EXPECT_EQ(v->x, 0.0f) << what;
            EXPECT_EQ(v->y, 0.0f) << what;
            EXPECT_EQ(v->z, 0.0f) << what;
        }
    };
    // However a frame is allocated (default-initialised here, over dirty memory).
    alignas(ModelTagFrame) unsigned char storage[sizeof(ModelTagFrame)];
    // Placement new without parentheses runs only default initialisation, which leaves plain
    // members as they were. The 0xAB filling would then show, so the zeros must come from the type
    // itself.
    std::memset(storage, 0xAB, sizeof storage);
    expectZero(*new (storage) ModelTagFrame, "default-initialised frame");

    Model* model = Build(SpawnModel());
    ModelInstance* i = Play(model, 0);
    // The bound is inclusive: entry 0 is the model's own frame and entries 1 to tagCount are the
    // tags.
    for (unsigned k = 0; k <= model->tagCount; ++k) expectZero(i->tagFrames[k], "bound, not drawn");
    // Draws away from the origin, so that a frame left over from the earlier binding could not
    // pass for zeros.
    i->Render(5, 6, 7, 0);
    ASSERT_FLOAT_EQ(i->tagFrames[0].origin.x, 5.0f);
    model->BindInstance(i);  // a rebinding starts again from zero frames
    for (unsigned k = 0; k <= model->tagCount; ++k) expectZero(i->tagFrames[k], "rebound, not drawn");
}

TEST_F(ModelRender, ScaledModelScalesEmitterOffsetsVelocitiesAndForces) {
    ModelFileEmitter e = PlainEmitter();
    e.positionOffset[0] = 3.0f;
    e.velocityBase[2] = 5.0f;
    ModelFileAffector force;
    force.type = AffectorForce;
    force.force[1] = 10.0f;
    e.affectors = {force};
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    D3DXQUATERNION identity(0, 0, 0, 1);
    State(i).accumulator = 1.0f;
    i->clock = 1.0f;
    // No time passes in the first draw, so the spawned position and velocity can be read before
    // any move: 3 x 2 = 6 and 5 x 2 = 10.
    i->lastDt = 0.0f;
    i->RenderScaled(0, 0, 0, &identity, 2.0f);
    Particle& p = *State(i).particles;
    ExpectVec(p.position, 6, 0, 0);
    ExpectVec(p.velocity, 0, 0, 10);
    i->lastDt = 0.1f;
    i->RenderScaled(0, 0, 0, &identity, 2.0f);
    EXPECT_NEAR(p.velocity.y, 2.0f, 1e-5f);  // 10 x 2 x 0.1
}

TEST_F(ModelRender, ForceTurnsWithTheModel) {
    ModelFileEmitter e = PlainEmitter();
    ModelFileAffector force;
    force.type = AffectorForce;
    force.force[0] = 10.0f;
    e.affectors = {force};
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    State(i).accumulator = 1.0f;
    i->clock = 1.0f;
    i->Render(0, 0, 0, kPi / 2);
    Particle& p = *State(i).particles;
    p.velocity = D3DXVECTOR3(0, 0, 0);
    i->lastDt = 0.1f;
    i->Render(0, 0, 0, kPi / 2);  // the model's X axis is world -Z
    // With the yaw, 10 x 0.1 along the model's X axis becomes -1 along world Z.
    ExpectVec(p.velocity, 0, 0, -1.0f);
}

TEST_F(ModelRender, AttractorPullsAtConstantStrengthTowardsItsWorldOffsetTarget) {
    ModelFileEmitter e = PlainEmitter();
    ModelFileAffector attractor;
    attractor.type = AffectorAttractor;
    attractor.offset[1] = 50.0f;
    attractor.strength[0] = 10.0f;
    attractor.strength[1] = 10.0f;
    e.affectors = {attractor};
    ModelInstance* i = Play(Build(SpawnModel(e)), 0);
    State(i).accumulator = 3.0f;
    i->clock = 1.0f;
    i->Render(0, 0, 0, kPi / 2);  // rotation does not turn the world-axis offset
    Particle* p = State(i).particles;
    // The target is (0, 50, 0) and the particles stand at (-5, 60), (5, 40) and (0, 20). Each axis
    // is judged on its own, by the sign of the distance only: the change is 10 x 0.1 = 1 whether
    // the target is 5 or 30 away.
    const float xs[3] = {-5.0f, 5.0f, 0.0f};
    int k = 0;
    for (Particle* q = p; q; q = q->next, ++k) {
        q->position = D3DXVECTOR3(xs[k], 60.0f - 20.0f * k, 0);
        q->velocity = D3DXVECTOR3(0, 0, 0);
    }
    i->lastDt = 0.1f;
    i->Render(0, 0, 0, kPi / 2);
    const float expectX[3] = {1.0f, -1.0f, 1.0f};  // exactly at the target: pushed in the + direction
    const float expectY[3] = {-1.0f, 1.0f, 1.0f};  // above 50 pulled down, below pulled up
    k = 0;
    for (Particle* q = p; q; q = q->next, ++k) {
        EXPECT_NEAR(q->velocity.x, expectX[k], 1e-5f) << k;
        EXPECT_NEAR(q->velocity.y, expectY[k], 1e-5f) << k;
    }
}

TEST_F(ModelRender, DragScalesVelocities) {
    for (float factor : {-1.0f, 0.0f, 2.0f}) {
        ParticleDrag drag(0.0f, 0.0f);
        drag.factor = factor;
        Particle a{}, b{};
        a.velocity = D3DXVECTOR3(10, -20, 5);
        b.velocity = D3DXVECTOR3(1, 1, 1);
        a.next = &b;
        // Drag is applied on its own here, and the null third argument shows that it needs nothing
        // from there. The factors give k = 0.9, 1.0 and 1.2, and the second particle proves that
        // the list is followed past its head.
        drag.Apply(&a, 0.1f, nullptr);
        const float k = 1.0f + 0.1f * factor;
        ExpectVec(a.velocity, 10 * k, -20 * k, 5 * k);
        ExpectVec(b.velocity, k, k, k);
    }
}

// The term is velocity x dt x factor, multiplied in that order per component: rounding
// velocity x (dt x factor) instead lands on a neighbouring float for these values.
TEST_F(ModelRender, DragTermMultipliesVelocityByTimeThenFactor) {
    struct Case {
        float velocity, dt, factor;
    };
    for (const Case c : {Case{12.1f, 1.0f / 60.0f, 3.0f}, Case{3.3f, 0.1f, 3.0f}, Case{12.1f, 0.033f, 0.7f}}) {
        ParticleDrag drag(0.0f, 0.0f);
        drag.factor = c.factor;
        Particle p{};
        p.velocity = D3DXVECTOR3(c.velocity, -c.velocity, 0.0f);
        drag.Apply(&p, c.dt, nullptr);
        // volatile forces each product to be stored as a float. Without it the compiler could keep
        // extra precision or fuse the multiply and add, and the exact comparison below could fail.
        volatile float term = c.velocity * c.dt;
        term = term * c.factor;
        const float expected = c.velocity + term;
        EXPECT_EQ(p.velocity.x, expected) << c.velocity << " " << c.dt << " " << c.factor;
        EXPECT_EQ(p.velocity.y, -expected) << c.velocity << " " << c.dt << " " << c.factor;
        EXPECT_EQ(p.velocity.z, 0.0f);
    }
}

// The mesh draws.
DWORD Bits(float f) {
    // Render states are DWORDs, and Direct3D takes a float state as its raw bits; memcpy gets them
    // without breaking the aliasing rules.
    DWORD b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST_F(ModelRender, SamePoseDrawsOneFrameWithTheMeshDeclaration) {
    ModelFileData d = SpawnModel();
    // A single holding keyframe is both current and target, so there is nothing to tween and frame
    // 1 is drawn alone.
    d.animations[0].keyframes = {MakeKeyframe(1, -1.0f)};
    Model* model = Build(d);
    ModelInstance* i = Play(model, 0);
    D3D9ClearRecording(GetDevice());
    i->Render(1, 2, 3, 0);
    const auto& draws = Recording().draws;
    ASSERT_EQ(draws.size(), 1u);
    const D3D9RecordedDraw& draw = draws[0];
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.primitiveCount, 1u);
    EXPECT_EQ(draw.numVertices, 3u);
    EXPECT_EQ(draw.declaration, model->meshDeclaration);
    EXPECT_EQ(draw.streams[0].buffer, model->frames[1].vertexBuffer);
    EXPECT_EQ(draw.streams[0].stride, 24u);
    EXPECT_EQ(draw.streams[1].buffer, model->texCoordBuffer);
    EXPECT_EQ(draw.streams[1].stride, 8u);
    EXPECT_EQ(draw.indices, model->indexBuffer);
    EXPECT_EQ(draw.renderStates[D3DRS_VERTEXBLEND], static_cast<DWORD>(D3DVBF_DISABLE));
    // Direct3D multiplies row vectors, so the translation is in the fourth row of the matrix.
    EXPECT_FLOAT_EQ(draw.world._41, 1.0f);
    EXPECT_FLOAT_EQ(draw.world._43, 3.0f);
}

TEST_F(ModelRender, MorphingTweensBetweenTwoFrames) {
    Model* model = Build(SpawnModel());
    ModelInstance* i = Play(model, 0);
    i->keyframeTime = 0.25f;
    D3D9ClearRecording(GetDevice());
    i->Render(0, 0, 0, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    const D3D9RecordedDraw& draw = Recording().draws[0];
    EXPECT_EQ(draw.declaration, model->tweenDeclaration);
    EXPECT_EQ(draw.renderStates[D3DRS_VERTEXBLEND], static_cast<DWORD>(D3DVBF_TWEENING));
    // 0.25 s of a 1 s keyframe is a factor of 0.25, which is exact in binary, so the raw bits can
    // be compared.
    EXPECT_EQ(draw.renderStates[D3DRS_TWEENFACTOR], Bits(0.25f));
    EXPECT_EQ(draw.streams[0].buffer, model->frames[0].vertexBuffer);
    EXPECT_EQ(draw.streams[1].buffer, model->frames[1].vertexBuffer);
    EXPECT_EQ(draw.streams[1].stride, 24u);
    // The second frame's vertices take slot 1, so the texture coordinates move from slot 1 to slot
    // 2.
    EXPECT_EQ(draw.streams[2].buffer, model->texCoordBuffer);
    EXPECT_EQ(draw.streams[2].stride, 8u);
    EXPECT_FALSE(draw.softwareVertexProcessing);
    DWORD blend = 0;
    // The draw must switch blending off again; otherwise later draws on the device would be
    // tweened too.
    GetDevice()->GetRenderState(D3DRS_VERTEXBLEND, &blend);
    EXPECT_EQ(blend, static_cast<DWORD>(D3DVBF_DISABLE));
}

TEST_F(ModelRender, BlendMorphsFromTheOldKeyframeToTheNewAnimationsFirst) {
    ModelFileData d = SpawnModel();
    // The third frame has the same content as frame 1 but its own vertex buffer, and the stream
    // checks compare buffers.
    d.frames.push_back(d.frames[1]);
    d.header.frameCount = 3;
    ModelFileAnimation death;
    death.name = "DEATH";
    death.keyframes = {MakeKeyframe(2, -1.0f)};
    d.animations.push_back(death);
    d.header.animationCount = 2;
    Model* model = Build(d);
    ModelInstance* i = Play(model, 0);
    i->BlendTo(1, 0.4f);
    float lastT = -1.0f;
    // Three steps of 0.1 in a blend of 0.4 give 0.25, 0.5 and 0.75 and end before the blend does.
    // Stream 0 stays on the old keyframe throughout.
    for (int step = 0; step < 3; ++step) {
        i->Advance(0.1f);
        D3D9ClearRecording(GetDevice());
        i->Render(0, 0, 0, 0);
        const D3D9RecordedDraw& draw = Recording().draws.at(0);
        EXPECT_EQ(draw.streams[0].buffer, model->frames[0].vertexBuffer);
        EXPECT_EQ(draw.streams[1].buffer, model->frames[2].vertexBuffer);
        float t;
        std::memcpy(&t, &draw.renderStates[D3DRS_TWEENFACTOR], 4);
        EXPECT_NEAR(t, 0.25f * (step + 1), 1e-5f);
        EXPECT_GT(t, lastT);
        lastT = t;
    }
}

TEST_F(ModelRender, WithoutTweeningTheDeviceMorphsInSoftware) {
    // The open scene has to end before the device goes. Tweening support is taken away between
    // release and creation, so that the new device is made without it.
    GetDevice()->EndScene();
    ReleaseRenderDevice();
    WithoutTweening();
    CreateDevice();
    ASSERT_FALSE(SupportsTweening());
    Model* model = Build(SpawnModel());
    ModelInstance* i = Play(model, 0);
    i->keyframeTime = 0.5f;
    D3D9ClearRecording(GetDevice());
    i->Render(0, 0, 0, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_TRUE(Recording().draws[0].softwareVertexProcessing);
    // Software processing is limited to the morph draw and is off again afterwards.
    EXPECT_FALSE(GetDevice()->GetSoftwareVertexProcessing());
}

TEST_F(ModelRender, NoKeyframesDrawsNoMeshButPlacesTagsAndRunsEmitters) {
    ModelFileData d = SpawnModel();
    d.animations[0].keyframes.clear();
    ModelInstance* i = Play(Build(d), 0);
    State(i).accumulator = 2.0f;
    D3D9ClearRecording(GetDevice());
    i->Render(7, 8, 9, 1.0f);
    EXPECT_TRUE(Recording().draws.empty());
    // Without a keyframe there is no tag pose to interpolate, so the tag takes over the model's
    // own origin and axes.
    ExpectVec(i->tagFrames[1].origin, 7, 8, 9);
    EXPECT_EQ(i->tagFrames[1].axisX, i->tagFrames[0].axisX);
    EXPECT_EQ(State(i).liveCount, 2);
}

}  // namespace
