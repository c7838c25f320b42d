// Bonus pickups: what every kind does when collected (to the player or the stage), the burst, a
// collection applied once, the pickup that drifts off the field, and the drawing: mirrored icon,
// halo, rings with culling off then counter-clockwise, and the enemy switched on by drawing.
#include <cmath>

#include "platform/crt/CRand.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/BonusVisual.h"
#include "tests/support/game/PickupLooks.h"
#include "tests/unit/game/support/GameTestSupport.h"
#include "tests/unit/game/visuals/VisualTestSupport.h"

namespace {

using visualtest::Corner;
using visualtest::CornersOf;
using visualtest::TestPlayer;

// Builds pickups straight into the fixture's stage, so that the stage's own list calls update,
// draw and delete them.
class BonusVisualTest : public visualtest::VisualScene {
protected:
    // A pickup as the stage builds one: drifting down, spinning, a circle collider, 1 hit point.
    Enemy* Pickup(std::uint8_t kind, std::int32_t value, float x = 10, float z = 20, float vz = 0) {
        auto* visual = new BonusVisual(kind, value);
        auto* enemy = new Enemy(new StraightMover(x, z, 0, vz), visual, new RotatorController(0, 0, 0, 0, 0, 0),
                                new CircleCollider(22.0f), 1, ObjectList::Pickups, 0);
        // The stage owns the pickup from here; the returned pointer is good only until an update
        // or a list clear deletes it.
        stage->AddObject(enemy);
        return enemy;
    }
    // Valid only for enemies made by Pickup, whose visual is a BonusVisual.
    BonusVisual* VisualOf(Enemy* enemy) { return static_cast<BonusVisual*>(enemy->visual.get()); }
    int Pickups() {
        int n = 0;
        for (GameObject* o = stage->lists[ObjectList::Pickups]; o; o = o->next) ++n;
        return n;
    }
    // Counts by walking the particle system's linked list of live particles.
    unsigned ActiveParticles() {
        unsigned n = 0;
        for (const Particle* p = ParticleSystem::Instance()->active; p; p = p->next) ++n;
        return n;
    }
};

TEST_F(BonusVisualTest, EveryKindGivesItsEffectOnceCollected) {
    struct Case {
        std::uint8_t kind;
        std::int32_t value;
        // Values expected after the collection, not amounts added.
        float health, energy;
        std::int32_t gunLevel;
        // In the order shield, unlimited energy, free rockets; -1 means not running.
        float timers[3];
        std::int32_t message, param;  // 0: no message to the player
        // With 0 the test expects no score call at all.
        std::int32_t points;
        int shockwaves;
        bool rain;
    };
    // The test player starts with health 12, energy 7, gun level 1 and no power-up running.
    const Case cases[] = {
        {BonusKind::Score, 25, 12, 7, 1, {-1, -1, -1}, 0, 0, 25, 0, false},
        {BonusKind::Rockets, 4, 12, 7, 1, {-1, -1, -1}, GameMessage::AddRockets, 4, 0, 0, false},
        {BonusKind::Health, 0, 30, 7, 1, {-1, -1, -1}, 0, 0, 0, 0, false},
        {BonusKind::Energy, 0, 12, 30, 1, {-1, -1, -1}, 0, 0, 0, 0, false},
        {BonusKind::HealthRegen, 0, 12, 7, 1, {-1, -1, -1}, GameMessage::HealthRegenUp, 0, 0, 0, false},
        {BonusKind::EnergyRegen, 0, 12, 7, 1, {-1, -1, -1}, GameMessage::EnergyRegenUp, 0, 0, 0, false},
        {BonusKind::Shockwave, 0, 12, 7, 1, {-1, -1, -1}, 0, 0, 0, 1, false},
        {BonusKind::ExtraLife, 0, 12, 7, 1, {-1, -1, -1}, GameMessage::ExtraLife, 0, 0, 0, false},
        {BonusKind::GunUpgrade, 0, 12, 7, 2, {-1, -1, -1}, 0, 0, 0, 0, false},
        {BonusKind::BonusRain, 0, 12, 7, 1, {-1, -1, -1}, 0, 0, 0, 0, true},
        {BonusKind::Shield, 0, 30, 7, 1, {10, -1, -1}, 0, 0, 0, 0, false},
        {BonusKind::UnlimitedEnergy, 0, 12, 30, 1, {-1, 10, -1}, 0, 0, 0, 0, false},
        {BonusKind::FreeRockets, 0, 12, 7, 1, {-1, -1, 10}, 0, 0, 0, 0, false},
    };
    int shockwaves = 0;
    stage->shockwaveHandler = [&] {
        ++shockwaves;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Back to the starting values, so that no case sees what an earlier one gave.
        player->Reset();
        shockwaves = 0;
        // The rain timer is set to its idle value, so that the check at the end can tell whether
        // this kind started it.
        stage->bonusRainTimer = -1.0f;
        stage->bonusRainCount = 0;
        crt::srand(77);
        // Predicts the length of the rain, 20 to 59, by drawing the first number of seed 77 and
        // then seeding again. The pickup must draw the same number, so the check holds only while
        // nothing takes one from crt::rand before the rain does.
        const int rainCount = 20 + crt::rand() % 40;
        crt::srand(77);
        Enemy* pickup = Pickup(c.kind, c.value, 10, 20);
        // An update without a collection comes first, to show that the pickup gives nothing by
        // merely existing.
        stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
        EXPECT_TRUE(player->messages.empty() && player->scores.empty()) << "nothing before the collection";
        ASSERT_EQ(Pickups(), 1);
        // The message only marks the pickup; the effect is applied, and the pickup ended, in the
        // next update.
        pickup->OnMessage(GameMessage::Collect, 0, nullptr);
        stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
        EXPECT_EQ(Pickups(), 0) << "a collected pickup ends";
        // Shield also fills health from 12 to 30, and UnlimitedEnergy does the same for energy
        // from 7, so those two rows change a value as well as a timer.
        EXPECT_FLOAT_EQ(player->health, c.health);
        EXPECT_FLOAT_EQ(player->energy, c.energy);
        EXPECT_EQ(player->gunLevel, c.gunLevel);
        for (int t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(player->powerUpTimers[t], c.timers[t]) << "timer " << t;
        if (c.message) {
            ASSERT_EQ(player->messages.size(), 1u);
            EXPECT_EQ(player->messages[0].message, c.message);
            EXPECT_EQ(player->messages[0].param, c.param);
        } else {
            EXPECT_TRUE(player->messages.empty());
        }
        if (c.points) {
            ASSERT_EQ(player->scores.size(), 1u);
            EXPECT_EQ(player->scores[0].points, c.points);
            EXPECT_FLOAT_EQ(player->scores[0].x, 10.0f);
            EXPECT_FLOAT_EQ(player->scores[0].y, 0.0f);
            EXPECT_FLOAT_EQ(player->scores[0].z, 20.0f);
        } else {
            EXPECT_TRUE(player->scores.empty());
        }
        EXPECT_EQ(shockwaves, c.shockwaves);
        if (c.rain) {
            EXPECT_FLOAT_EQ(stage->bonusRainTimer, 0.2f);
            EXPECT_EQ(stage->bonusRainCount, rainCount);
        } else {
            EXPECT_FLOAT_EQ(stage->bonusRainTimer, -1.0f);
        }
    }
}

TEST_F(BonusVisualTest, SecondCollectChangesNothingAndAShieldRestartsARunningOne) {
    // With 3.5 seconds left, the new shield must give 10 and not 13.5.
    player->powerUpTimers[PowerUpTimer::Shield] = 3.5f;
    Enemy* pickup = Pickup(BonusKind::Shield, 0);
    pickup->OnMessage(GameMessage::Collect, 0, nullptr);
    pickup->OnMessage(GameMessage::Collect, 0, nullptr);
    EXPECT_EQ(VisualOf(pickup)->collected, 1);
    Enemy* upgrade = Pickup(BonusKind::GunUpgrade, 0);
    upgrade->OnMessage(GameMessage::Collect, 0, nullptr);
    upgrade->OnMessage(GameMessage::Collect, 0, nullptr);
    // Set after both messages: the result of 10 shows that the level is raised during the update,
    // from the value it has then.
    player->gunLevel = 9;
    stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
    EXPECT_EQ(Pickups(), 0);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 10.0f);
    EXPECT_EQ(player->gunLevel, 10) << "once, and without an upper bound";
}

TEST_F(BonusVisualTest, CollectionThrowsTheKindsBurstAtThePickup) {
    ParticleSystem::Instance();
    // The cast drops the fraction, as the count must be whole; a quality factor of 0.5 would give
    // 40.
    const unsigned expected = static_cast<unsigned>(80 * GetParticleQualityFactor());
    struct Case {
        std::uint8_t kind;
        // The first three colour channels a particle has reached when its life ends.
        float end[3];
    };
    const Case cases[] = {{BonusKind::Score, {0, 0.5f, 1}},
                          {BonusKind::Health, {1, 0.5f, 0}},
                          {BonusKind::HealthRegen, {1, 0, 0}},
                          {BonusKind::GunUpgrade, {1, 0, 0}},
                          {BonusKind::FreeRockets, {0, 0.5f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Removes the burst of the case before, which would otherwise be counted again.
        ParticleSystem::Instance()->KillAll();
        Enemy* pickup = Pickup(c.kind, 0, -40, 70);
        pickup->OnMessage(GameMessage::Collect, 0, nullptr);
        stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
        EXPECT_EQ(ActiveParticles(), expected);
        // Only the first live particle is examined, as a sample of the burst.
        const Particle* p = ParticleSystem::Instance()->active;
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->position.x, -40.0f);
        EXPECT_FLOAT_EQ(p->position.y, -5.0f);
        EXPECT_FLOAT_EQ(p->position.z, 70.0f);
        EXPECT_FLOAT_EQ(p->size, 15.0f);
        // The delta is a rate of change, so the start colour plus the rate times the lifetime
        // gives the final colour. The tolerance absorbs the rounding of that round trip.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p->colour[i] + p->colourDelta[i] * p->lifetime, c.end[i], 1e-4f);
        // The fourth channel fades to nothing for each of these kinds.
        EXPECT_NEAR(p->colour[3] + p->colourDelta[3] * p->lifetime, 0.0f, 1e-4f);
    }
}

TEST_F(BonusVisualTest, PickupThatDriftsOffTheFieldEndsThereUncollectedAndWithoutAKill) {
    // At -50 a second and 0.05 seconds a frame it moves 2.5 a frame: -542.5, -545, -547.5, -550,
    // -552.5. The fourth frame lands on the limit and the pickup stays; the fifth passes it.
    Enemy* pickup = Pickup(BonusKind::Health, 0, 0, -540, -50);
    int frames = 0;
    // The frame limit keeps the test from hanging should the pickup never leave.
    while (Pickups() == 1 && frames < 100) {
        stage->UpdateList(0.05, nullptr, ObjectList::Pickups);
        ++frames;
    }
    EXPECT_EQ(Pickups(), 0);
    EXPECT_EQ(frames, 5) << "gone in the frame it passes z = -550";
    // Still the starting health, so leaving the field did not count as collecting.
    EXPECT_FLOAT_EQ(player->health, 12.0f);
    EXPECT_TRUE(player->messages.empty());
    EXPECT_TRUE(player->scores.empty());
    (void)pickup;
    // Inside the field it stays.
    Pickup(BonusKind::Energy, 0, 0, 0, -50);
    // Twenty frames carry it 50 down, from 0 to -50, far from the limit.
    for (int i = 0; i < 20; ++i) stage->UpdateList(0.05, nullptr, ObjectList::Pickups);
    EXPECT_EQ(Pickups(), 1);
}

TEST_F(BonusVisualTest, PlayerWithoutPickupValuesStillGetsTheMessages) {
    // This player is a GameObject but not a StagePlayer, so it has no health, energy, score or
    // timers for a pickup to change. The update must cope with that for each kind and still end
    // the pickup.
    auto* plain = new FakePlayer(0, 0);
    stage->player = plain;
    stage->AddObject(plain);
    for (std::uint8_t kind = 0; kind < BonusKind::Count; ++kind)
        Pickup(kind, 3)->OnMessage(GameMessage::Collect, 0, nullptr);
    // One update handles the whole batch, with a pickup of each kind marked as collected.
    stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
    EXPECT_EQ(Pickups(), 0);
}

// The drawing of every kind at a known phase: its cell, size and colours, and the state it sets.
TEST_F(BonusVisualTest, IconIsMirroredOverTheHaloAndRingKindsTumbleThreeRingsWithCullingOff) {
    const float x = 100, z = -60, phase = 2.0f;
    // The pickup sways sideways with its phase while z stays put: at phase 2 the offset is 3 *
    // sin(1.4), about 2.96, so the centre is near 102.96.
    const float cx = x + 3 * std::sin(0.7f * phase);
    for (std::uint8_t kind = 0; kind < BonusKind::Count; ++kind) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The expected looks come from a separate table, which the game's own colours are first
        // checked against.
        const pickuplooks::PickupLook& k = pickuplooks::kPickups[kind];
        EXPECT_EQ(g_BonusColours[kind].icon, k.icon);
        EXPECT_EQ(g_BonusColours[kind].ring, k.ring);
        EXPECT_EQ(g_BonusColours[kind].halo, k.halo);
        Enemy* pickup = Pickup(kind, 0, x, z);
        // A new pickup starts at a phase of its own, so it is fixed here to make the geometry
        // predictable.
        VisualOf(pickup)->phase = phase;
        // A known culling mode before drawing, so that the checks below can tell a change from a
        // leftover.
        GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // Drops the earlier kinds' draws, so that index 0 is this pickup's icon.
        ClearRecording();
        stage->DrawList(ObjectList::Pickups);
        EXPECT_EQ(pickup->active, 1);
        const auto& draws = Recording().draws;
        // Icon and halo make two draws; the ring kinds add three more.
        ASSERT_EQ(draws.size(), k.rings ? 5u : 2u);
        for (const auto& d : draws) {
            EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLESTRIP);
            // Two triangles in a strip, which is one square from four corners.
            EXPECT_EQ(d.primitiveCount, 2u);
        }
        // Icon: alpha-blended, mirrored (its left edge takes uH), pulsing about its base size.
        const float s = k.base + 1.5f * std::sin(0.4f * phase);
        // At phase 2 the pulse adds 1.5 * sin(0.8), about 1.08, to the half-size.
        const std::vector<Corner> icon = CornersOf(draws[0]);
        ASSERT_EQ(icon.size(), 4u);
        const float iconWant[4][4] = {{cx - s, z - s, k.uH, k.vH},
                                      {cx - s, z + s, k.uH, k.vL},
                                      {cx + s, z - s, k.uL, k.vH},
                                      {cx + s, z + s, k.uL, k.vL}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(icon[i].x, iconWant[i][0], 1e-3f);
            EXPECT_NEAR(icon[i].z, iconWant[i][1], 1e-3f);
            EXPECT_FLOAT_EQ(icon[i].y, -5.0f);
            EXPECT_FLOAT_EQ(icon[i].u, iconWant[i][2]);
            EXPECT_FLOAT_EQ(icon[i].v, iconWant[i][3]);
            EXPECT_EQ(icon[i].colour, k.icon);
        }
        EXPECT_EQ(draws[0].renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(draws[0].renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        // No shift in the world matrix: the icon's corners are already in world coordinates.
        EXPECT_FLOAT_EQ(draws[0].world._41, 0.0f);
        // Halo: additive, 50 to each side, above the icon.
        const std::vector<Corner> halo = CornersOf(draws[1]);
        // The halo follows the sway but does not pulse, and its strip starts at the right edge,
        // unlike the icon's.
        const float haloWant[4][4] = {{cx + 50, z - 50, 0.485f, 0.495f},
                                      {cx - 50, z - 50, 0.485f, 0.25f},
                                      {cx + 50, z + 50, 0.25f, 0.495f},
                                      {cx - 50, z + 50, 0.25f, 0.25f}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(halo[i].x, haloWant[i][0], 1e-3f);
            EXPECT_NEAR(halo[i].z, haloWant[i][1], 1e-3f);
            EXPECT_FLOAT_EQ(halo[i].y, 5.0f);
            EXPECT_FLOAT_EQ(halo[i].u, haloWant[i][2]);
            EXPECT_FLOAT_EQ(halo[i].v, haloWant[i][3]);
            EXPECT_EQ(halo[i].colour, k.halo);
        }
        EXPECT_EQ(draws[1].renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(draws[1].renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        if (k.rings) {
            const float p = phase;
            // Yaw, pitch and roll in radians. The differing rates and fixed offsets keep the rings
            // apart; the third one's yaw stays at 2.5 while its other two angles turn.
            const float angles[3][3] = {{0.2f * p, 0.1f * p, p / 7},
                                        {0.04f * p + 0.5f, p / 15 + 0.1f, 0.2f * p + 0.8f},
                                        {2.5f, 0.125f * p + 0.5f, p / 35 + 3.8f}};
            for (int r = 0; r < 3; ++r) {
                const auto& d = draws[2 + r];
                // A tumbling ring turns its back to the camera at times and would vanish with
                // culling on.
                EXPECT_EQ(d.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE)) << "ring " << r;
                EXPECT_EQ(d.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
                D3DXMATRIX turn, place, world;
                D3DXMatrixRotationYawPitchRoll(&turn, angles[r][0], angles[r][1], angles[r][2]);
                D3DXMatrixTranslation(&place, cx, -5, z);
                // Rotation comes first, then the move, so the ring turns about its own centre; the
                // other way round it would swing about the world origin.
                D3DXMatrixMultiply(&world, &turn, &place);
                for (int i = 0; i < 16; ++i)
                    EXPECT_NEAR((&d.world._11)[i], (&world._11)[i], 1e-4f) << "ring " << r << " element " << i;
                const std::vector<Corner> ring = CornersOf(d);
                // The ring's corners are centred on the origin and lie flat at y = 0, since the
                // world matrix does the turning and placing.
                const float ringWant[4][4] = {
                    {25, -25, 0.74f, 0.99f}, {-25, -25, 0.74f, 0.76f}, {25, 25, 0.51f, 0.99f}, {-25, 25, 0.51f, 0.76f}};
                for (int i = 0; i < 4; ++i) {
                    EXPECT_FLOAT_EQ(ring[i].x, ringWant[i][0]);
                    EXPECT_FLOAT_EQ(ring[i].y, 0.0f);
                    EXPECT_FLOAT_EQ(ring[i].z, ringWant[i][1]);
                    EXPECT_FLOAT_EQ(ring[i].u, ringWant[i][2]);
                    EXPECT_FLOAT_EQ(ring[i].v, ringWant[i][3]);
                    EXPECT_EQ(ring[i].colour, k.ring);
                }
            }
        } else {
            // Without rings the culling mode is never switched off.
            EXPECT_EQ(draws[1].renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
        }
        // Left behind: culling counter-clockwise, the world at identity, additive blending.
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
        D3DMATRIX world{};
        GetDevice()->GetTransform(D3DTS_WORLD, &world);
        // Two elements stand for the identity: no shift in x and no turn or scale left from the
        // last ring.
        EXPECT_FLOAT_EQ(world._41, 0.0f);
        EXPECT_FLOAT_EQ(world._11, 1.0f);
        // Empties the list, or the next kind's drawing would include this pickup too and the draw
        // count would be wrong.
        stage->ClearList(ObjectList::Pickups);
    }
}

TEST_F(BonusVisualTest, PickupPulsesAndWobblesWithItsPhaseAndGoesOffOnceCollected) {
    Enemy* pickup = Pickup(BonusKind::Energy, 0, 0, 0);
    BonusVisual* visual = VisualOf(pickup);
    // The starting phase varies between pickups, so the test checks its range and then works from
    // the value it finds.
    EXPECT_GE(visual->phase, -10.0f);
    EXPECT_LE(visual->phase, 10.0f);
    const float start = visual->phase;
    stage->UpdateList(0.25, nullptr, ObjectList::Pickups);
    // The phase advances by 10 a second, so 0.25 seconds add 2.5.
    EXPECT_FLOAT_EQ(visual->phase, start + 2.5f);
    EXPECT_EQ(pickup->active, 0) << "not collectable before its first drawing";
    stage->DrawList(ObjectList::Pickups);
    EXPECT_EQ(pickup->active, 1);
    pickup->OnMessage(GameMessage::Collect, 0, nullptr);
    // No update runs between the message and this drawing, so the pickup is still in the list;
    // drawing it must switch it off rather than on again.
    stage->DrawList(ObjectList::Pickups);
    EXPECT_EQ(pickup->active, 0);
}

}  // namespace
