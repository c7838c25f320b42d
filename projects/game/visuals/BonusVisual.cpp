/*
 * Animates a bonus pickup, draws it and hands out its reward when it is collected. OnMessage only
 * sets a flag; the following Update sees it, has ApplyEffect act on the player or the stage, emits
 * the burst and returns false, so the reward is given once. Update also advances the phase from
 * which Draw derives the wobble, the pulse and the ring angles, so drawing itself moves nothing
 * forward. The kind selects a row in two parallel tables, one for colours and one for atlas cell,
 * size and burst colour, and Draw reports back to the owner whether the pickup is still
 * uncollected.
 */
#include "projects/game/visuals/BonusVisual.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/PickupReceiver.h"
#include "projects/game/visuals/WorldQuad.h"

// Rows are indexed by BonusKind value, so their order must match those constants and the rows of
// g_BonusLooks.
const std::array<BonusColours, BonusKind::Count> g_BonusColours = {{
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF0A141E},
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF003264},
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF320000},
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF000032},
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF320000},
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF003264},
    {0xFFFFE19B, 0xFFFF9628, 0xFF640000},
    {0xFFFFE1B9, 0xFF8C8C8C, 0xFF966428},
    {0xFFFFFFFF, 0xFF8C8C8C, 0xFF966428},
    {0xFF9B820A, 0xFF8C8C8C, 0xFF966428},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFF640A0A},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFF0A0A64},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFF0A0A64},
}};

namespace {

// The icon's cell in the pickup atlas, its base half-size and the end colour of its burst.
struct BonusLook {
    float uL, uH, vL, vH;
    // Half-size before the pulse of 1.5 either way: a base of 20 is drawn between 18.5 and 21.5.
    float base;
    float burst[3];
};

// Shield, unlimited energy and free rockets share the cells of health, energy and rockets.
constexpr BonusLook g_BonusLooks[BonusKind::Count] = {
    {0.51f, 0.75f, 0.25f, 0.5f, 20, {0, 0.5f, 1}},  {0.56f, 0.79f, 0.01f, 0.24f, 20, {0, 0.5f, 1}},
    {0.51f, 0.74f, 0.51f, 0.74f, 15, {1, 0.5f, 0}}, {0.76f, 0.99f, 0.51f, 0.74f, 15, {0, 0.5f, 1}},
    {0.26f, 0.495f, 0.515f, 0.735f, 15, {1, 0, 0}}, {0.75f, 0.99f, 0.265f, 0.495f, 15, {0, 0.5f, 1}},
    {0.01f, 0.24f, 0.76f, 0.99f, 20, {1, 0.5f, 0}}, {0.285f, 0.53f, 0, 0.24f, 10, {1, 0.5f, 0}},
    {0.76f, 0.99f, 0.76f, 0.99f, 20, {1, 0, 0}},    {0.26f, 0.49f, 0.76f, 0.99f, 20, {1, 0.5f, 0}},
    {0.51f, 0.74f, 0.51f, 0.74f, 10, {1, 0.5f, 0}}, {0.76f, 0.99f, 0.51f, 0.74f, 10, {0, 0.5f, 1}},
    {0.56f, 0.79f, 0.01f, 0.24f, 13, {0, 0.5f, 1}},
};

constexpr float IconHeight = -5.0f;
constexpr float HaloHeight = 5.0f;
constexpr float HaloHalfSize = 50.0f;
constexpr float RingHalfSize = 25.0f;

// A kind outside the table borrows row 0 instead of reading past the end: kind 13 would look like
// Score, though ApplyEffect would give it nothing.
const BonusLook& LookOf(std::uint8_t kind) { return g_BonusLooks[kind < BonusKind::Count ? kind : 0]; }
const BonusColours& ColoursOf(std::uint8_t kind) { return g_BonusColours[kind < BonusKind::Count ? kind : 0]; }

void SetWorld(IDirect3DDevice9* device, const D3DXMATRIX& world) { device->SetTransform(D3DTS_WORLD, &world); }

}  // namespace

BonusVisual::BonusVisual(std::uint8_t kind, std::int32_t value)
    : kind(kind), phase(RandomSigned() * 10.0f), value(value) {}

// The range test relies on the numbering: 9 to 12 are consecutive and Shockwave is 6, so a
// renumbered or inserted kind can gain or lose its rings here.
bool BonusVisual::HasRings(std::uint8_t kind) {
    return kind == BonusKind::Shockwave || (kind >= BonusKind::BonusRain && kind <= BonusKind::FreeRockets);
}

bool BonusVisual::Update(double dt, const InputState*, Enemy* owner) {
    phase += 10.0f * static_cast<float>(dt);
    if (!collected) {
        // The mover's field rule takes the hit points of a pickup that has drifted off the field:
        // it ends there, uncollected, so that it no longer counts as a pickup waiting to fall.
        return !(owner && owner->hp < 1);
    }
    // Stays at the origin when there is no owner or mover; the effect and the burst still happen
    // there.
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    if (owner && owner->mover) owner->mover->GetPosition(&position);
    ApplyEffect(position.x, position.y, position.z);
    const float* end = LookOf(kind).burst;
    if (ParticleSystem* particles = ParticleSystem::Instance()) {
        particles->Emit(position.x, -5.0f, position.z, 230.0f, 1, 1, 1, 1, end[0], end[1], end[2], 0, 15.0f, 0.0f, 80,
                        0.6f);
    }
    return false;
}

// Rewards take three routes: messages to the player, direct calls on its PickupReceiver side, and
// calls on the stage. Without a stage there is no way to reach the player either, so nothing is
// given.
void BonusVisual::ApplyEffect(float x, float y, float z) const {
    if (!g_Stage) return;
    GameObject* player = g_Stage->player;
    // The player's values that no message reaches; a player without them gets only the messages.
    PickupReceiver* receiver = dynamic_cast<PickupReceiver*>(player);
    auto tell = [player](std::int32_t message, std::int32_t param) {
        if (player) player->OnMessage(message, param, nullptr);
    };
    // Only Score and Rockets use the pickup's value; the other kinds ignore it.
    switch (kind) {
    case BonusKind::Score:
        if (receiver) receiver->AddScore(value, x, y, z);
        break;
    case BonusKind::Rockets:
        tell(GameMessage::AddRockets, value);
        break;
    case BonusKind::Health:
        if (receiver) receiver->SetHealth(PickupReceiver::FullHealth);
        break;
    case BonusKind::Energy:
        if (receiver) receiver->SetEnergy(PickupReceiver::FullEnergy);
        break;
    case BonusKind::HealthRegen:
        tell(GameMessage::HealthRegenUp, 0);
        break;
    case BonusKind::EnergyRegen:
        tell(GameMessage::EnergyRegenUp, 0);
        break;
    case BonusKind::Shockwave:
        g_Stage->Shockwave();
        break;
    case BonusKind::ExtraLife:
        tell(GameMessage::ExtraLife, 0);
        break;
    case BonusKind::GunUpgrade:
        if (receiver) receiver->RaiseGunLevel();
        break;
    case BonusKind::BonusRain:
        g_Stage->StartBonusRain();
        break;
    case BonusKind::Shield:
        if (receiver) {
            receiver->SetPowerUpTimer(PowerUpTimer::Shield, PowerUpSeconds);
            receiver->SetHealth(PickupReceiver::FullHealth);
        }
        break;
    case BonusKind::UnlimitedEnergy:
        if (receiver) {
            receiver->SetPowerUpTimer(PowerUpTimer::UnlimitedEnergy, PowerUpSeconds);
            receiver->SetEnergy(PickupReceiver::FullEnergy);
        }
        break;
    case BonusKind::FreeRockets:
        if (receiver) receiver->SetPowerUpTimer(PowerUpTimer::FreeRockets, PowerUpSeconds);
        break;
    default:
        break;
    }
}

bool BonusVisual::Draw(float x, float, float z, float, float, float, float, Enemy* owner) {
    IDirect3DDevice9* device = GetDevice();
    if (device) {
        DynamicVertexBuffer::Instance()->Bind();
        const BonusLook& look = LookOf(kind);
        const BonusColours& colours = ColoursOf(kind);
        const float p = phase;
        // Phase grows by 10 per second, so the wobble runs at 7 radians per second, about 0.9 s a
        // cycle, and the pulse below at 4, about 1.6 s. The shift is only visual: ApplyEffect gets
        // the mover's position.
        const float cx = x + 3.0f * std::sin(0.7f * p);         // wobbles sideways
        const float s = look.base + 1.5f * std::sin(0.4f * p);  // pulses
        // The icon, mirrored left to right (the atlas icons are symmetric), alpha-blended.
        const WorldVertex icon[4] = {
            {cx - s, IconHeight, z - s, colours.icon, look.uH, look.vH},
            {cx - s, IconHeight, z + s, colours.icon, look.uH, look.vL},
            {cx + s, IconHeight, z - s, colours.icon, look.uL, look.vH},
            {cx + s, IconHeight, z + s, colours.icon, look.uL, look.vL},
        };
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawWorldStrip(icon);
        // One plus one ignores alpha and adds the colour to what is already there, so a dark halo
        // such as 0xFF000032 gives a faint blue tint. The icon has to be drawn before this switch.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        const float h = HaloHalfSize;
        // The corners start from another side than the icon's but keep the same winding, so
        // culling treats both alike. Here u follows z and v follows x, which turns the atlas cell
        // a quarter turn.
        const WorldVertex halo[4] = {
            {cx + h, HaloHeight, z - h, colours.halo, 0.485f, 0.495f},
            {cx - h, HaloHeight, z - h, colours.halo, 0.485f, 0.25f},
            {cx + h, HaloHeight, z + h, colours.halo, 0.25f, 0.495f},
            {cx - h, HaloHeight, z + h, colours.halo, 0.25f, 0.25f},
        };
        DrawWorldStrip(halo);
        if (HasRings(kind)) {
            const float r = RingHalfSize;
            // Unlike the icon and halo, whose corners are already in world space, the ring is
            // built around the origin so that the world matrix can turn and place it.
            const WorldVertex ring[4] = {
                {r, 0, -r, colours.ring, 0.74f, 0.99f},
                {-r, 0, -r, colours.ring, 0.74f, 0.76f},
                {r, 0, r, colours.ring, 0.51f, 0.99f},
                {-r, 0, r, colours.ring, 0.51f, 0.76f},
            };
            // Yaw, pitch and roll of each ring, at different rates and offsets so that the three
            // do not turn together. The first yaws at 2 radians per second, a full turn in about
            // 3.1 s; the third keeps its yaw at 2.5.
            const float angles[3][3] = {{0.2f * p, 0.1f * p, p / 7.0f},
                                        {0.04f * p + 0.5f, p / 15.0f + 0.1f, 0.2f * p + 0.8f},
                                        {2.5f, 0.125f * p + 0.5f, p / 35.0f + 3.8f}};
            D3DXMATRIX place, turn, world;
            D3DXMatrixTranslation(&place, cx, IconHeight, z);
            // Both faces of a tumbling ring show.
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            for (const auto& a : angles) {
                D3DXMatrixRotationYawPitchRoll(&turn, a[0], a[1], a[2]);
                // Turn comes first, then place, so a ring spins about its own centre; the reverse
                // order would swing it around the world origin.
                D3DXMatrixMultiply(&world, &turn, &place);
                SetWorld(device, world);
                DrawWorldStrip(ring);
            }
            // Culling and the identity world matrix are put back because the next pickup's icon
            // and halo are given in world coordinates and would otherwise inherit the last ring's
            // transform.
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            D3DXMatrixIdentity(&world);
            SetWorld(device, world);
        }
    }
    // Sent on every draw, even without a device; it turns to 0 if a draw falls between the Collect
    // message and the Update that ends the pickup.
    if (owner) owner->OnMessage(GameMessage::SetActive, collected ? 0 : 1, nullptr);
    return true;
}

std::int32_t BonusVisual::OnMessage(std::int32_t message, std::int32_t, void*) {
    if (message == GameMessage::Collect && !collected) collected = 1;
    return 0;
}
