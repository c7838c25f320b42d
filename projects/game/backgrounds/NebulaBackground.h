// The sky of the first stage: a field of still stars scrolling slowly, two layers of cloud wisps
// tinted cold blue (red in a boss phase), and between them what passes: a planet sinking across
// the screen, or a shower of spinning meteors flown through the stage's Scenery list.
#pragma once

#include <cstdint>

#include "projects/game/backgrounds/StageBackground.h"

struct TextureResource;

namespace NebulaPhase {
constexpr std::uint8_t Quiet = 0;         // nothing passes
constexpr std::uint8_t Planet = 1;        // the planet crosses the screen
constexpr std::uint8_t MeteorShower = 2;  // meteors fly through the Scenery list
}  // namespace NebulaPhase

class NebulaBackground : public TintedBackground {
public:
    static constexpr float QuietLength = 20.0f;
    static constexpr float PlanetLength = 30.0f;
    static constexpr float ShowerLength = 15.0f;
    static constexpr float MeteorInterval = 1.0f;
    static constexpr float PlanetSinkSpeed = 80.0f;  // pixels a second
    static constexpr DWORD SpaceColour = 0xFF05070F;

    // The near and far cloud colours.
    static const LayerTint NearClouds;
    static const LayerTint FarClouds;

    TextureResource* starsTexture;
    TextureResource* cloudsTexture;
    TextureResource* planetTexture;
    TextureResource* meteorTexture;
    float phaseTime = 0.0f;    // seconds in the current phase
    float meteorTime = 0.0f;   // seconds since the last meteor
    std::int32_t planetX = 0;  // the planet's horizontal centre in pixels
    std::uint8_t phase = NebulaPhase::Quiet;

    // Acquires the stars, clouds, planet and meteor textures in this order; the layers start in
    // their steady colours.
    NebulaBackground();

    // The clocks and the phase machine: 20 s quiet, then a 30-s planet pass or a 15-s shower of
    // a meteor a second (chosen at random with the planet's place), then quiet again. Always true.
    bool Update(double dt, InputState* input) override;
    // Stars, the meteors, the planet, the near and far clouds. Always true.
    bool Draw() override;

    // A meteor into the stage's Scenery list: a rock spinning at random speeds, entering at the
    // top of the field and drifting down and to the right. Nothing without a stage.
    static void SpawnMeteor();
};
