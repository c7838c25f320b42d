// The director of stage 2: 15d + 145 s of the six ordinary waves, the mid-boss between them,
// then the boss; the first wave is any of the six.
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage2/Stage2BossWave.h"
#include "projects/game/content/stage2/Stage2MidBossWave.h"
#include "projects/game/content/stage2/Stage2Waves.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* CreateStage2Director() {
    const std::int32_t d = content::StageDifficulty();
    // In wave-index order: a wave's successor index picks from this list.
    const WaveFactory waves[Stage2WaveCount] = {
        Stage2BatTrioWave::Create,   Stage2MineFieldWave::Create,      Stage2MatwaPathWave::Create,
        Stage2KiewkaFanWave::Create, Stage2MackoryjStreamWave::Create, Stage2SnakeWave::Create,
    };
    return content::StageDirector(15.0f * d + 145.0f, waves, Stage2MidBossWave::Create, Stage2BossWave::Create);
}
