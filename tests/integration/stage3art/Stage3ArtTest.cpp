// The third stage's art as baked. Models: each keeps the size it is made to; its hit outline (tag frames
// 1..n) is a simple polygon on the hull in every frame IDLE plays; the shots, which fly at y 12.5 and are
// depth-tested, leave every muzzle clear of the hull, also at the mid-boss scale; the death opens one
// explosion (three times an enemy's for the boss parts). The claw's outline twin carries the arm's
// outline and muzzle and nothing to draw, and the arm stays round about its roll axis. Textures: the
// liveries keep their albedo, the palette is the stage's own (cyan glow, violet crystal, chrome with a
// reflection's contrast), the boss parts are painted, and the star field is sparse single stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/art/BakedArt.h"

namespace {

using namespace bakedart;

// The crusher fires from its origin too, but its drum is round because it rolls: the shots leave through
// its flanks, so it has no muzzle to keep clear.
const StageModel kModels[] = {
    {"flyer.avr2", 40, 36, 0, 0, {0}, false, 1, 40},      {"crusher.avr2", 60, 100, 0, 0, {}, false, 1, 40},
    {"lev3_mine.avr2", 0, 0, 14, 0, {}, false, 1, 40},    {"awing.avr2", 56, 50, 0, 3, {0}, true, 1, 40},
    {"station.avr2", 0, 0, 76, 0, {0}, true, 1, 40},      {"crystal_head.avr2", 30, 36, 0, 4, {0}, false, 1, 40},
    {"crystal_mid.avr2", 0, 0, 15, 0, {0}, false, 1, 40}, {"crystal_bind.avr2", 0, 0, 12, 0, {}, false, 1, 40},
    {"lev3_core.avr2", 0, 0, 42, 0, {0}, false, 3, 300},  {"lev3_szczypiec.avr2", 50, 0, 205, 3, {2}, false, 3, 300},
};

TEST(Stage3Models, KeepTheirSizeWithOutlinesOnTheHullInEveryIdleFrame) {
    ForEachModel(kModels, [&](const StageModel& e, const ModelFileData& m) {
        EXPECT_GT(m.header.triangleCount, 40) << "a shape, not a stub";
        const std::vector<int> frames = IdleFrames(m);
        ASSERT_GE(frames.size(), 2u) << "IDLE moves";
        for (int frame : frames) {
            const ModelFileFrame& f = m.frames[frame];
            const Bounds box = BoundsOf(f);
            if (e.width > 0) EXPECT_NEAR(box.Size(0), e.width, e.width * 0.08f) << "width in frame " << frame;
            if (e.length > 0) EXPECT_NEAR(box.Size(2), e.length, e.length * 0.08f) << "length in frame " << frame;
            if (e.radius > 0) EXPECT_NEAR(FarthestFromOrigin(f), e.radius, e.radius * 0.06f) << "frame " << frame;
            EXPECT_LT(std::max(box.hi[1], -box.lo[1]), 30.0f) << "too tall for the camera's depth in frame " << frame;
            if (e.outline == 0) continue;
            ASSERT_GE(f.tags.size(), static_cast<std::size_t>(e.outline));
            const std::vector<Point> polygon = ExpectSimpleOutline(f, e.outline, frame);
            for (int k = 0; k < e.outline; ++k)
                EXPECT_TRUE(OnHull(m, f, polygon[k])) << "tag frame " << k + 1 << " is off the hull in frame " << frame;
            const float size = (e.width > 0 ? e.width : box.Size(0)) * (e.length > 0 ? e.length : box.Size(2));
            EXPECT_GT(Area(polygon), 0.3f * size) << "the outline covers a sliver of the body in frame " << frame;
        }
    });
}

TEST(Stage3Models, MuzzlesAndTheMidBossOriginStayClearOfTheShotsPlane) {
    ForEachModel(kModels, [&](const StageModel& e, const ModelFileData& m) {
        ExpectMuzzlesClearOfTheShots(m, e.guns, 1.0f, e.midBoss);
    });
}

TEST(Stage3Models, DeathOpensOneExplosionAndNothingKeepsEmittingAfterIt) {
    ForEachModel(kModels,
                 [&](const StageModel& e, const ModelFileData& m) { ExpectDeathExplosion(m, e.explosion, e.maxLive); });
}

TEST(Stage3Models, ClawOutlineTwinHoldsTheArmsOutlineAndMuzzleAndNothingToDraw) {
    ModelFileData arm, points;
    ASSERT_TRUE(LoadModel("lev3_szczypiec.avr2", &arm));
    ASSERT_TRUE(LoadModel("lev3_szczypiec_points.avr2", &points));
    EXPECT_EQ(points.header.triangleCount, 0);
    EXPECT_GE(points.header.vertexCount, 1u);
    ASSERT_EQ(points.header.tagCount, 3) << "the claw's collider reads tag frames 1 to 3";
    ASSERT_NE(FindAnimation(points, "IDLE"), nullptr);
    ASSERT_NE(FindAnimation(points, "DEATH"), nullptr) << "the twin plays the claw's death with it";
    for (const ModelFileFrame& f : points.frames) {
        ASSERT_EQ(f.tags.size(), 3u);
        // f1 base left, f2 the tip on +Z (the muzzle, farthest out), f3 base right.
        EXPECT_LT(f.tags[0].position[0], 0.0f);
        EXPECT_GT(f.tags[2].position[0], 0.0f);
        EXPECT_NEAR(f.tags[1].position[0], 0.0f, 1e-4f);
        EXPECT_NEAR(f.tags[1].position[2], 205.0f, 1.0f);
        for (const ModelTag& t : f.tags) {
            EXPECT_NEAR(t.position[1], 0.0f, 1e-4f) << "the outline lies on the roll axis's plane";
            EXPECT_NEAR(t.rotation[3], 1.0f, 1e-6f) << "outline tags are unrotated";
        }
        // The arm carries the same outline, so either model's tags serve.
        for (int frame : IdleFrames(arm))
            for (int k = 0; k < 3; ++k)
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(arm.frames[frame].tags[k].position[axis], f.tags[k].position[axis], 1e-3f)
                        << "tag frame " << k + 1 << " of arm frame " << frame;
    }
    // Round about its roll axis (Z), from under the core out to the tip, in every frame IDLE plays.
    for (int frame : IdleFrames(arm)) {
        const std::vector<float>& v = arm.frames[frame].vertices;
        float widest = 0, nearest = 1e9f, farthest = -1e9f;
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            widest = std::max(widest, std::hypot(v[i], v[i + 1]));
            nearest = std::min(nearest, v[i + 2]);
            farthest = std::max(farthest, v[i + 2]);
        }
        EXPECT_LE(widest, 27.0f) << "frame " << frame << ": the arm swings wide as it rolls";
        EXPECT_GE(nearest, 36.0f) << "frame " << frame << ": the arm reaches into the core's middle";
        EXPECT_LE(nearest, 45.0f) << "frame " << frame << ": a gap between the core and the arm";
        EXPECT_NEAR(farthest, 205.0f, 1.0f) << "frame " << frame;
    }
}

TEST(Stage3Textures, LiveriesKeepTheirAlbedoInTheStagesOwnPalette) {
    Texture stage, boss, nebula;
    ASSERT_TRUE(LoadTexture("enemies_3.jpg", &stage));
    ASSERT_TRUE(LoadTexture("enemies_3_boss.jpg", &boss));
    ASSERT_TRUE(LoadTexture("enemies.jpg", &nebula));
    ExpectLiveries(stage, boss, LiveryCells(false, true));
    ExpectGlowAndEye(stage, boss);
    // Cyan glow where the first stage's is amber; violet crystal; chrome hulls reflect with more contrast
    // than brushed steel.
    const CellStats glow = Stats(stage, 6, 0), crystal = Stats(stage, 2, 1);
    EXPECT_GT(glow.blue, glow.red + 0.3f);
    EXPECT_GT(glow.green, glow.red + 0.2f);
    EXPECT_GT(Stats(nebula, 6, 0).red, Stats(nebula, 6, 0).blue) << "the stages' glows would look alike";
    EXPECT_GT(crystal.blue, crystal.green + 0.15f);
    EXPECT_GT(crystal.red, crystal.green);
    EXPECT_GT(Stats(stage, 0, 0).spread, 1.5f * Stats(nebula, 0, 0).spread);
}

TEST(Stage3Textures, BossPartsArePaintedAndTheirShapesRead) {
    Texture boss, stage;
    ASSERT_TRUE(LoadTexture("enemies_3_boss.jpg", &boss));
    ASSERT_TRUE(LoadTexture("enemies_3.jpg", &stage));
    ExpectBossPanels(boss, stage);
    // The iris (B4 0): a white-hot pupil in a dark rim.
    EXPECT_GT(boss.Luminance(64, 4 * 64 + 64), 0.85f);
    float rim = 0;
    for (int a = 0; a < 16; ++a) {
        const float phi = a * 6.2831853f / 16;
        rim += boss.Luminance(64 + static_cast<int>(52 * std::cos(phi)),
                              4 * 64 + 64 + static_cast<int>(52 * std::sin(phi)));
    }
    EXPECT_LT(rim / 16, 0.4f) << "the iris has no dark rim";
    // The plasma (B4 2) is saturated colour, not grey.
    const CellStats plasma = Stats(boss, 4, 4, 2, 2);
    EXPECT_GT(std::max({plasma.red, plasma.green, plasma.blue}) - std::min({plasma.red, plasma.green, plasma.blue}),
              0.2f);
    // The claw's arm (B6 0) is in segments across it: it changes far more along v than along u.
    float along = 0, across = 0;
    for (int y = 6 * 64 + 4; y < 8 * 64 - 5; ++y)
        for (int x = 4; x < 2 * 64 - 5; ++x) {
            along += std::fabs(boss.Luminance(x, y + 1) - boss.Luminance(x, y));
            across += std::fabs(boss.Luminance(x + 1, y) - boss.Luminance(x, y));
        }
    EXPECT_GT(along, 1.5f * across);
}

TEST(Stage3Textures, StarFieldIsSparseSingleStarsThatNeverCluster) {
    Texture stars;
    ASSERT_TRUE(LoadTexture("dynamic_stars.jpg", &stars));
    ASSERT_EQ(stars.Width(), 256);
    ASSERT_EQ(stars.Height(), 256);
    float sum = 0;
    std::vector<std::pair<int, int>> peaks;
    int cyan = 0, pink = 0;
    float brightest = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float l = stars.Luminance(x, y);
            sum += l;
            brightest = std::max(brightest, l);
            if (l < 0.15f) continue;
            bool peak = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && stars.Luminance((x + dx + 256) % 256, (y + dy + 256) % 256) > l) peak = false;
            if (!peak) continue;
            peaks.emplace_back(x, y);
            const std::uint8_t* p = stars.At(x, y);
            cyan += p[0] > p[2] + 25;
            pink += p[2] > p[1] + 25;
        }
    EXPECT_LE(sum / (256 * 256), 0.03f) << "the background is black";
    EXPECT_GE(brightest, 0.7f);
    EXPECT_GE(peaks.size(), 60u) << "too few stars to streak";
    EXPECT_LE(peaks.size(), 220u) << "too many: the streaks would smear";
    EXPECT_GE(cyan, 3);
    EXPECT_GE(pink, 3);
    // Apart from each other, also across the seams the texture repeats over.
    for (std::size_t i = 0; i < peaks.size(); ++i)
        for (std::size_t j = i + 1; j < peaks.size(); ++j) {
            const int dx = std::abs(peaks[i].first - peaks[j].first), dy = std::abs(peaks[i].second - peaks[j].second);
            EXPECT_GE(std::hypot(std::min(dx, 256 - dx), std::min(dy, 256 - dy)), 4.0f)
                << "stars at (" << peaks[i].first << ", " << peaks[i].second << ") and (" << peaks[j].first << ", "
                << peaks[j].second << ") cluster";
        }
}

}  // namespace
