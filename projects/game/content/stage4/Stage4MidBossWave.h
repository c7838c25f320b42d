// The mid-boss of stage 4: the stage's sokowir, hindus or gruszka grown to 1.25 under the boss
// texture, wandering along the top of the field with four weapons until it is destroyed. It is
// the stage's current boss while it lives.
#pragma once

#include "projects/game/content/MidBossWave.h"

class Enemy;

class Stage4MidBossWave : public content::MidBossWave {
public:
    Stage4MidBossWave();
    static Wave* Create();
};

// The mid-boss enemy as the wave builds it, not yet in any list.
Enemy* CreateStage4MidBoss();
