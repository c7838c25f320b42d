// The player's frame: power-up timers, death and respawn, regeneration, flight from the keyboard,
// the hit outline and its tests against enemies, enemy shots and pickups.
#include <algorithm>

#include "engine/core/Input.h"
#include "engine/model/Model.h"
#include "platform/dinput/DirectInput8.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"

namespace {

// At this rate a standing player reaches MaxSpeed in 0.25 s and, with the keys released, stops in
// the same time.
constexpr float Acceleration = 2000.0f;  // units per second per second, both axes
constexpr float MaxSpeed = 500.0f;
// A full lean takes about 0.29 s to build up at this rate and 1 s to level out at BankReturn.
constexpr float BankRate = 2.1f;    // per second while steering
constexpr float BankReturn = 0.6f;  // per second back towards level
// Must equal MaxBank in PlayerDraw.cpp, whose roll easing divides by it and reaches its full angle
// exactly at this limit.
constexpr float MaxBank = 0.6f;
constexpr float BlendTime = 0.2f;
constexpr float RespawnDelay = 0.5f;
constexpr float FieldHalfWidth = 350.0f;
constexpr float FieldHalfHeight = 360.0f;

// A null input reads as no key down, so the player then brakes and levels out.
bool Held(const InputState* input, BYTE key) { return input && (input->keys[key] & KeyHeld); }
bool Pressed(const InputState* input, BYTE key) { return input && (input->keys[key] & KeyPressed); }

// Moves v towards 0 by step without passing it.
float TowardsZero(float v, float step) {
    // The limit at 0 prevents jitter around rest: 20 less a step of 33 gives 0, not -13.
    if (v > 0.0f) return std::max(v - step, 0.0f);
    if (v < 0.0f) return std::min(v + step, 0.0f);
    return v;
}

}  // namespace

void Player::RunPowerUpTimers(float dt) {
    // A timer that reaches 0 (or passes it) has expired and is not counted further.
    for (float& timer : powerUpTimers) {
        if (timer > 0.0f) timer -= dt;
    }
}

void Player::SetClimbTrails(std::uint32_t enabled) {
    if (!creature) return;
    // Limited by the model's own emitter count, so a creature with fewer than two never has a
    // missing state written.
    const unsigned trails = std::min<unsigned>(creatureModel->emitterCount, 2u);
    for (unsigned i = 0; i < trails; ++i) creature->emitterStates[i].enabled = enabled;
}

void Player::BlendCreature(int animation) {
    // The sign test must come before the cast, which would turn -1 into animation 65535.
    if (creature && animation >= 0) creature->BlendTo(static_cast<std::uint16_t>(animation), BlendTime);
}

void Player::AdvanceCreature(float dt) {
    if (creature) creature->Advance(dt);
}

// Lives, power-up timers and upgrades are left alone, so the shield granted at the death carries
// over into the new life.
void Player::Respawn() {
    health = MaxHealth;
    energy = MaxEnergy;
    x = StartX;
    z = StartZ;
    velocityX = velocityZ = 0.0f;
    bank = 0.0f;
    dying = 0;
}

bool Player::UpdateDeath(float dt) {
    if (dying) {
        BlendCreature(animations.death);
        AdvanceCreature(dt);
        if (lives < 0) {
            // Clearing the flag makes the hand-over to the stage happen once; later frames take
            // the branch for negative lives below and only keep the death animation going.
            dying = 0;
            if (g_Stage) {
                g_Stage->stateTime = 0.0f;
                g_Stage->state = StageState::PlayerDead;
            }
            return true;
        }
        deathTime += dt;
        // deathTime was zeroed when the damage struck. The frame that respawns still ends here, so
        // flight resumes with the next one.
        if (deathTime > RespawnDelay) Respawn();
        return true;
    }
    if (lives < 0) {
        BlendCreature(animations.death);
        AdvanceCreature(dt);
        return true;
    }
    return false;
}

void Player::Regenerate(float dt, const InputState* input) {
    const bool firing = input && (input->mouseButtons[MouseLeft] & KeyHeld);
    // Energy recovers only while the fire button is up, health at all times and at a quarter of
    // the rate per level: level 4 gives 4 energy and 1 health a second.
    if (!firing) energy = std::min(energy + static_cast<float>(energyRegen) * dt, MaxEnergy);
    health = std::min(health + 0.25f * static_cast<float>(healthRegen) * dt, MaxHealth);
}

void Player::Fly(float dt, const InputState* input) {
    // Tests the press rather than the hold, so the wing sound is not requested on every frame of a
    // climb.
    if (g_Stage && (Pressed(input, DIK_UP) || Pressed(input, DIK_W))) g_Stage->PlaySound(StageSound::Wings, -1);

    const float speedStep = Acceleration * dt;
    // Up wins when both directions are held, as left does over right below.
    if (Held(input, DIK_UP) || Held(input, DIK_W)) {
        velocityZ = std::min(velocityZ + speedStep, MaxSpeed);
        BlendCreature(animations.up);
        SetClimbTrails(1);
    } else if (Held(input, DIK_DOWN) || Held(input, DIK_S)) {
        velocityZ = std::max(velocityZ - speedStep, -MaxSpeed);
        BlendCreature(animations.down);
    } else {
        velocityZ = TowardsZero(velocityZ, speedStep);
        BlendCreature(animations.idle);
    }

    if (Held(input, DIK_LEFT) || Held(input, DIK_A)) {
        bank = std::max(bank - BankRate * dt, -MaxBank);
        velocityX = std::max(velocityX - speedStep, -MaxSpeed);
    } else if (Held(input, DIK_RIGHT) || Held(input, DIK_D)) {
        bank = std::min(bank + BankRate * dt, MaxBank);
        velocityX = std::min(velocityX + speedStep, MaxSpeed);
    } else {
        velocityX = TowardsZero(velocityX, speedStep);
        bank = TowardsZero(bank, BankReturn * dt);
    }

    // Only the position stops at the field's edge. The velocity is kept, so leaving an edge hit at
    // full speed first takes 0.25 s of braking.
    x = std::clamp(x + velocityX * dt, -FieldHalfWidth, FieldHalfWidth);
    z = std::clamp(z + velocityZ * dt, -FieldHalfHeight, FieldHalfHeight);
}

// The tags come from the last drawing, so the outline trails the move Fly has just made by one
// frame. Before any drawing, all 15 points fall on the player's current position.
void Player::RebuildOutline() {
    hitShape->ResetBox();
    for (std::size_t i = 0; i < OutlineTags.size(); ++i) {
        const ModelTagFrame tag = CreatureTag(OutlineTags[i]);
        hitShape->SetPoint(static_cast<std::int32_t>(i), tag.origin.x, tag.origin.z);
    }
}

void Player::TestOutline() {
    if (!g_Stage) return;
    // Every hit is reported to the stage's collision rules by the object hit.
    for (std::int32_t list : {ObjectList::Enemies, ObjectList::EnemyShots, ObjectList::Pickups})
        g_Stage->TestPolygonList(list, hitShape.get(), this);
}

// The timers run first so that they also count during a death. The trails are cleared before
// UpdateDeath can return, or a player killed while climbing would keep them on. UpdateDeath
// advances the animation itself because its return skips the call at the end. The result is always
// true, since Stage::UpdateList deletes an object that returns false.
bool Player::Update(double dtSeconds, const InputState* input) {
    const float dt = static_cast<float>(dtSeconds);
    RunPowerUpTimers(dt);
    SetClimbTrails(0);  // switched on again below while climbing
    if (UpdateDeath(dt)) return true;
    Regenerate(dt, input);
    Fly(dt, input);
    RebuildOutline();
    TestOutline();
    AdvanceCreature(dt);
    return true;
}
