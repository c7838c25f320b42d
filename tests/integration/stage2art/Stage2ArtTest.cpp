// The second stage's art as baked. Models: sizes, hit outlines on the hull, guns clear of the shots (the snake
// at its scale of 2, the mid-bosses at 1.25), boss parts under the boss's rings of shots, an IDLE that moves,
// one explosion at death (three for the boss) within the particle budgets; the trunk's mouth where the
// larvae appear and its root in the sac's socket; the vapour that is only particles. Textures: the cells'
// albedo and hues, the one translucent cell, a darker boss livery, the painted boss parts; the swamp floor's
// brightness, colour, tiling, evenness, pools, veins and fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/art/BakedArt.h"

namespace {

using namespace bakedart;

constexpr float kTrunkTurn = 2.0944f;  // the boss turns trunk i by i x this

struct Stage2Model {
    const char* file;
    int outline;            // tag frames 1..outline form the hit polygon (0: a circle collider)
    std::vector<int> guns;  // tag frames the weapons fire from (0: the model's origin)
    float scale;            // the scale the stage draws it at
    bool midBoss;           // also drawn at 1.25, firing from the origin
    float width, length;    // the size the model is made to
    int explosions;         // enemies one, boss parts three
};

const Stage2Model kModels[] = {
    {"mackoryj.avr2", 0, {0}, 1, true, 72, 117, 1},  // bell r36, the tentacles trailing behind it
    {"kiewka.avr2", 0, {0}, 1, false, 26, 57, 1},
    {"bat.avr2", 4, {1}, 1, true, 100, 50, 1},
    {"lev2_mine.avr2", 0, {}, 1, false, 30, 30, 1},
    {"lev2_matwa.avr2", 3, {1}, 1, true, 44, 64, 1},
    {"snake_head.avr2", 4, {0}, 2, false, 12, 18, 1},
    {"snake_mid_1.avr2", 0, {0}, 2, false, 10, 14, 1},
    {"snake_mid_2.avr2", 0, {0}, 2, false, 10, 14, 1},
    {"snake_mid_3.avr2", 0, {0}, 2, false, 10, 14, 1},
    {"snake_tail.avr2", 4, {0}, 2, false, 8, 18, 1},
    {"lev2_boss_pig.avr2", 0, {0}, 1, false, 172, 172, 3},  // r88 at the deepest breath
    {"lev2_boss_traba.avr2", 4, {}, 1, false, 28, 140, 3},  // 26 thick, swaying 6 either way
};

TEST(Stage2Models, KeepTheirSizeWithOutlinesThatAreSimpleAndOnTheHull) {
    ForEachModel(kModels, [&](const Stage2Model& e, const ModelFileData& m) {
        EXPECT_GT(m.header.triangleCount, 100);
        ExpectOutlineOnTheHull(m, e.outline, e.width, e.length);
    });
}

TEST(Stage2Models, GunsMidBossOriginsAndTheBossPartsStayClearOfTheShotsPlane) {
    ForEachModel(kModels, [&](const Stage2Model& e, const ModelFileData& m) {
        ExpectMuzzlesClearOfTheShots(m, e.guns, e.scale, e.midBoss);
        if (e.explosions < 3) return;
        // The sac's rings of shots cross the whole sac and the trunks turning round it.
        for (int frame : IdleFrames(m)) EXPECT_LE(HighestNear(m.frames[frame], 0, 0, 1e4f), 10.0f) << frame;
    });
}

TEST(Stage2Models, IdleMovesEveryModel) {
    ForEachModel(kModels, [&](const Stage2Model& e, const ModelFileData& m) {
        const std::vector<int> frames = IdleFrames(m);
        ASSERT_GE(frames.size(), 2u);
        ASSERT_LE(frames.size(), 4u);
        float moved = 0;
        const std::vector<float>& first = m.frames[frames[0]].vertices;
        for (int f : frames)
            for (std::size_t i = 0; i < first.size(); ++i)
                moved = std::max(moved, std::fabs(m.frames[f].vertices[i] - first[i]));
        EXPECT_GT(moved * e.scale, 0.5f) << "IDLE shows no motion";
    });
}

TEST(Stage2Models, DeathOpensTheModelsExplosionWithinTheParticleBudget) {
    ForEachModel(kModels, [&](const Stage2Model& e, const ModelFileData& m) {
        ExpectDeathExplosion(m, static_cast<float>(e.explosions), e.explosions == 3 ? 300.0f : 40.0f);
        // The art's life span for the sparks, glows and fire: 0.4 to 0.8 s.
        for (const ModelFileEmitter& em : m.emitters)
            if (em.windowStart > 99 && em.windowStart < 100) EXPECT_LE(em.lifeBase + em.lifeRange, 0.8f) << em.name;
    });
}

TEST(Stage2Boss, TrunkMouthStaysWhereTheLarvaeAppearAndItsRootSitsInTheSocket) {
    ModelFileData m;
    ASSERT_TRUE(LoadModel("lev2_boss_traba.avr2", &m));
    ASSERT_GE(m.header.tagCount, 5);
    for (std::size_t f = 0; f < m.frames.size(); ++f) {  // every frame, the collapsed one of DEATH too
        const float* mouth = m.frames[f].tags[4].position;
        EXPECT_NEAR(mouth[0], 0.0f, 0.01f) << "frame " << f;
        EXPECT_NEAR(mouth[1], 6.0f, 0.01f) << "frame " << f;
        EXPECT_NEAR(mouth[2], -190.0f, 0.01f) << "frame " << f;
    }
    for (int frame : IdleFrames(m)) {
        const std::vector<float>& v = m.frames[frame].vertices;
        float nearest = 1e9f, tipX = 0, tipCount = 0, farthest = 0;
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            nearest = std::min(nearest, std::hypot(v[i], v[i + 2]));
            farthest = std::min(farthest, v[i + 2]);
            if (v[i + 2] < -185) tipX += v[i], ++tipCount;
        }
        EXPECT_NEAR(farthest, -190.0f, 2.5f) << "the mouth ends the trunk in frame " << frame;
        ASSERT_GT(tipCount, 0);
        EXPECT_NEAR(tipX / tipCount, 0.0f, 0.5f) << "the mouth swayed off its place in frame " << frame;
        EXPECT_GE(nearest, 45.0f) << "the trunk reaches into the sac's centre in frame " << frame;
        EXPECT_LE(nearest, 62.0f) << "the trunk leaves a gap to its socket in frame " << frame;
    }
}

TEST(Stage2Boss, TrunksTurnedApartLeaveFromTheSacsSockets) {
    ModelFileData pig, trunk;
    ASSERT_TRUE(LoadModel("lev2_boss_pig.avr2", &pig));
    ASSERT_TRUE(LoadModel("lev2_boss_traba.avr2", &trunk));
    ASSERT_GE(pig.header.tagCount, 3);
    const std::vector<ModelTag>& sockets = pig.frames[IdleFrames(pig)[0]].tags;
    const std::vector<ModelTag>& outline = trunk.frames[IdleFrames(trunk)[0]].tags;
    // The trunk's root: between its outline's first and last corners.
    const float rootX = (outline[0].position[0] + outline[3].position[0]) * 0.5f;
    const float rootZ = (outline[0].position[2] + outline[3].position[2]) * 0.5f;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("trunk " + std::to_string(i));
        // A yaw t faces (sin t, cos t): model +Z goes there, model +X to (cos t, -sin t).
        const float t = kTrunkTurn * i;
        const float x = rootX * std::cos(t) + rootZ * std::sin(t), z = -rootX * std::sin(t) + rootZ * std::cos(t);
        const float* socket = sockets[i].position;
        EXPECT_LT(std::hypot(socket[0] - x, socket[2] - z), 8.0f) << "the root misses socket " << i;
        EXPECT_LE(socket[1], 10.0f);
    }
}

TEST(Stage2Vapour, IsParticlesOnlyAndStopsWithTheBossPhase) {
    ModelFileData m;
    ASSERT_TRUE(LoadModel("lev2_para.avr2", &m));
    EXPECT_EQ(m.header.triangleCount, 0) << "the ground would not hide it";
    EXPECT_GE(m.header.vertexCount, 1u);
    ASSERT_FALSE(IdleFrames(m).empty());
    const ModelFileAnimation* death = FindAnimation(m, "DEATH");
    ASSERT_NE(death, nullptr);
    float live = 0, longest = 0;
    bool steam = false, fieldWide = false;
    for (const ModelFileEmitter& e : m.emitters) {
        SCOPED_TRACE(e.name);
        EXPECT_LT(e.windowEnd, death->clockStart - 0.3f) << "still emits after the boss phase";
        EXPECT_GT(e.rate, 0.0f);
        live += e.rate * (e.lifeBase + e.lifeRange);
        longest = std::max(longest, e.lifeBase + e.lifeRange);
        // The steam veils the field (alpha blending, faint), it does not light it.
        if (e.blendMode != 1 && e.blendMode != 2) {
            steam = true;
            EXPECT_LE(e.colour0Base[3] + e.colour0Range[3], 0.2f);
            EXPECT_GT(e.size1Base, e.size0Base) << "the steam swells";
        }
        if (e.positionRange[0] >= 400 && e.positionRange[2] >= 380) fieldWide = true;
    }
    EXPECT_TRUE(steam);
    EXPECT_TRUE(fieldWide) << "the vapour covers the whole field";
    EXPECT_LE(live, 300.0f);
    EXPECT_LE(longest, 3.5f) << "the vapour lingers long after the phase";
}

TEST(Stage2Textures, CellsKeepTheirAlbedoHuesAndAlphaAndTheBossLiveryIsDarker) {
    Texture stage, boss;
    ASSERT_TRUE(LoadTexture("enemies_2.png", &stage));
    ASSERT_TRUE(LoadTexture("enemies_2_boss.png", &boss));
    // Every cell is symmetric: the flesh is laid over mirrored bodies and round tubes.
    ExpectLiveries(stage, boss, LiveryCells(true, true));
    ExpectGlowAndEye(stage, boss);
    for (const Texture* t : {&stage, &boss}) {
        SCOPED_TRACE(t == &boss ? "boss livery" : "stage livery");
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 8; ++column) {
                const CellStats s = Stats(*t, column, row);
                if (column == 1 && row == 1) {
                    EXPECT_GT(s.alpha, 0.6f) << "the membrane would vanish";
                    EXPECT_LT(s.alpha, 0.9f) << "the membrane is not translucent";
                } else {
                    EXPECT_GT(s.alpha, 0.99f) << "only the membrane blends: cell " << column << ", " << row;
                }
            }
        // The membrane never drops below the cut-out, so no hole opens in a wing.
        int lowest = 255;
        for (int y = 66; y < 126; ++y)
            for (int x = 66; x < 126; ++x) lowest = std::min<int>(lowest, t->At(x, y)[3]);
        EXPECT_GE(lowest, 10);
        // The glow is pink (#FF7FA0): more red than blue, more blue than green, part-way out from its centre.
        const std::uint8_t* ring = t->At(6 * 64 + 32 + 14, 32);  // B, G, R, A
        EXPECT_GT(ring[2], ring[0]);
        EXPECT_GT(ring[0], ring[1]);
    }
    // The family's hues: pale yellow-green skin, violet membrane, bile-green scales.
    const CellStats skin = Stats(stage, 0, 1), membrane = Stats(stage, 1, 1), scales = Stats(stage, 0, 2, 2, 2);
    EXPECT_GT(skin.green, skin.red);
    EXPECT_GT(skin.red, skin.blue + 0.1f);
    EXPECT_GT(membrane.blue, membrane.green + 0.1f);
    EXPECT_GT(membrane.red, membrane.green);
    EXPECT_GT(scales.green, scales.blue + 0.2f);
}

TEST(Stage2Textures, LiveryIsItsOwnNotTheFirstStagesSteel) {
    Texture flesh, steel;
    ASSERT_TRUE(LoadTexture("enemies_2.png", &flesh));
    ASSERT_TRUE(LoadTexture("enemies.jpg", &steel));
    // Cell by cell over rows 0-1, the mean colours lie far apart: no cell kept the steel's paint.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE("cell " + std::to_string(column) + ", " + std::to_string(row));
            const CellStats a = Stats(flesh, column, row), b = Stats(steel, column, row);
            const float distance = std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue);
            EXPECT_GT(distance, 0.12f);
        }
    // And the steel's hull is cold (blue over red) where the flesh is warm or green.
    const CellStats hull = Stats(steel, 0, 0), skin = Stats(flesh, 0, 1);
    EXPECT_GT(hull.blue, hull.red);
    EXPECT_LT(skin.blue, skin.red);
}

TEST(Stage2Textures, BossPartsArePaintedAndTheOrdinaryAtlasLeavesThemOut) {
    Texture boss, stage;
    ASSERT_TRUE(LoadTexture("enemies_2_boss.png", &boss));
    ASSERT_TRUE(LoadTexture("enemies_2.png", &stage));
    ExpectBossPanels(boss, stage);
    for (int row : {4, 6})
        for (int panel = 0; panel < 4; ++panel)
            EXPECT_LE(Stats(boss, panel * 2, row, 2, 2).mirror, 0.03f) << "panel " << panel << " of row " << row;
    // The comb (B4 0) is cells and pits: a strong spread of light and dark.
    EXPECT_GT(Stats(boss, 0, 4, 2, 2).spread, 0.08f);
    // The blisters (B4 3) glow pink in the middle; the throats (B4 2, B6 1) are dark.
    const std::uint8_t* blister = boss.At(6 * 64 + 64, 4 * 64 + 64);
    EXPECT_GT(blister[2], 230);
    EXPECT_LT(Stats(boss, 4, 4, 2, 2).mean, 0.35f);
    EXPECT_LT(Stats(boss, 2, 6, 2, 2).mean, 0.4f);
}

TEST(Stage2Textures, SwampFloorIsPaleGreenVeinedWithDarkPoolsTilesAndCarriesSoftFog) {
    Texture swamp;
    ASSERT_TRUE(LoadTexture("swamp_1.png", &swamp));
    ASSERT_EQ(swamp.Width(), 512);
    ASSERT_EQ(swamp.Height(), 1024);
    std::vector<float> values;
    float red = 0, green = 0, blue = 0;
    int clear = 0, soft = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 512; ++x) {
            values.push_back(swamp.Luminance(x, y));
            const std::uint8_t* p = swamp.At(x, y);
            blue += p[0], green += p[1], red += p[2];
            clear += p[3] < 10;
            soft += p[3] >= 10 && p[3] <= 245;
        }
    const float n = static_cast<float>(values.size());
    float mean = 0;
    for (float v : values) mean += v / n;
    std::sort(values.begin(), values.end());
    // Pale, but the ground times the multiplied haze must stay under a quarter behind play.
    EXPECT_NEAR(mean, 0.54f, 0.05f) << "the tint and haze are made for a pale floor";
    EXPECT_GT(green, red) << "yellow-green";
    EXPECT_GT(red, blue * 1.2f) << "yellow-green";
    EXPECT_LT(values[values.size() / 50], 0.3f) << "dark pools";
    EXPECT_GT(values[values.size() - values.size() / 500], 0.85f) << "white veins";
    EXPECT_GT(clear / n, 0.2f) << "the overlay's fog covers everything";
    EXPECT_LT(clear / n, 0.8f) << "no fog";
    EXPECT_GT(soft / n, 0.1f) << "the fog's edges are hard";
    // The layers repeat it both ways: across each seam it goes on as between any two neighbours.
    float seamU = 0, insideU = 0, seamV = 0, insideV = 0;
    for (int y = 0; y < 1024; ++y) {
        seamU += std::fabs(swamp.Luminance(511, y) - swamp.Luminance(0, y));
        insideU += std::fabs(swamp.Luminance(255, y) - swamp.Luminance(256, y));
    }
    for (int x = 0; x < 512; ++x) {
        seamV += std::fabs(swamp.Luminance(x, 1023) - swamp.Luminance(x, 0));
        insideV += std::fabs(swamp.Luminance(x, 511) - swamp.Luminance(x, 512));
    }
    EXPECT_LE(seamU, 2 * insideU + 1024 * 0.01f) << "u seam";
    EXPECT_LE(seamV, 2 * insideV + 512 * 0.01f) << "v seam";
    // The haze repeats it four times across the screen: no feature as large as a quarter of it may stand
    // out, or the repeats read as a grid. Each 256 x 256 block keeps close to the mean.
    for (int by = 0; by < 1024; by += 256)
        for (int bx = 0; bx < 512; bx += 256) {
            float block = 0;
            for (int y = by; y < by + 256; ++y)
                for (int x = bx; x < bx + 256; ++x) block += swamp.Luminance(x, y) / (256.0f * 256.0f);
            EXPECT_NEAR(block, mean, 0.07f) << "a large feature in the block at " << bx << ", " << by;
        }
}

}  // namespace
