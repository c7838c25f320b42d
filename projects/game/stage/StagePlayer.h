// What the stage reads and sets on the player for aiming, firing, the collision rules, the drops
// and a stage start, beyond the messages every object answers (Damage, GetPosition2D,
// RocketFired, MuzzleFlash, AddRockets) and what a pickup changes (PickupReceiver). The player
// object implements it; the stage finds it behind Stage::player.
#pragma once

#include <cstdint>

#include "projects/game/visuals/PickupReceiver.h"

class StagePlayer : public PickupReceiver {
public:
    static constexpr float StartX = 0.0f;
    static constexpr float StartZ = -300.0f;
    static constexpr float ShieldAtStart = 5.0f;

    virtual float Health() = 0;
    virtual float Energy() = 0;
    virtual std::int32_t GunLevel() = 0;
    virtual std::int32_t Rockets() = 0;
    virtual std::int32_t HealthRegen() = 0;
    virtual std::int32_t EnergyRegen() = 0;
    // From a death until the respawn.
    virtual bool IsDying() = 0;
    virtual void GetVelocity(float* vx, float* vz) = 0;
    // The gun's yaw, written by the stage's aiming each frame.
    virtual void SetAimAngle(float angle) = 0;
    virtual void SetPosition(float x, float z) = 0;
    virtual void SetStagePoints(std::int32_t points) = 0;

    // The gun's muzzle in world space, as the last drawing placed it.
    virtual void GetMuzzlePosition(float* x, float* y, float* z) = 0;
    // Pod 0 or (any other value) pod 1, on the play plane.
    virtual void GetRocketPodPosition(float* x, float* z, std::int32_t pod) = 0;
    // Radians added to the aim angle for a barrel at the player's gun level.
    virtual float GetSpreadAngle(std::int32_t barrel) = 0;
    // Seconds between bullets of one barrel sweep step, by the energy left.
    virtual float GetGunInterval() = 0;
    virtual void DrainEnergy(float amount) = 0;
    // Whether power-up `timer` shows this frame (it blinks in its last seconds); with playSound a
    // shown blink plays its warning.
    virtual bool IsPowerUpVisible(std::int32_t timer, bool playSound) = 0;
};
