// The pool, free-standing bursts, the particle step and the instance list.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/unit/model/ModelTestSupport.h"

namespace {

class ParticlePool : public ModelDeviceTest {
protected:
    void SetUp() override {
        ModelDeviceTest::SetUp();
        CreateDevice();
    }
    // Fixes all but count, lifetime and speed: start at (1, 2, 3), colour (1, 0.5, 0.25, 1) fading
    // to zero, size growing from 4 to 8.
    void Burst(std::int32_t count, float life = 2.0f, float speed = 10.0f) {
        pool->Emit(1, 2, 3, speed, 1, 0.5f, 0.25f, 1, 0, 0, 0, 0, 4, 8, count, life);
    }
};

TEST_F(ParticlePool, BurstSizeIsScaledByTheQualityFactorAndTruncated) {
    const struct {
        std::uint8_t quality;
        std::int32_t count;
        unsigned made;
    } cases[] = {{0, 3, 1}, {1, 1, 0}, {1, 4, 3}, {2, 5, 5}, {0, 1, 0}, {2, 0, 0}, {2, -4, 0}};
    for (auto c : cases) {
        // The cases share one pool, so the particles of the case before have to go first.
        pool->KillAll();
        g_EngineConfig.particleQuality = c.quality;
        Burst(c.count);
        EXPECT_EQ(pool->activeCount, c.made) << int(c.quality) << " x " << c.count;
        EXPECT_EQ(ListLength(pool->active), c.made);
    }
}

TEST_F(ParticlePool, BurstStopsWhenThePoolRunsDry) {
    poolSize = 2;
    // Replaces the pool from SetUp, whose size was already fixed when it was built.
    pool = std::make_unique<ParticleSystem>(poolSize, false);
    Burst(5);
    EXPECT_EQ(pool->activeCount, 2);
    EXPECT_EQ(pool->freeList, nullptr);
    EXPECT_EQ(pool->AllocParticle(), nullptr);
}

TEST_F(ParticlePool, BurstParticleTakesFourDrawsInOrder) {
    g_RandomIndex = 0;
    Burst(1, 2.0f, 10.0f);
    ASSERT_EQ(pool->activeCount, 1);
    const Particle& p = *pool->active;
    // The index is advanced before the table is read, so after a reset to 0 the first draw is
    // entry 1.
    const float* xi = g_RandomFloats + 1;
    const float life = 2.0f * (1.0f + 0.5f * xi[0]);
    EXPECT_FLOAT_EQ(p.lifetime, life);
    // Velocity is drawn in the order z, y, x, after the lifetime; x therefore takes the fourth
    // draw. Another order would change every burst made from the same table.
    EXPECT_FLOAT_EQ(p.velocity.x, xi[3] * 10.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, xi[2] * 10.0f);
    EXPECT_FLOAT_EQ(p.velocity.z, xi[1] * 10.0f);
    EXPECT_EQ(p.position, D3DXVECTOR3(1, 2, 3));
    EXPECT_FLOAT_EQ(p.size, 4.0f);
    // Rates are the end value minus the start value, divided by the randomised lifetime: (8 - 4) /
    // life for size and (0 - 0.5) / life for green. The end values are thus reached just as the
    // particle expires.
    EXPECT_NEAR(p.sizeDelta, 4.0f / life, 1e-6f);
    EXPECT_NEAR(p.colourDelta[1], -0.5f / life, 1e-6f);
    EXPECT_EQ(g_RandomIndex, 4);
}

TEST_F(ParticlePool, StepExpiresOnlyBeyondTheLifetime) {
    Particle p{};
    p.lifetime = 1.0f;
    p.velocity = D3DXVECTOR3(1, 0, 0);
    EXPECT_TRUE(StepParticle(&p, 0.5f));
    EXPECT_TRUE(StepParticle(&p, 0.5f));  // age exactly 1.0 survives
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    // The age is now 1.01, past the lifetime of 1.0, and the false result tells the caller to
    // remove the particle.
    EXPECT_FALSE(StepParticle(&p, 0.01f));
}

TEST_F(ParticlePool, NegativeLifetimeFadesThenDrifts) {
    Particle p{};
    // A negative lifetime gives the length of the fade, here 1.5 s. After it colour and size hold,
    // while the particle keeps moving and does not expire.
    p.lifetime = -1.5f;
    p.velocity = D3DXVECTOR3(0, 2, 0);
    p.colour[3] = 1.0f;
    p.colourDelta[3] = -1.0f / 1.5f;
    p.size = 1.0f;
    p.sizeDelta = 2.0f;
    // 0.125 is exact in binary, so the twelve steps add up to 1.5 without rounding; size ends at 1
    // + 2 x 1.5 = 4.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(StepParticle(&p, 0.125f));  // 1.5 s in exact steps
    EXPECT_NEAR(p.colour[3], 0.0f, 1e-5f);
    EXPECT_NEAR(p.size, 4.0f, 1e-4f);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(StepParticle(&p, 0.125f));
    EXPECT_NEAR(p.colour[3], 0.0f, 1e-5f);
    EXPECT_NEAR(p.size, 4.0f, 1e-4f);
    // 52 steps of 0.125 s make 6.5 s, at speed 2.
    EXPECT_NEAR(p.position.y, 13.0f, 1e-3f);
}

TEST_F(ParticlePool, UpdateReturnsExpiredBurstParticlesToThePool) {
    Burst(50, 1.0f);
    EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize - 50);
    // At 0.4 s even the shortest lifetime is still running; at 1.6 s, after the loop below, the
    // longest has passed.
    pool->Update(0.4f);  // lifetimes lie in 0.5 .. 1.5
    EXPECT_EQ(pool->activeCount, 50);
    for (int i = 0; i < 12; ++i) pool->Update(0.1f);  // age 1.6
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(pool->active, nullptr);
    EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize);
}

TEST_F(ParticlePool, InstanceListLinksNewestFirst) {
    // The pool links the instances themselves through their prev and next fields, so these locals
    // are taken off the list before they go out of scope.
    ModelInstance a, b, c;
    pool->RegisterInstance(&a);
    pool->RegisterInstance(&b);
    pool->RegisterInstance(&c);
    EXPECT_EQ(pool->instances, &c);
    EXPECT_TRUE(b.instanceFlags & InstanceRegistered);
    pool->UnregisterInstance(&c);  // the head: its successor becomes the head
    EXPECT_EQ(pool->instances, &b);
    EXPECT_EQ(b.prevRegistered, nullptr);
    EXPECT_FALSE(c.instanceFlags & InstanceRegistered);
    // The cleared InstanceRegistered flag marks `c` as off the list, so its links are not touched
    // a second time.
    pool->UnregisterInstance(&c);  // not registered: nothing changes
    EXPECT_EQ(pool->instances, &b);
    EXPECT_EQ(b.nextRegistered, &a);
    pool->UnregisterInstance(&a);
    EXPECT_EQ(b.nextRegistered, nullptr);
    pool->UnregisterInstance(&b);
    EXPECT_EQ(pool->instances, nullptr);
}

TEST_F(ParticlePool, ClearingAnInstanceGivesItsParticlesBack) {
    ModelFileData d = MakeSampleModel(3, 1, 0, false);
    ModelFileEmitter e = PlainEmitter();
    d.emitters = {e, e};
    d.header.emitterCount = 2;
    // Flags of 0 do not stop Render from turning the accumulators into particles: 18 + 12 gives
    // the 30 counted below.
    ModelInstance* i = Play(Build(d), 0);
    i->emitterStates[0].accumulator = 18.0f;
    i->emitterStates[1].accumulator = 12.0f;
    i->Render(0, 0, 0, 0);
    EXPECT_EQ(i->CountLiveParticles(), 30u);
    EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize - 30);
    ASSERT_EQ(pool->instances, i);
    i->Clear();  // also takes the instance out of the pool's list
    EXPECT_EQ(pool->instances, nullptr);
    EXPECT_FALSE(i->instanceFlags & InstanceRegistered);
    EXPECT_EQ(pool->CountFree(), ParticleSystem::PoolSize);
    // Clear also unbinds the model, though the instance object itself lives on in the fixture's
    // list until TearDown.
    EXPECT_EQ(i->model, nullptr);
    EXPECT_EQ(i->tagFrames, nullptr);
}

// Packing scales by 255, cuts the fraction and keeps the low byte, so values above 1 wrap round:
// 1.2 gives 306 - 256 = 50 = 0x32. Input order is red, green, blue, alpha; alpha lands in the top
// byte. It needs no device, hence no fixture.
TEST(ParticleColour, ChannelsWrapInsteadOfClamping) {
    const float c[4] = {1.0f, 0.5f, 0.0f, 1.2f};
    EXPECT_EQ(PackParticleColour(c), 0x32FF7F00u);
    const float wild[4] = {-0.01f, 1e30f, NAN, 2.0f};
    // red trunc(-2.55) = -2 -> 0xFE; green beyond any integer and blue NaN -> 0; alpha 510 -> 0xFE.
    EXPECT_EQ(PackParticleColour(wild), 0xFEFE0000u);
}

}  // namespace
