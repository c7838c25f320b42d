// A background that clears the picture to a dark blue and has no boss effect.
#pragma once

#include "projects/game/backgrounds/StageBackground.h"

class PlainBackdrop : public StageBackground {
public:
    bool Update(double dt, InputState* input) override;
    bool Draw() override;
};
