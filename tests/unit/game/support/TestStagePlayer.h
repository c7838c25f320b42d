// A stand-in for the player as the stage's rules see it: plain values the tests set, the answers
// the player gives (gun interval, energy drain, power-up blinking, the Damage, RocketFired and
// AddRockets messages), and a record of what it was told. Its spread angle is 0.1 per barrel,
// so that a bullet's direction names the barrel it left.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StagePlayer.h"

// The stage links it as a GameObject and owns it from then on; the StagePlayer methods read and
// write the same public fields the tests set.
class TestStagePlayer : public GameObject, public StagePlayer {
public:
    float x = 0.0f, z = -300.0f;
    float velocityX = 0.0f, velocityZ = 0.0f;
    float aimAngle = 0.0f;
    std::int32_t gunLevel = 1;
    std::int32_t score = 0;
    std::int32_t rockets = 0;
    float health = 30.0f;
    std::int32_t healthRegen = 1;
    float energy = 30.0f;
    std::int32_t energyRegen = 1;
    std::int32_t lives = 3;
    bool dying = false;
    // A negative value means not running. Each timer needs its own -1 here, because an entry left
    // out would start at 0, which the shield and free rocket checks below treat as running.
    // Nothing in this class counts them down.
    float powerUpTimers[PowerUpTimer::Count] = {-1.0f, -1.0f, -1.0f};
    std::int32_t stagePoints = 0;
    // The muzzle sits this far above the player's position (x, 12.5, z + muzzleAhead).
    float muzzleAhead = 0.0f;
    float podOffset = 20.0f;  // pods at x ∓ podOffset

    struct Score {
        std::int32_t points;
        float x, y, z;
    };
    std::vector<Score> scores;
    // Holds each damage received, including what a shield absorbs.
    std::vector<std::int32_t> damages;
    int rocketsFired = 0;
    int muzzleFlashes = 0;
    // Sum of the amounts asked for, even when no energy was taken.
    float drained = 0.0f;

    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Player; }
    std::int32_t GetListIndex() override { return ObjectList::PlayerSide; }
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override {
        switch (message) {
        case GameMessage::Damage:
            damages.push_back(param);
            // Health is not held at zero: 1 health and 5 damage leave -4, and later hits then
            // change nothing.
            if (health > 0.0f && powerUpTimers[PowerUpTimer::Shield] < 0.0f) health -= static_cast<float>(param);
            break;
        case GameMessage::RocketFired:
            ++rocketsFired;
            // There is no lower bound, so a shot fired with 0 rockets leaves -1.
            if (powerUpTimers[PowerUpTimer::FreeRockets] < 0.0f) --rockets;
            break;
        case GameMessage::MuzzleFlash:
            ++muzzleFlashes;
            break;
        case GameMessage::AddRockets:
            rockets += param;
            break;
        case GameMessage::GetPosition2D:
            // The data must have room for two floats, x then z.
            if (data) {
                static_cast<float*>(data)[0] = x;
                static_cast<float*>(data)[1] = z;
            }
            break;
        default:
            break;
        }
        return 0;
    }

    void AddScore(std::int32_t points, float px, float py, float pz) override {
        score += points;
        // Both totals rise together here, but SetStagePoints changes only this one.
        stagePoints += points;
        scores.push_back({points, px, py, pz});
    }
    void SetHealth(float value) override { health = value; }
    void SetEnergy(float value) override { energy = value; }
    void RaiseGunLevel() override { ++gunLevel; }
    // The index is not checked and must be below PowerUpTimer::Count.
    void SetPowerUpTimer(std::int32_t timer, float seconds) override { powerUpTimers[timer] = seconds; }

    float Health() override { return health; }
    float Energy() override { return energy; }
    std::int32_t GunLevel() override { return gunLevel; }
    std::int32_t Rockets() override { return rockets; }
    std::int32_t HealthRegen() override { return healthRegen; }
    std::int32_t EnergyRegen() override { return energyRegen; }
    bool IsDying() override { return dying; }
    void GetVelocity(float* vx, float* vz) override {
        *vx = velocityX;
        *vz = velocityZ;
    }
    void SetAimAngle(float angle) override { aimAngle = angle; }
    void SetPosition(float px, float pz) override {
        x = px;
        z = pz;
    }
    void SetStagePoints(std::int32_t points) override { stagePoints = points; }
    void GetMuzzlePosition(float* mx, float* my, float* mz) override {
        *mx = x;
        *my = Stage::AimPlaneHeight;
        *mz = z + muzzleAhead;
    }
    void GetRocketPodPosition(float* px, float* pz, std::int32_t pod) override {
        *px = pod == 0 ? x - podOffset : x + podOffset;
        *pz = z;
    }
    float GetSpreadAngle(std::int32_t barrel) override { return 0.1f * static_cast<float>(barrel); }
    // Exactly 1 energy already gives the slow interval.
    float GetGunInterval() override { return energy > 1.0f ? 0.05f : 0.4f; }
    void DrainEnergy(float amount) override {
        // Counted before the power-up check, so tests can see the request even while energy is
        // unlimited.
        drained += amount;
        if (powerUpTimers[PowerUpTimer::UnlimitedEnergy] > 0.0f) return;
        // Stops at zero: draining 8 from 5 leaves 0.
        energy = energy - amount > 0.0f ? energy - amount : 0.0f;
    }
    // Steady above 3 seconds, hidden below 0, and blinking in between with a period of about a
    // quarter second. At 0.1 the sine of 2.5 is positive, so it shows; at 0.2 the sine of 5 is
    // negative, so it is hidden. The sound is requested on each call that finds it shown while
    // blinking, never in the steady phase.
    bool IsPowerUpVisible(std::int32_t timer, bool playSound) override {
        const float t = powerUpTimers[timer];
        if (t > 3.0f) return true;
        if (t < 0.0f) return false;
        const bool shown = std::sin(25.0f * t) > 0.0f;
        if (shown && playSound && g_Stage) g_Stage->PlaySound(StageSound::Poing, -1);
        return shown;
    }
};
