// The one-walk particle update and the four-channel colour packing against plain per-list and
// per-channel versions of the same operations, bit for bit over random particles and affectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/model/ModelInstance.h"
#include "engine/model/Particle.h"
#include "engine/model/ParticleAffector.h"
#include "engine/model/ParticleSystem.h"

namespace {

// ---- The reference: one walk per affector, then one for the step ----

void ReferenceAttractor(const ParticleAttractor& a, Particle* first, float dt, const ModelInstance& instance) {
    // The target is the tag's origin plus the offset, added along the world axes: the tag's own
    // axes play no part. It is worked out once, before the walk, because it doesn't depend on the
    // particle.
    const ModelTagFrame& t = instance.tagFrames[a.tag];
    const float target[3] = {t.origin.x + a.offset.x, t.origin.y + a.offset.y, t.origin.z + a.offset.z};
    const float pull[3] = {dt * a.strength.x, dt * a.strength.y, dt * a.strength.z};
    // The pull has a fixed size per axis, whatever the distance, and only its sign follows the
    // side the particle is on. With a target of 3, a position of 3 and a pull of 0.05, the
    // velocity gains 0.05, because a tie counts as below. A NaN position fails the comparison and
    // so takes the subtracting branch.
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

// The force is given along the axes of tag 0 and turned into world axes by summing the scaled
// axes. The sum is made first and multiplied by dt last; another order could round differently,
// and the comparison is by bits.
void ReferenceForce(const ParticleForce& f, Particle* first, float dt, const ModelInstance& instance) {
    const ModelTagFrame& f0 = instance.tagFrames[0];
    const D3DXVECTOR3 w = f.force.x * f0.axisX + f.force.y * f0.axisY + f.force.z * f0.axisZ;
    const D3DXVECTOR3 delta = w * dt;
    for (Particle* p = first; p; p = p->next) p->velocity += delta;
}

// Adds a share of each particle's own velocity, so the sign of the factor decides between slowing
// and speeding up. A velocity of 10 with dt 0.5 and factor -0.5 becomes 10 - 2.5 = 7.5. The
// product runs left to right, dt before factor, which fixes the last bit of the result.
void ReferenceDrag(const ParticleDrag& d, Particle* first, float dt) {
    for (Particle* p = first; p; p = p->next) p->velocity += p->velocity * dt * d.factor;
}

// Applies the active affectors in list order, each to the whole list, then steps every particle
// once. Particles don't influence each other, so what counts is the order of affectors for one
// particle: a drag after a force also scales the velocity that the force has just added. Returns
// how many particles went back to the pool.
unsigned ReferenceAdvance(Particle** list, const ParticleAffector* affectors, float clock, float dt,
                          const ModelInstance& instance, ParticleSystem* pool) {
    for (const ParticleAffector* a = affectors; a; a = a->next) {
        if (!a->IsActiveAt(clock)) continue;
        if (a->type == 0) ReferenceAttractor(*static_cast<const ParticleAttractor*>(a), *list, dt, instance);
        if (a->type == 1) ReferenceForce(*static_cast<const ParticleForce*>(a), *list, dt, instance);
        if (a->type == 2) ReferenceDrag(*static_cast<const ParticleDrag*>(a), *list, dt);
    }
    unsigned expired = 0;
    // Holds the address of the pointer that leads to the current particle, either the list head or
    // the previous particle's next. Removing the head therefore needs no special case, and after a
    // removal link stays where it is because it already leads to the follower.
    Particle** link = list;
    while (Particle* p = *link) {
        if (StepParticle(p, dt)) {
            link = &p->next;
        } else {
            *link = p->next;
            ++expired;
            // Freed only after the list has been joined past it, since the free list chains
            // through the same next field. The order of these calls also shapes the free list,
            // which Contents compares.
            pool->FreeParticle(p);
        }
    }
    return expired;
}

// ---- Random particles and affectors ----

struct Scene {
    // Holds more particles than the 300 that Make takes at most. It has to stay declared before
    // base, whose initializer reads it.
    std::unique_ptr<ParticleSystem> pool = std::make_unique<ParticleSystem>(400, false);
    const Particle* base = pool->freeList;  // the pool's first particle: slots count from it
    Particle* list = nullptr;
    // Owns the affectors, while their next pointers link them without owning. The objects sit on
    // the heap, so those links stay good when the vector grows.
    std::vector<std::unique_ptr<ParticleAffector>> affectors;
};

// Draws everything from one seeded generator, so a scene depends on all draws before it. Adding or
// removing a draw changes every later scene of the run.
class RandomScenes {
public:
    explicit RandomScenes(std::uint32_t seed) : random(seed) {}

    // Both ends can come up, unlike the upper end of a range in Float.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    float Float(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    // Mostly ordinary values, now and then zero or an extreme.
    float Value(float range) {
        // Picked about once in 41 calls. Negative zero and NaN are here because an ordinary
        // comparison would miss a changed sign of zero and would call two equal NaNs different;
        // Contents compares bytes instead.
        const float special[] = {0.0f, -0.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()};
        return Int(0, 40) == 0 ? special[Int(0, 4)] : Float(-range, range);
    }

    // Two scenes alike: the same particles (in the same pool slots, in the same list order) and
    // the same affectors.
    void Make(Scene* a, Scene* b, std::vector<ModelTagFrame>* frames) {
        // Four frames cover the attractors' tags, which are i % 4, and tag 0, which every force
        // reads. The axes are random and neither unit length nor at right angles, so a shortcut
        // that assumes a pure rotation would show up.
        frames->resize(4);
        for (ModelTagFrame& f : *frames) {
            f.origin = D3DXVECTOR3(Float(-50, 50), Float(-50, 50), Float(-50, 50));
            f.axisX = D3DXVECTOR3(Float(-1, 1), Float(-1, 1), Float(-1, 1));
            f.axisY = D3DXVECTOR3(Float(-1, 1), Float(-1, 1), Float(-1, 1));
            f.axisZ = D3DXVECTOR3(Float(-1, 1), Float(-1, 1), Float(-1, 1));
        }
        std::vector<D3DXVECTOR3> targets;  // each attractor's target (both scenes' copies alike)
        // Up to 12 affectors (more than the update runs in one walk), some outside their window.
        const int affectors = Int(0, 12);
        for (int i = 0; i < affectors; ++i) {
            const float start = Int(0, 3) == 0 ? 5.0f : 0.0f;
            const float end = Int(0, 1) ? 0.0f : 10.0f;
            const int type = Int(0, 2);
            // All draws for an affector are made before this loop. Inside it the values depend
            // only on i and the type, so the two scenes get equal copies in separate objects.
            for (Scene* s : {a, b}) {
                std::unique_ptr<ParticleAffector> made;
                if (type == 0) {
                    auto attractor = std::make_unique<ParticleAttractor>(start, end, static_cast<std::uint8_t>(i % 4));
                    attractor->offset = D3DXVECTOR3(1.5f, -2.0f, 0.25f * static_cast<float>(i));
                    attractor->strength = D3DXVECTOR3(3.0f, 0.5f, static_cast<float>(i));
                    // The sum is formed just as in ReferenceAttractor, so a coordinate copied from
                    // it later equals the target exactly and reaches the tie.
                    const ModelTagFrame& t = (*frames)[attractor->tag];
                    if (s == a)
                        targets.push_back(D3DXVECTOR3(t.origin.x + attractor->offset.x,
                                                      t.origin.y + attractor->offset.y,
                                                      t.origin.z + attractor->offset.z));
                    made = std::move(attractor);
                } else if (type == 1) {
                    auto force = std::make_unique<ParticleForce>(start, end);
                    force->force = D3DXVECTOR3(0.5f, -9.18f, static_cast<float>(i) * 0.1f);
                    made = std::move(force);
                } else {
                    auto drag = std::make_unique<ParticleDrag>(start, end);
                    // The first factors are -0.5, -0.2 and 0.1, so with growing i the drag turns
                    // from slowing to speeding up.
                    drag->factor = -0.5f + 0.3f * static_cast<float>(i);
                    made = std::move(drag);
                }
                if (!s->affectors.empty()) s->affectors.back()->next = made.get();
                s->affectors.push_back(std::move(made));
            }
        }
        const int count = Int(0, 300);
        // The values are drawn once and then copied into both scenes, so that even the NaNs start
        // with the same bytes.
        std::vector<Particle> values(static_cast<std::size_t>(count));
        for (Particle& p : values) {
            p.position = D3DXVECTOR3(Value(100), Value(100), Value(100));
            // Now and then exactly on an attractor's target along an axis (which pulls towards +).
            float* position = &p.position.x;
            for (int axis = 0; axis < 3; ++axis) {
                // The empty test comes first because without attractors the index range below
                // would be 0 to -1.
                if (targets.empty() || Int(0, 3) != 0) continue;
                const D3DXVECTOR3& target = targets[static_cast<std::size_t>(Int(0, int(targets.size()) - 1))];
                position[axis] = (&target.x)[axis];
            }
            p.velocity = D3DXVECTOR3(Value(50), Value(50), Value(50));
            for (int c = 0; c < 4; ++c) {
                p.colour[c] = Value(1.5f);
                p.colourDelta[c] = Value(2);
            }
            p.size = Value(5);
            p.sizeDelta = Value(5);
            p.age = Float(0, 2);
            // An ordinary lifetime, a negative one, zero, and one that ends 0.001 after the
            // current age, which is less than the first frame's step of 1/60.
            const float lifetimes[] = {Float(0.01f, 2.0f), -Float(0.01f, 2.0f), 0.0f, p.age + 0.001f};
            p.lifetime = lifetimes[Int(0, 3)];
        }
        for (Scene* s : {a, b}) {
            // Take the particles in a shuffled order of the pool, the same for both scenes.
            std::mt19937 order(static_cast<std::uint32_t>(count));
            std::vector<Particle*> taken;
            for (int i = 0; i < count; ++i) taken.push_back(s->pool->AllocParticle());
            std::shuffle(taken.begin(), taken.end(), order);
            // Runs backwards and pushes to the front, so the list ends up in the order of values
            // while the pool slots are shuffled. With a count of 3 it visits 2, 1 and 0, and
            // values[0] becomes the head.
            for (int i = count; i-- > 0;) {
                Particle* p = taken[static_cast<std::size_t>(i)];
                *p = values[static_cast<std::size_t>(i)];
                // Set after the copy of the whole particle, which overwrites next.
                p->next = s->list;
                s->list = p;
            }
        }
    }

private:
    std::mt19937 random;
};

// Every particle's bytes (link aside) and its slot in the pool, in list order; then the slots of
// the free list in its order.
std::vector<std::uint8_t> Contents(const Scene& scene) {
    std::vector<std::uint8_t> out;
    auto put = [&out](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    for (const Particle* p = scene.list; p; p = p->next) {
        // Copies the bytes in front of next, so a field placed behind it would escape the
        // comparison.
        put(p, offsetof(Particle, next));
        // An index rather than an address, because the two scenes have separate pools in different
        // memory.
        const auto slot = static_cast<std::uint32_t>(p - scene.base);
        put(&slot, sizeof slot);
    }
    for (const Particle* p = scene.pool->freeList; p; p = p->next) {
        const auto slot = static_cast<std::uint32_t>(p - scene.base);
        put(&slot, sizeof slot);
    }
    return out;
}

TEST(ParticleUpdate, OneWalkMatchesOneWalkPerAffectorBitForBit) {
    RandomScenes make(424242);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        Scene want, got;
        std::vector<ModelTagFrame> frames;
        make.Make(&want, &got, &frames);
        ModelInstance instance;
        instance.tagFrames = std::make_unique<ModelTagFrame[]>(frames.size());
        std::copy(frames.begin(), frames.end(), instance.tagFrames.get());
        const ParticleAffector* wantAffectors = want.affectors.empty() ? nullptr : want.affectors[0].get();
        const ParticleAffector* gotAffectors = got.affectors.empty() ? nullptr : got.affectors[0].get();
        // The scenes carry over from frame to frame, so the later frames also run on lists with
        // removed particles and refilled free lists. The clock range of 0 to 12 lies around the
        // start of 5 and the end of 10 that Make hands out.
        for (int frame = 0; frame < 3; ++frame) {
            const float clock = make.Float(0.0f, 12.0f);
            const float dt = frame == 0 ? 1.0f / 60.0f : make.Float(0.0f, 0.5f);
            const unsigned expiredWant =
                ReferenceAdvance(&want.list, wantAffectors, clock, dt, instance, want.pool.get());
            const unsigned expiredGot = AdvanceParticles(&got.list, gotAffectors, clock, dt, &instance, got.pool.get());
            ASSERT_EQ(expiredGot, expiredWant);
            ASSERT_EQ(Contents(got), Contents(want));
        }
    }
}

TEST(ParticleUpdate, ColourPackingMatchesTheChannelConversion) {
    // Two pairs below straddle the edge of a signed 32-bit integer when scaled by 255. 8421504
    // gives 2147483520, the largest float under 2^31, while 2147483648 / 255 rounds to 8421505 and
    // scales back to 2^31 itself.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Exact multiples of 1/255, the ends of the 32-bit range after scaling, and the odd values.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 0.5f,
                                 1.2f,
                                 2.0f,
                                 -0.01f,
                                 1.0f / 255.0f,
                                 -1.0f,
                                 inf,
                                 -inf,
                                 nan,
                                 1e30f,
                                 -1e30f,
                                 2147483648.0f / 255.0f,
                                 -2147483648.0f / 255.0f,
                                 8421504.0f,
                                 -8421504.0f,
                                 0.999999f,
                                 254.5f / 255.0f};
    std::mt19937 random(99);
    std::uniform_real_distribution<float> any(-3.0f, 3.0f);
    while (values.size() < 400) values.push_back(any(random));
    // Every value in every channel position, through memory the compiler cannot see into.
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The indices wrap round, so each channel runs through the whole list once with different
        // neighbours. With 400 values, i = 395 takes its second channel from index 2.
        volatile float colour[4] = {values[i], values[(i + 7) % values.size()], values[(i + 13) % values.size()],
                                    values[(i + 19) % values.size()]};
        const float c[4] = {colour[0], colour[1], colour[2], colour[3]};
        // Channel 3 goes into the top byte, followed by 0, 1 and 2. Channel results of 0x11, 0x22,
        // 0x33 and 0x44 for c[0] to c[3] give 0x44112233.
        const std::uint32_t expected = (PackParticleChannel(c[3]) << 24) | (PackParticleChannel(c[0]) << 16) |
                                       (PackParticleChannel(c[1]) << 8) | PackParticleChannel(c[2]);
        ASSERT_EQ(PackParticleColour(c), expected) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

}  // namespace
