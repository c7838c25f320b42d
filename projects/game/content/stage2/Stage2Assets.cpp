// The models and the boss texture stage 2 holds while it is played: every enemy and boss model.
#include "projects/game/content/StageAssets.h"
#include "projects/game/content/StageContent.h"

namespace {

StageAssets& Stage2Assets() {
    static StageAssets assets({"kiewka.avr2", "bat.avr2", "mackoryj.avr2", "lev2_mine.avr2", "lev2_matwa.avr2",
                               "snake_head.avr2", "snake_tail.avr2", "snake_mid_1.avr2", "snake_mid_2.avr2",
                               "snake_mid_3.avr2", "lev2_boss_pig.avr2", "lev2_boss_traba.avr2"},
                              {"enemies_2_boss.png"});
    return assets;
}

}  // namespace

void PreloadStage2Assets() { Stage2Assets().Preload(); }

void ReleaseStage2Assets() { Stage2Assets().Release(); }
