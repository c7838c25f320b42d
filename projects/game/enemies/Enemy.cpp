/*
 * Runs an enemy as a shell around four optional parts, each tested for null before use. Every
 * frame Update advances the weapon timers and fires due volleys, lets a player-side object strike,
 * then updates mover, visual, controller and collider; Draw passes the mover's position and the
 * controller's rotation to the visual. Hits and queries from other objects arrive through
 * OnMessage. The active flag starts at 0 and gates firing, striking and collision tests until a
 * SetActive message sets it. Reaching 0 hit points does not end the object here: it lasts until
 * one of the parts returns false from its update.
 */
#include "projects/game/enemies/Enemy.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "engine/model/ModelInstance.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/enemies/Visual.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/Bullet.h"

// A negative weaponCount is treated as 0, because converted to the vector's unsigned size it would
// become huge. The score is fixed from the starting hit points, so later damage does not lower it:
// hp 50 gives 100.
Enemy::Enemy(Mover* mover, Visual* visual, Controller* controller, Collider* collider, std::int32_t hp,
             std::int32_t listIndex, std::int32_t weaponCount)
    : mover(mover),
      visual(visual),
      controller(controller),
      collider(collider),
      weapons(weaponCount > 0 ? weaponCount : 0),
      maxHp(hp),
      hp(hp),
      scoreValue(2 * hp),
      listIndex(listIndex) {}

// The resets are explicit because members would otherwise be destroyed in reverse order of
// declaration, the collider first.
Enemy::~Enemy() {
    mover.reset();
    visual.reset();
    controller.reset();
    collider.reset();
}

void Enemy::SetWeapon(std::int32_t index, std::uint8_t mount, std::uint8_t bulletKind, float interval, float speed,
                      std::uint8_t aimMode, float startAngle, float angleStep, std::int32_t shots, std::int32_t damage,
                      float initialTimer) {
    if (index < 0 || index >= static_cast<std::int32_t>(weapons.size())) return;
    EnemyWeapon& weapon = weapons[index];
    weapon.mount = mount;
    weapon.bulletKind = bulletKind;
    weapon.interval = interval;
    weapon.speed = speed;
    weapon.aimMode = aimMode;
    weapon.startAngle = startAngle;
    weapon.angleStep = angleStep;
    weapon.shots = shots;
    weapon.damage = damage;
    // With an interval of 2 and an initialTimer of -1 the first volley comes after just over 3
    // seconds of active time, later ones after just over 2.
    weapon.timer = initialTimer;
}

namespace {

// Unit vector from the muzzle towards the player. Without a player, or from the player's own
// position, the mount's axis (normalised) stands in, and failing that straight down the screen.
void DirectionToPlayer(const ModelTagFrame& frame, float& dx, float& dz) {
    // Starting from the muzzle's own position makes a missing or unanswering player give a zero
    // difference, which leads into the fallbacks below.
    float player[2] = {frame.origin.x, frame.origin.z};
    if (g_Stage && g_Stage->player) g_Stage->player->OnMessage(GameMessage::GetPosition2D, 0, player);
    float x = player[0] - frame.origin.x;
    float z = player[1] - frame.origin.z;
    float length = std::sqrt(x * x + z * z);
    if (!(length > 0.0f)) {
        x = frame.axisZ.x;
        z = frame.axisZ.z;
        length = std::sqrt(x * x + z * z);
    }
    if (!(length > 0.0f)) {
        dx = 0.0f;
        dz = -1.0f;
        return;
    }
    dx = x / length;
    dz = z / length;
}

}  // namespace

// Spreads the volley as a fan in radians: startAngle -0.2, angleStep 0.2 and 3 shots give -0.2, 0
// and 0.2. A positive angle turns a straight-down shot (0, -1) towards +x. The result counts the
// bullets handed to the stage.
std::int32_t Enemy::FireVolley(EnemyWeapon& weapon) {
    const ModelTagFrame* frame = visual ? visual->GetTag(weapon.mount) : nullptr;
    // FireWeapons has already reset the timer, so a volley without a tag frame is lost, not
    // postponed.
    if (!frame) return 0;
    float dx = frame->axisZ.x;
    float dz = frame->axisZ.z;
    float angle = weapon.startAngle;
    if (weapon.aimMode == AimMode::AtPlayer) {
        DirectionToPlayer(*frame, dx, dz);
    } else if (weapon.aimMode == AimMode::RandomStart) {
        // The random angle replaces startAngle, while angleStep still spaces the bullets that
        // follow.
        angle = RandomSigned() * 100.0f;
    }
    std::int32_t fired = 0;
    for (std::int32_t i = 0; i < weapon.shots; ++i) {
        float bx = dx;
        float bz = dz;
        if (std::fabs(angle) > 0.001f) {
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            bx = dx * c - dz * s;
            bz = dx * s + dz * c;
        }
        if (g_Stage) {
            g_Stage->AddObject(
                new Bullet(weapon.bulletKind, frame->origin.x, frame->origin.z, bx, bz, weapon.speed, weapon.damage));
            ++fired;
        }
        angle += weapon.angleStep;
    }
    return fired;
}

// Advances every weapon even after one has fired, so the loop must not stop early. A record never
// filled by SetWeapon has 0 shots and so never counts as fired.
bool Enemy::FireWeapons(double dt) {
    bool fired = false;
    for (EnemyWeapon& weapon : weapons) {
        weapon.timer += static_cast<float>(dt);
        if (!(weapon.timer > weapon.interval)) continue;
        // Resetting to 0 drops the overshoot: with an interval of 1 and frames of 0.4 a volley
        // leaves every 1.2 seconds, and a long frame still yields one volley per weapon.
        weapon.timer = 0.0f;
        if (FireVolley(weapon) > 0) fired = true;
    }
    return fired;
}

// A hit ends the rocket through its hit points, and Stop makes a HomingMover freeze, so it stays
// at the place of impact.
void Enemy::StrikeAsRocket() {
    if (!g_Stage || !mover) return;
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    mover->GetPosition(&position);
    if (g_Stage->TestPointList(ObjectList::Enemies, position.x, position.z, 1, this)) {
        hp = 0;
        mover->OnMessage(GameMessage::Stop, 0, nullptr);
    }
}

// Null parts and an empty weapon list need no check, since prefetching an invalid address does not
// fault.
void Enemy::PrefetchParts() const {
    // Each part is a separate allocation read through a virtual call; asking for all of them at
    // once lets their fetches overlap instead of following one another.
    __builtin_prefetch(mover.get());
    __builtin_prefetch(visual.get());
    __builtin_prefetch(controller.get());
    __builtin_prefetch(collider.get());
    __builtin_prefetch(weapons.data());
}

bool Enemy::Update(double dt, const InputState* input) {
    PrefetchParts();
    // Timers stand still while the enemy is inactive or its weapons are disabled. FireWeapons
    // comes before the stage test so that timers run without a stage, and several volleys in one
    // frame share one sound.
    if (weaponsEnabled && active && FireWeapons(dt) && g_Stage) g_Stage->PlaySound(StageSound::EnemyShoot, -1);
    // Runs before the mover, so the strike is tested at the position reached last frame and a
    // frozen rocket moves no further.
    if (listIndex == ObjectList::PlayerSide && active) StrikeAsRocket();
    // The first part to return false skips the parts after it in this frame.
    if (mover && !mover->Update(dt, this)) return false;
    if (visual && !visual->Update(dt, input, this)) return false;
    if (controller && !controller->Update(dt, this)) return false;
    if (collider && !collider->Update(dt, this)) return false;
    return true;
}

bool Enemy::Draw() {
    PrefetchParts();
    // The identity rotation and the origin stand in when there is no controller or mover.
    D3DXQUATERNION rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (controller) controller->GetRotation(&rotation);
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    if (mover) mover->GetPosition(&position);
    if (visual) {
        visual->Draw(position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w, this);
    }
    return true;
}

std::uint8_t Enemy::GetGroup() { return ObjectGroup::Enemy; }

std::int32_t Enemy::GetListIndex() { return listIndex; }

bool Enemy::TestPoint(float x, float z, std::int32_t flag, GameObject* other) {
    return active && collider && collider->TestPoint(x, z, flag, other, this);
}

bool Enemy::TestPolygon(Polygon* shape, GameObject* other) {
    return active && collider && collider->TestPolygon(shape, other, this);
}

std::int32_t Enemy::OnMessage(std::int32_t message, std::int32_t param, void* data) {
    switch (message) {
    case GameMessage::Damage: {
        // Only the blow that takes hp below 1 returns 1: with hp 3, a damage of 5 leaves -2 and
        // returns 1, and any further damage returns 0. Hit points set to 0 by the field rule or a
        // rocket strike likewise make later damage return 0.
        if (hp <= 0) return 0;
        if (visual) visual->OnMessage(GameMessage::Damage, param, nullptr);
        const float randomX = RandomSigned();
        const float randomZ = RandomSigned();
        float push[2] = {randomX * 1.5f, randomZ * 1.5f};
        if (mover) mover->OnMessage(GameMessage::Push, 0, push);
        // The controller receives the same random offset as the mover.
        if (controller) controller->AddOffset(push[0], push[1]);
        hp -= param;
        return hp < 1 ? 1 : 0;
    }
    case GameMessage::GetScoreValue:
        return scoreValue;
    case GameMessage::SetActive:
        active = param != 0 ? 1 : 0;
        return 0;
    case GameMessage::GetHp:
        return hp;
    case GameMessage::GetMaxHp:
        return maxHp;
    case GameMessage::GetPosition2D:
    case GameMessage::GetPosition3D: {
        // Without a mover the buffer stays untouched and the result is 0 as on success, so callers
        // preset it, as DirectionToPlayer does. It needs room for two floats (x, z) in the 2D case
        // and three (x, y, z) in the 3D case.
        if (!data || !mover) return 0;
        D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
        mover->GetPosition(&position);
        float* out = static_cast<float*>(data);
        out[0] = position.x;
        if (message == GameMessage::GetPosition2D) {
            out[1] = position.z;
        } else {
            out[1] = position.y;
            out[2] = position.z;
        }
        return 0;
    }
    case GameMessage::Collect:
        if (visual) visual->OnMessage(GameMessage::Collect, param, data);
        return 0;
    default:
        return 0;
    }
}
