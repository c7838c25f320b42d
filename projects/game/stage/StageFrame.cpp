// A frame of play as far as it is built: the cursor, the aiming and firing, the particles and
// score popups, and the seven lists. The stage flow (pause, director, stage end, game over, bonus
// rain) comes with the rest of the stage's update.
#include "engine/model/ParticleSystem.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"

bool Stage::Update(double dt, InputState* input) {
    MoveCursor(input);
    stateTime += static_cast<float>(dt);
    if (scoreFlash > 0.0f) scoreFlash -= 5.0f * static_cast<float>(dt);
    UpdateAim(dt);
    FireWeapons(dt, input);
    ParticleSystem::Instance()->Update(static_cast<float>(dt));
    UpdateScorePopups(static_cast<float>(dt));
    for (std::int32_t list = 0; list < ObjectList::Count; ++list) UpdateList(dt, input, list);
    return true;
}
