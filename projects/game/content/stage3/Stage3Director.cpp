// The director of stage 3: 15d + 160 s of the six ordinary waves, the mid-boss between them,
// then the boss; the first wave is any of the six.
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage3/Stage3BossWave.h"
#include "projects/game/content/stage3/Stage3MidBossWave.h"
#include "projects/game/content/stage3/Stage3Waves.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* CreateStage3Director() {
    const std::int32_t d = content::StageDifficulty();
    auto* director = new WaveDirector(15.0f * d + 160.0f);
    // In wave-index order: a wave's successor index picks from this list.
    const WaveFactory waves[Stage3WaveCount] = {
        Stage3CrusherPairWave::Create, Stage3MineStreamWave::Create,   Stage3AwingStreamWave::Create,
        Stage3StationWave::Create,     Stage3CrystalChainWave::Create, Stage3FlyerPathWave::Create,
    };
    for (WaveFactory factory : waves) director->AddFactory(factory);
    director->SetSpecialFactory(0, Stage3MidBossWave::Create);
    director->SetSpecialFactory(1, Stage3BossWave::Create);
    director->StartWave(crt::rand() % Stage3WaveCount);
    return director;
}
