// The director of stage 4: 15(d + 11) s of the six ordinary waves, the mid-boss between them,
// then the boss; the first wave is any of the six.
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/content/stage4/Stage4MidBossWave.h"
#include "projects/game/content/stage4/Stage4Waves.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* CreateStage4Director() {
    const std::int32_t d = content::StageDifficulty();
    // In wave-index order: a wave's successor index picks from this list.
    const WaveFactory waves[Stage4WaveCount] = {
        Stage4HindusVWave::Create,   Stage4MineFieldWave::Create,    Stage4SzyszkaTrioWave::Create,
        Stage4JackalFanWave::Create, Stage4SokowirGroupWave::Create, Stage4GruszkaStreamWave::Create,
    };
    return content::StageDirector(15.0f * (d + 11), waves, Stage4MidBossWave::Create, Stage4BossWave::Create);
}
