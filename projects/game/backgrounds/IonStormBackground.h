// The sky of the fourth stage: one storm picture drawn three times, once plain and twice added
// over itself at growing magnification and speed, all in one colour that turns red in a boss phase.
#pragma once

#include "projects/game/backgrounds/StageBackground.h"

struct TextureResource;

class IonStormBackground : public TintedBackground {
public:
    // Shown when the storm picture is missing.
    static constexpr DWORD NightColour = 0xFF06051A;

    // The one colour of the three layers (Q).
    static const LayerTint Storm;

    TextureResource* stormTexture;

    // Acquires the storm picture; the layers start in their steady colour.
    IonStormBackground();

    // The scroll and blend clocks. Always true.
    bool Update(double dt, InputState* input) override;
    // The plain layer, then two additive ones. Always true.
    bool Draw() override;
};
