// The visual of an explosion flash: a square on the play plane that grows from nothing to its
// full half-size over its duration while its colour blends from a start to an end colour, and
// that tumbles with its enemy's controller. It binds no texture and sets no blending: the stage
// draws the Effects list with the flash sprite, additively and with culling off. A flash never
// switches its enemy on, so it is never hit and never fires.
#pragma once

#include "projects/game/enemies/Visual.h"

class FlashVisual : public Visual {
public:
    float duration;
    float elapsed = 0.0f;
    float size;  // half-size at the end
    float fromColour[4];
    float toColour[4];

    FlashVisual(float duration, float size, float fromR, float fromG, float fromB, float fromA, float toR, float toG,
                float toB, float toA);

    // False once the flash has lasted longer than its duration.
    bool Update(double dt, const InputState* input, Enemy* owner) override;
    bool Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) override;
};
