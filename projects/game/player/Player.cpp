// The player's construction and teardown, its messages and the queries the stage aims and fires
// with. The update is in PlayerUpdate.cpp, the drawing in PlayerDraw.cpp.
#include "projects/game/player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/base/FastMath.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ParticleSystem.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"

namespace {

// Registering, unregistering and muzzle flashes all pick their pool here, so the creature leaves
// the same pool it joined as long as creatureModel and its particleSystem stay unchanged in
// between.
ParticleSystem* PoolOf(const Model* model) {
    return model && model->particleSystem ? model->particleSystem : ParticleSystem::Instance();
}

}  // namespace

// Out-of-range progress is pulled in while it is copied: a healthRegen of 12 becomes 9, and -4
// rockets become 0. Lives are copied as they are, because a negative count is what the last line
// of the body looks for.
Player::Player(ProfileRecord record)
    : gunLevel(std::max(record.gunLevel, 1)),
      score(record.score),
      rockets(std::max(record.rockets, 0)),
      healthRegen(std::clamp(record.healthRegen, 1, MaxRegenLevel)),
      energyRegen(std::clamp(record.energyRegen, 1, MaxRegenLevel)),
      lives(record.lives),
      hitShape(std::make_unique<Polygon>(static_cast<std::int32_t>(OutlineTags.size()))) {
    creature = LoadPiece("pteranodon.avr2", &creatureModel);
    rider = LoadPiece("stand1.avr2", &riderModel);
    pod = LoadPiece("rocket1.avr2", &podModel);
    gun = LoadPiece("gun1.avr2", &gunModel);
    CheckCreature();
    if (creature) {
        // This assignment replaces the whole flag word, so it stands before the registration:
        // ReleasePieces looks for InstanceRegistered in the same word, and clearing that bit later
        // would skip the unregistering.
        creature->instanceFlags = InstanceEmit | InstanceDrawParticles;
        PoolOf(creatureModel)->RegisterInstance(creature.get());
    }
    // Runs last, on values already in range: a record with -1 lives, gun level 4 and 7 rockets
    // starts with 3 lives, level 3 and 3 rockets.
    if (lives < 0) ApplyDeathPenalty();
}

Player::~Player() { ReleasePieces(); }

void Player::ReleasePieces() {
    // The instances leave their pool and give their particles back while their models exist.
    if (creature && (creature->instanceFlags & InstanceRegistered))
        PoolOf(creatureModel)->UnregisterInstance(creature.get());
    hitShape.reset();
    gun.reset();
    rider.reset();
    creature.reset();
    pod.reset();
    // Each non-null pointer stands for one cache reference from LoadPiece. Nulling it after the
    // release keeps a second call from giving the same reference back twice.
    for (Model** model : {&creatureModel, &riderModel, &gunModel, &podModel}) {
        if (*model) ModelCache::Release(*model);
        *model = nullptr;
    }
}

void Player::ReportProblem(std::string text) {
    std::fprintf(stderr, "player: %s\n", text.c_str());
    assetProblems.push_back(std::move(text));
}

// Hands back two things that belong together: the cache reference through `model` and the instance
// bound to it. An instance therefore implies a non-null model, which lets other methods test only
// the instance before reading the model.
std::unique_ptr<ModelInstance> Player::LoadPiece(const char* file, Model** model) {
    *model = ModelCache::Acquire(file);
    if (!*model) {
        ReportProblem(std::string("model \"") + file + "\" is missing or damaged; the player flies without it");
        return nullptr;
    }
    auto instance = std::make_unique<ModelInstance>();
    (*model)->BindInstance(instance.get());
    const int idle = (*model)->FindAnimation("IDLE");
    if (idle >= 0) {
        instance->SetAnimation(static_cast<std::uint16_t>(idle));
    } else {
        ReportProblem(std::string("model \"") + file + "\" has no \"IDLE\" animation; it stays in its first pose");
    }
    return instance;
}

// Needs LoadPiece to have filled creatureModel. An animation that is not found keeps a negative
// index, which BlendCreature skips.
void Player::CheckCreature() {
    if (!creatureModel) return;
    const char* names[] = {"IDLE", "UP", "DOWN", "DEATH"};
    // Names and slots are paired by position, so a new animation needs an entry in both arrays and
    // a higher loop bound.
    int* slots[] = {&animations.idle, &animations.up, &animations.down, &animations.death};
    for (int i = 0; i < 4; ++i) {
        *slots[i] = creatureModel->FindAnimation(names[i]);
        // "IDLE" was reported by LoadPiece already.
        if (*slots[i] < 0 && i > 0)
            ReportProblem(std::string("model \"pteranodon.avr2\" has no \"") + names[i] +
                          "\" animation; the creature keeps its pose instead");
    }
    // CreatureTag accepts an index equal to tagCount, so 15 tags are enough for tag 15.
    if (creatureModel->tagCount < HighestTag)
        ReportProblem("model \"pteranodon.avr2\" has " + std::to_string(creatureModel->tagCount) + " tags of the " +
                      std::to_string(HighestTag) + " the player needs; the missing ones are taken at its position");
    if (creatureModel->emitterCount < 2)
        ReportProblem("model \"pteranodon.avr2\" has " + std::to_string(creatureModel->emitterCount) +
                      " emitters; the climbing trails need 2 and fly without the missing ones");
}

std::uint8_t Player::GetGroup() { return ObjectGroup::Player; }

std::int32_t Player::GetListIndex() { return ObjectList::PlayerSide; }

std::int32_t Player::OnMessage(std::int32_t message, std::int32_t param, void* data) {
    switch (message) {
    case GameMessage::Damage:
        // The shield swallows the whole hit, and a player at 0 health or below cannot lose another
        // life.
        if (health > 0.0f && !PowerUpRunning(PowerUpTimer::Shield)) {
            health -= static_cast<float>(param);
            // Health is fractional through regeneration, so death is set at below 1 rather than at
            // 0: 20.4 health less 20 damage leaves 0.4 and costs a life. Only the state is changed
            // here; UpdateDeath plays the death out over the following frames.
            if (health < 1.0f) {
                lives -= 1;
                dying = 1;
                deathTime = 0.0f;
                powerUpTimers[PowerUpTimer::UnlimitedEnergy] = -1.0f;
                powerUpTimers[PowerUpTimer::FreeRockets] = -1.0f;
                // The shield counts down during the death as well. With the respawn a little over
                // 0.5 s later, roughly 4.5 s of it remain for the new life. Losing the last life
                // grants none.
                if (lives >= 0) powerUpTimers[PowerUpTimer::Shield] = 5.0f;
            }
        }
        break;
    case GameMessage::MuzzleFlash: {
        float mx, my, mz;
        GetMuzzlePosition(&mx, &my, &mz);
        // The flash sits 20 units further along the Z axis of the gun's first tag frame; without a
        // gun or its frames it stays at the muzzle position.
        if (gun && gun->tagFrames) {
            const D3DXVECTOR3& axis = gun->tagFrames[0].axisZ;
            mx += 20.0f * axis.x;
            my += 20.0f * axis.y;
            mz += 20.0f * axis.z;
        }
        PoolOf(creatureModel)->Emit(mx, my, mz, 100.0f, 1, 1, 1, 1, 0, 0.5f, 1, 0, 4, 1, 5, 0.6f);
        break;
    }
    case GameMessage::RocketFired:
        if (!PowerUpRunning(PowerUpTimer::FreeRockets)) rockets -= 1;
        break;
    case GameMessage::GetPosition2D:
        // `data` must point to at least two floats, which receive x and then z; null leaves the
        // request unanswered.
        if (data) {
            static_cast<float*>(data)[0] = x;
            static_cast<float*>(data)[1] = z;
        }
        break;
    case GameMessage::AddRockets:
        rockets += param;
        break;
    case GameMessage::HealthRegenUp:
        // At the top level the pickup is not wasted: it refills health instead. The energy upgrade
        // and the extra life below follow the same pattern, the latter refilling both.
        if (healthRegen < MaxRegenLevel) {
            healthRegen += 1;
        } else {
            health = MaxHealth;
        }
        break;
    case GameMessage::EnergyRegenUp:
        if (energyRegen < MaxRegenLevel) {
            energyRegen += 1;
        } else {
            energy = MaxEnergy;
        }
        break;
    case GameMessage::ExtraLife:
        if (lives < MaxLives) {
            lives += 1;
        } else {
            health = MaxHealth;
            energy = MaxEnergy;
        }
        break;
    default:
        break;
    }
    return 0;
}

float Player::GetGunInterval() { return energy > 1.0f ? 0.05f : 0.4f; }

void Player::DrainEnergy(float amount) {
    if (PowerUpRunning(PowerUpTimer::UnlimitedEnergy)) return;
    energy = std::max(energy - amount, 0.0f);
}

float Player::Health() { return health; }
float Player::Energy() { return energy; }
std::int32_t Player::GunLevel() { return gunLevel; }
std::int32_t Player::Rockets() { return rockets; }
std::int32_t Player::HealthRegen() { return healthRegen; }
std::int32_t Player::EnergyRegen() { return energyRegen; }
bool Player::IsDying() { return dying != 0; }

void Player::GetVelocity(float* vx, float* vz) {
    *vx = velocityX;
    *vz = velocityZ;
}

void Player::SetAimAngle(float angle) { aimAngle = angle; }

// Not limited to the field here; the next Fly clamps it, while a respawn replaces it with the
// start position.
void Player::SetPosition(float px, float pz) {
    x = px;
    z = pz;
}

void Player::SetStagePoints(std::int32_t points) { stagePoints = points; }
// Stored without a cap; Regenerate brings a value above MaxHealth down on the next update of a
// living player.
void Player::SetHealth(float value) { health = value; }
void Player::SetEnergy(float value) { energy = value; }

void Player::RaiseGunLevel() {
    // Stops before signed overflow, which is undefined. GetSpreadAngle treats levels above 5 as 5.
    if (gunLevel < std::numeric_limits<std::int32_t>::max()) gunLevel += 1;
}

void Player::SetPowerUpTimer(std::int32_t timer, float seconds) {
    if (timer >= 0 && timer < PowerUpTimer::Count) powerUpTimers[timer] = seconds;
}

// Writes back the six values the constructor reads and leaves the record's name, settings and best
// results alone. Negative lives are stored too, so the next player built from the record takes the
// penalty.
void Player::StoreProgress(ProfileRecord& record) const {
    record.score = score;
    record.gunLevel = gunLevel;
    record.rockets = rockets;
    record.healthRegen = healthRegen;
    record.energyRegen = energyRegen;
    record.lives = lives;
}

void Player::ApplyDeathPenalty() {
    healthRegen = std::max(healthRegen - 1, 1);
    energyRegen = std::max(energyRegen - 1, 1);
    gunLevel = std::max(gunLevel - 1, 1);
    // Integer division rounds down: 7 rockets become 3, and a single one is lost.
    rockets /= 2;
    lives = 3;
    dying = 0;
    health = MaxHealth;
    energy = MaxEnergy;
}

ModelTagFrame Player::CreatureTag(std::int32_t index) const {
    // Before the first drawing the instance exists but its tag frames have not been placed, so
    // creatureDrawn is tested as well as the pointer.
    if (creature && creatureDrawn && index >= 0 && index <= creatureModel->tagCount) return creature->tagFrames[index];
    ModelTagFrame frame;
    frame.origin = D3DXVECTOR3(x, 0.0f, z);
    frame.axisX = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    frame.axisY = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    frame.axisZ = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    return frame;
}

// With the fallback frame the result is (x, 10, z - 10), so aiming has a usable point before
// anything is drawn.
void Player::GetMuzzlePosition(float* outX, float* outY, float* outZ) {
    const ModelTagFrame seat = CreatureTag(SeatTag);
    *outX = seat.origin.x + 10.0f * seat.axisY.x - 10.0f * seat.axisZ.x;
    *outY = seat.origin.y + 10.0f * seat.axisY.y - 10.0f * seat.axisZ.y;
    *outZ = seat.origin.z + 10.0f * seat.axisY.z - 10.0f * seat.axisZ.z;
}

void Player::GetRocketPodPosition(float* outX, float* outZ, std::int32_t podIndex) {
    const ModelTagFrame tag = CreatureTag(podIndex == 0 ? LeftPodTag : RightPodTag);
    *outX = tag.origin.x;
    *outZ = tag.origin.z;
}

float Player::GetSpreadAngle(std::int32_t barrel) {
    static constexpr float rows[5][5] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},       {0.02f, -0.02f, 0.0f, 0.0f, 0.0f},    {0.03f, 0.0f, -0.03f, 0.0f, 0.0f},
        {0.05f, 0.02f, -0.02f, -0.05f, 0.0f}, {0.07f, 0.03f, 0.0f, -0.03f, -0.07f},
    };
    // The row is chosen by barrel count and its unused places are 0. Level 4 fires at 0.05, 0.02,
    // -0.02 and -0.05 around the aim; level 9 uses the fifth row.
    const std::int32_t barrels = std::clamp(gunLevel, 1, 5);
    if (barrel < 0 || barrel >= barrels) return 0.0f;
    return rows[barrels - 1][barrel];
}

bool Player::PowerUpRunning(std::int32_t timer) const {
    return timer >= 0 && timer < PowerUpTimer::Count && powerUpTimers[timer] > 0.0f;
}

bool Player::IsPowerUpVisible(std::int32_t timer, bool playSound) {
    if (!PowerUpRunning(timer)) return false;
    const float left = powerUpTimers[timer];
    if (left > 3.0f) return true;
    // The sine repeats about every 0.25 s, giving some four blinks a second: at 0.1 s left
    // sin(2.5) is positive and the icon shows, at 0.2 s sin(5) is negative and it hides. The sound
    // is requested on each call that lands in a shown half, not once per blink.
    if (std::sin(25.0f * left) <= 0.0f) return false;
    if (playSound && g_Stage) g_Stage->PlaySound(StageSound::Poing, -1);
    return true;
}

// Both totals change before the popup test, so small or negative amounts still count and merely
// show no text.
void Player::AddScore(std::int32_t points, float atX, float atY, float atZ) {
    score += points;
    stagePoints += points;
    if (points < 10) return;
    const float dx = 5.0f * RandomSigned();
    const float dz = 5.0f * RandomSigned();
    // The longest 32-bit value takes 11 characters with its sign, plus the terminator, so 16 bytes
    // suffice.
    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    new ScorePopup(atX + dx, atY, atZ + dz, text);  // the popup list owns it
}
