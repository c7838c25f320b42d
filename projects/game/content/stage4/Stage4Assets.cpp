// The models and the boss texture stage 4 holds while it is played: every enemy and boss model.
#include "projects/game/content/StageAssets.h"
#include "projects/game/content/StageContent.h"

namespace {

StageAssets& Stage4Assets() {
    static StageAssets assets({"szyszka.avr2", "szyszka_col.avr2", "lev4_mine.avr2", "jackal.avr2", "gruszka.avr2",
                               "hindus.avr2", "hindus_col.avr2", "sokowir.avr2", "stokrotka.avr2"},
                              {"enemies_4_boss.jpg"});
    return assets;
}

}  // namespace

void PreloadStage4Assets() { Stage4Assets().Preload(); }

void ReleaseStage4Assets() { Stage4Assets().Release(); }
