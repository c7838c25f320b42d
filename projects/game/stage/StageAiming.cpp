// Aiming, target lock and firing within a frame of play: the cursor follows the mouse, is
// unprojected onto the plane the bullets fly in, turns the gun, locks the enemy under it for the
// rockets, and the two mouse buttons fire homing rockets and the gun.
#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/HomingMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StagePlayer.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/visuals/ModelVisual.h"

namespace {

constexpr float LockGrace = 0.5f;  // seconds a held target may be lost and still count as held
constexpr float LockFade = 3.0f;   // lock marker opacity per second
constexpr std::int32_t MaxBarrels = 5;
constexpr float MinBulletSpeed = 800.0f;
constexpr float AimSpeed = 1000.0f;
// The energy drain's divisor 20.7 - 0.9 × level stays positive up to this level.
constexpr std::int32_t DrainLevelLimit = 22;

// The gun level as the gun uses it: at least 1, whatever the profile brought.
std::int32_t SafeGunLevel(StagePlayer* pilot) { return std::max(pilot->GunLevel(), 1); }

std::int32_t BarrelCount(std::int32_t gunLevel) { return std::clamp(gunLevel, 1, MaxBarrels); }

}  // namespace

std::int32_t GunBarrel(std::int32_t index, std::int32_t m) {
    m = std::clamp(m, 1, MaxBarrels);
    const std::int32_t barrel = index < m ? index : 2 * m - index - 2;
    // A sweep step left from a higher gun level still names a barrel of this one.
    return std::clamp(barrel, 0, m - 1);
}

std::uint8_t GunBulletKind(std::int32_t gunLevel, std::int32_t barrel) {
    // Barrels (bit b for barrel b) that fire the stronger kind at the four levels between a base
    // level and the next: one, two, three, four of the five.
    constexpr std::uint32_t Patterns[4] = {0b00100, 0b01010, 0b10101, 0b11011};
    const bool inPattern = barrel >= 0 && barrel < MaxBarrels;
    if (gunLevel <= 5) return 1;
    if (gunLevel < 10) return inPattern && ((Patterns[gunLevel - 6] >> barrel) & 1) ? 2 : 1;
    if (gunLevel == 10) return 2;
    if (gunLevel < 15) return inPattern && ((Patterns[gunLevel - 11] >> barrel) & 1) ? 3 : 2;
    return 3;
}

void Stage::MoveCursor(const InputState* input) {
    if (!input) return;
    const float s = 0.3f * static_cast<float>(std::clamp(mouseSensitivity, 0, 10)) + 0.5f;
    cursorX = std::clamp(cursorX + s * static_cast<float>(input->mouseDX), 0.0f,
                         static_cast<float>(std::max(GetScreenWidth(), 0)));
    cursorY = std::clamp(cursorY + s * static_cast<float>(input->mouseDY), 0.0f,
                         static_cast<float>(std::max(GetScreenHeight(), 0)));
}

float Stage::LockFraction() const {
    if (lockedMaxHp <= 0) return 0.0f;
    return std::clamp(static_cast<float>(lockedHp) / static_cast<float>(lockedMaxHp), 0.0f, 1.0f);
}

void Stage::UpdateAim(double dt) {
    const float step = static_cast<float>(dt);
    // The cursor's point in the view volume, then along the eye ray down to the bullets' plane.
    if (viewport.Width > 0 && viewport.Height > 0) {
        D3DXMATRIX view;
        camera.GetViewMatrix(&view);
        const D3DXVECTOR3 screen(cursorX, cursorY, 2.0f / 3.0f);
        D3DXVECTOR3 q;
        if (D3DXVec3Unproject(&q, &screen, &viewport, &projection, &view, nullptr)) {
            const D3DXVECTOR3 eye(0.0f, EyeHeight, 0.0f);
            const D3DXVECTOR3 d = (q - eye) * 0.001f;
            if (d.y < 0.0f) {
                const float t = (AimPlaneHeight - EyeHeight) / d.y;
                const D3DXVECTOR3 p = eye + d * t;
                if (std::isfinite(p.x) && std::isfinite(p.z)) aimPoint = D3DXVECTOR3(p.x, AimPlaneHeight, p.z);
            }
        }
    }

    if (StagePlayer* pilot = GetStagePlayer()) {
        float mx = 0.0f, my = 0.0f, mz = 0.0f;
        pilot->GetMuzzlePosition(&mx, &my, &mz);
        aimDirX = aimPoint.x - mx;
        aimDirZ = aimPoint.z - mz;
        pilot->SetAimAngle(std::atan2(aimDirX, aimDirZ));
    }

    GameObject* previous = lockedTarget;
    lockedTarget = nullptr;
    for (GameObject* object = lists[ObjectList::Enemies]; object; object = object->next) {
        if (object->TestPoint(aimPoint.x, aimPoint.z, 0, nullptr)) {
            lockedTarget = object;
            break;
        }
    }
    if (lockedTarget) {
        lockedHp = lockedTarget->OnMessage(GameMessage::GetHp, 0, nullptr);
        lockedMaxHp = lockedTarget->OnMessage(GameMessage::GetMaxHp, 0, nullptr);
        lockAlpha = std::min(1.0f, lockAlpha + LockFade * step);
        StagePlayer* pilot = GetStagePlayer();
        if (pilot && pilot->Rockets() > 0) {
            const bool held =
                lockedTarget == previous || (lockedTarget == lastLockedTarget && lockGraceTime < LockGrace);
            lockHoldTime = held ? lockHoldTime + step : 0.0f;
            lockGraceTime = 0.0f;
            lastLockedTarget = lockedTarget;
        }
        return;
    }
    if (lastLockedTarget) {
        lockGraceTime += step;
        if (lockGraceTime > LockGrace) {
            lastLockedTarget = nullptr;
            lockGraceTime = 0.0f;
            lockHoldTime = 0.0f;
        }
    }
    lockAlpha = std::max(0.0f, lockAlpha - LockFade * step);
}

void Stage::FireWeapons(double dt, const InputState* input) {
    StagePlayer* pilot = GetStagePlayer();
    if (!pilot || pilot->IsDying() || state == StageState::PlayerDead) return;
    const float step = static_cast<float>(dt);
    // A cooldown that lands on 0 exactly keeps running: it fires once it is below 0.
    if (gunCooldown >= 0.0f) gunCooldown -= step;
    if (shotSoundCooldown >= 0.0f) shotSoundCooldown -= step;
    if (!input) return;

    const bool rocketsReady = pilot->Rockets() > 0 || pilot->IsPowerUpVisible(PowerUpTimer::FreeRockets, false);
    if (rocketsReady && (input->mouseButtons[MouseRight] & KeyPressed)) FireRocket();

    if (!(input->mouseButtons[MouseLeft] & KeyHeld)) return;
    if (gunCooldown < 0.0f) FireBullet();
    if (shotSoundCooldown < 0.0f) {
        PlaySound(StageSound::PlayerShoot, -1);
        const std::int32_t m = BarrelCount(SafeGunLevel(pilot));
        shotSoundCooldown = std::min(pilot->GetGunInterval(), 0.4f / static_cast<float>(m));
    }
}

void Stage::FireRocket() {
    StagePlayer* pilot = GetStagePlayer();
    player->OnMessage(GameMessage::RocketFired, 0, nullptr);
    // A lock counts once it has been held over two frames at least.
    GameObject* target = lockedTarget && lockHoldTime > 0.0f ? lockedTarget : nullptr;
    const std::int32_t pod = rocketSide ? 0 : 1;
    float px = 0.0f, pz = 0.0f;
    pilot->GetRocketPodPosition(&px, &pz, pod);
    auto* rocket = new Enemy(new HomingMover(px, pz, target, aimPoint.x, aimPoint.z),
                             new ModelVisual("missile.avr2", nullptr, "IDLE", 1.0f, 0.0f),
                             new HeadingController(px, pz - 1.0f, 8.0f, 0.0f), new CircleCollider(1.0f), 1,
                             ObjectList::PlayerSide, 0);
    AddObject(rocket);
    ++missilesFired;
    rocketSide = pod == 0 ? 0 : 1;
    PlaySound(StageSound::Rocket, -1);
}

void Stage::FireBullet() {
    StagePlayer* pilot = GetStagePlayer();
    const std::int32_t level = SafeGunLevel(pilot);
    const std::int32_t m = BarrelCount(level);

    const float length = std::sqrt(aimDirX * aimDirX + aimDirZ * aimDirZ);
    const float vx = length > 0.0f ? AimSpeed * aimDirX / length : 0.0f;
    const float vz = length > 0.0f ? AimSpeed * aimDirZ / length : AimSpeed;
    float flyX = 0.0f, flyZ = 0.0f;
    pilot->GetVelocity(&flyX, &flyZ);
    const float moving = std::sqrt((vx + flyX) * (vx + flyX) + (vz + flyZ) * (vz + flyZ));
    const float speed = moving > MinBulletSpeed ? moving : MinBulletSpeed;

    const std::int32_t barrel = GunBarrel(barrelIndex, m);
    const float angle = std::atan2(aimDirX, aimDirZ) + pilot->GetSpreadAngle(barrel);
    const std::uint8_t kind = GunBulletKind(level, barrel);
    float mx = 0.0f, my = 0.0f, mz = 0.0f;
    pilot->GetMuzzlePosition(&mx, &my, &mz);
    const float sinA = std::sin(angle);
    const float cosA = std::cos(angle);
    AddObject(new Bullet(kind, mx + 45.0f * sinA, mz + 45.0f * cosA, sinA, cosA, speed, kind));

    const float divisor = 20.7f - 0.9f * static_cast<float>(std::min(level, DrainLevelLimit));
    pilot->DrainEnergy(30.0f / (divisor * static_cast<float>(m) * 20.0f));
    gunCooldown = pilot->GetGunInterval() / static_cast<float>(m);
    ++gunShots;
    player->OnMessage(GameMessage::MuzzleFlash, 0, nullptr);
    ++barrelIndex;
    if (barrelIndex > 2 * m - 3) barrelIndex = 0;
}
