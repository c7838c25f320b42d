// What a collected pickup changes on the player beyond the messages every object answers
// (AddRockets, HealthRegenUp, EnergyRegenUp, ExtraLife): its score and the values of one flight.
// The player object implements it; a pickup finds it behind the stage's player.
#pragma once

#include <cstdint>

// The player's three power-up timers; a timer runs while above 0 and is -1 when off.
namespace PowerUpTimer {
constexpr std::int32_t Shield = 0;
constexpr std::int32_t UnlimitedEnergy = 1;
constexpr std::int32_t FreeRockets = 2;
constexpr std::int32_t Count = 3;
}  // namespace PowerUpTimer

class PickupReceiver {
public:
    static constexpr float FullHealth = 30.0f;
    static constexpr float FullEnergy = 30.0f;

    PickupReceiver() = default;
    PickupReceiver(const PickupReceiver&) = delete;
    PickupReceiver& operator=(const PickupReceiver&) = delete;
    virtual ~PickupReceiver() = default;

    // Points earned at the world point (x, y, z); from 10 points up a score popup shows them.
    virtual void AddScore(std::int32_t points, float x, float y, float z) = 0;
    virtual void SetHealth(float health) = 0;
    virtual void SetEnergy(float energy) = 0;
    // The gun level one higher (no upper bound).
    virtual void RaiseGunLevel() = 0;
    // Power-up timer `timer` (PowerUpTimer) set to `seconds`.
    virtual void SetPowerUpTimer(std::int32_t timer, float seconds) = 0;
};
