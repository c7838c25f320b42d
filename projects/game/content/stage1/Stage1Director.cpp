// The director of stage 1: 15d + 140 s of the eight ordinary waves, the mid-boss between them,
// then the boss; the first wave is any of the eight.
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage1/Stage1BossWave.h"
#include "projects/game/content/stage1/Stage1MidBossWave.h"
#include "projects/game/content/stage1/Stage1Waves.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* CreateStage1Director() {
    const std::int32_t d = content::StageDifficulty();
    // In wave-index order: a wave's successor index picks from this list.
    const WaveFactory waves[Stage1WaveCount] = {
        Stage1FighterTrioWave::Create,  Stage1MineStreamWave::Create, Stage1CeptorPathWave::Create,
        Stage1CeptorRabbitWave::Create, Stage1MineBirdWave::Create,   Stage1PotLanesWave::Create,
        Stage1FighterPathWave::Create,  Stage1PotRabbitWave::Create,
    };
    return content::StageDirector(15.0f * d + 140.0f, waves, Stage1MidBossWave::Create, Stage1BossWave::Create);
}
