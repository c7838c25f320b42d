// The visual of a bonus pickup: a pulsing, wobbling icon from the pickup atlas with a glow under
// it, and for five kinds three tumbling rings around it. Collection (GameMessage::Collect, passed
// on by the enemy) is applied by the next update, which gives the kind's effect to the player or
// the stage, throws a particle burst and ends the pickup. A pickup that leaves the play field
// ends there too, with no effect.
#pragma once

#include <array>
#include <cstdint>

#include "projects/game/enemies/Visual.h"

namespace BonusKind {
constexpr std::uint8_t Score = 0;             // the value in points
constexpr std::uint8_t Rockets = 1;           // the value in rockets
constexpr std::uint8_t Health = 2;            // full health
constexpr std::uint8_t Energy = 3;            // full energy
constexpr std::uint8_t HealthRegen = 4;       // one health-regeneration level up
constexpr std::uint8_t EnergyRegen = 5;       // one energy-regeneration level up
constexpr std::uint8_t Shockwave = 6;         // the stage's shockwave
constexpr std::uint8_t ExtraLife = 7;         // one life
constexpr std::uint8_t GunUpgrade = 8;        // one gun level up
constexpr std::uint8_t BonusRain = 9;         // the stage's bonus rain
constexpr std::uint8_t Shield = 10;           // 10 s of shield and full health
constexpr std::uint8_t UnlimitedEnergy = 11;  // 10 s of unlimited energy and full energy
constexpr std::uint8_t FreeRockets = 12;      // 10 s of free rockets
constexpr std::uint8_t Count = 13;
}  // namespace BonusKind

// Per kind, the ARGB colours of the icon, the rings and the halo.
struct BonusColours {
    std::uint32_t icon, ring, halo;
};
extern const std::array<BonusColours, BonusKind::Count> g_BonusColours;

class BonusVisual : public Visual {
public:
    static constexpr float PowerUpSeconds = 10.0f;

    std::uint8_t kind;  // a BonusKind; the stage builds no other
    float phase;        // random start, then 10 per second: drives the pulse, wobble and rings
    std::int32_t value;
    std::uint8_t collected = 0;

    BonusVisual(std::uint8_t kind, std::int32_t value);

    // Collected: the effect, the burst, then false. Off the field (the mover's field rule took
    // the owner's hit points): false with no effect.
    bool Update(double dt, const InputState* input, Enemy* owner) override;
    // The icon (alpha-blended), then the halo and the rings (additive; the blending stays
    // additive afterwards). Drawn with the pickup atlas the stage binds for the Pickups list.
    bool Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) override;
    // Collect marks the pickup collected (once). Always 0.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;

    // True for the kinds drawn with rings (Shockwave, BonusRain, Shield, UnlimitedEnergy,
    // FreeRockets).
    static bool HasRings(std::uint8_t kind);

private:
    void ApplyEffect(float x, float y, float z) const;
};
