// The sky of the third stage: stars streaking down the screen at speed and a thin veil of cloud
// stretched over them, both tinted red in a boss phase.
#pragma once

#include "projects/game/backgrounds/StageBackground.h"

struct TextureResource;

class WarpBackground : public TintedBackground {
public:
    // Shown when the star picture is missing.
    static constexpr DWORD SpaceColour = 0xFF04040A;

    // The star (S) and cloud (K) colours.
    static const LayerTint Stars;
    static const LayerTint Clouds;

    TextureResource* starsTexture;
    TextureResource* cloudsTexture;

    // Acquires the stars and the clouds in this order; the layers start in their steady colours.
    WarpBackground();

    // The scroll and blend clocks. Always true.
    bool Update(double dt, InputState* input) override;
    // The streaking stars, then the cloud veil. Always true.
    bool Draw() override;
};
