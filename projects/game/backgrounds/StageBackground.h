// The state below the stage on the stack: the far layers of a stage's scenery. Every background
// offers the boss effect, which the stage starts in every frame of a mid-boss or boss phase and
// stops in every other frame; a background without one ignores both calls.
#pragma once

#include <cstdint>

#include "engine/core/State.h"

class StageBackground : public State {
public:
    virtual void StartBossEffect() {}
    virtual void StopBossEffect() {}
};

// The background of stage `stageIndex` (0..3), made for the stage's start or its change. Every
// stage uses the plain backdrop until the stages' own scenery exists.
StageBackground* CreateStageBackground(std::int32_t stageIndex);
