// The director of stage 3: 15d + 160 s of the six ordinary waves, the mid-boss between them,
// then the boss; the first wave is any of the six.
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage3/Stage3BossWave.h"
#include "projects/game/content/stage3/Stage3MidBossWave.h"
#include "projects/game/content/stage3/Stage3Waves.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* CreateStage3Director() {
    const std::int32_t d = content::StageDifficulty();
    // In wave-index order: a wave's successor index picks from this list.
    const WaveFactory waves[Stage3WaveCount] = {
        Stage3CrusherPairWave::Create, Stage3MineStreamWave::Create,   Stage3AwingStreamWave::Create,
        Stage3StationWave::Create,     Stage3CrystalChainWave::Create, Stage3FlyerPathWave::Create,
    };
    return content::StageDirector(15.0f * d + 160.0f, waves, Stage3MidBossWave::Create, Stage3BossWave::Create);
}
