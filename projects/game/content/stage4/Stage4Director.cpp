// The director of stage 4: 15(d + 11) s of the six ordinary waves, the mid-boss between them,
// then the boss; the first wave is any of the six.
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/content/stage4/Stage4MidBossWave.h"
#include "projects/game/content/stage4/Stage4Waves.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* CreateStage4Director() {
    const std::int32_t d = content::StageDifficulty();
    auto* director = new WaveDirector(15.0f * (d + 11));
    // In wave-index order: a wave's successor index picks from this list.
    const WaveFactory waves[Stage4WaveCount] = {
        Stage4HindusVWave::Create,   Stage4MineFieldWave::Create,    Stage4SzyszkaTrioWave::Create,
        Stage4JackalFanWave::Create, Stage4SokowirGroupWave::Create, Stage4GruszkaStreamWave::Create,
    };
    for (WaveFactory factory : waves) director->AddFactory(factory);
    director->SetSpecialFactory(0, Stage4MidBossWave::Create);
    director->SetSpecialFactory(1, Stage4BossWave::Create);
    director->StartWave(crt::rand() % Stage4WaveCount);
    return director;
}
