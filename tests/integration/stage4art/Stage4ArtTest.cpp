// The fourth stage's art as baked. Models: each keeps the size it is made to; its hit outline (tag frames
// 1..n) is a simple polygon on the hull in every frame IDLE plays; the shots, which fly at y 12.5 and are
// depth-tested, leave every muzzle clear of the hull, also at the mid-boss scale; the death opens one
// explosion (three times an enemy's for the boss). The outline twins carry their look's outline and nothing
// to draw; the mine crackles from its antenna tips; the daisy is thin and leaves gaps between its petals for
// the bodies stacked under it. Textures: the liveries keep their albedo in the stage's own palette (gold
// glow, ivory and bronze against storm blue), and the daisy's panels are painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/art/BakedArt.h"

namespace {

using namespace bakedart;

constexpr float kPi = 3.14159265f;

// The szyszka and the mine roll about their flight axis, so they are round in section and their shots
// leave through their flanks: they have no muzzle to keep clear. The hindus's and the szyszka's outlines
// are those of their twins, which their look models carry too.
const StageModel kModels[] = {
    {"hindus.avr2", 70, 70, 0, 4, {1}, true, 1, 40},     {"szyszka.avr2", 28, 46, 0, 3, {}, false, 1, 40},
    {"lev4_mine.avr2", 0, 0, 15, 0, {}, false, 1, 40},   {"gruszka.avr2", 48, 66, 0, 6, {0}, true, 1, 40},
    {"jackal.avr2", 0, 0, 30, 0, {0}, false, 1, 40},     {"sokowir.avr2", 0, 0, 64, 0, {0}, true, 1, 40},
    {"stokrotka.avr2", 0, 0, 70, 0, {0}, false, 3, 300},
};

TEST(Stage4Models, KeepTheirSizeWithOutlinesOnTheHullInEveryIdleFrame) {
    ForEachModel(kModels, [&](const StageModel& e, const ModelFileData& m) {
        EXPECT_GT(m.header.triangleCount, 40) << "a shape, not a stub";
        const std::vector<int> frames = IdleFrames(m);
        ASSERT_GE(frames.size(), 2u) << "IDLE moves";
        if (e.width > 0) ExpectOutlineOnTheHull(m, e.outline, e.width, e.length);
        for (int frame : frames) {
            const ModelFileFrame& f = m.frames[frame];
            const Bounds box = BoundsOf(f);
            if (e.radius > 0) EXPECT_NEAR(FarthestFromOrigin(f), e.radius, e.radius * 0.06f) << "frame " << frame;
            EXPECT_LT(std::max(box.hi[1], -box.lo[1]), 30.0f) << "too tall for the camera's depth in frame " << frame;
        }
    });
}

TEST(Stage4Models, MuzzlesAndTheMidBossOriginStayClearOfTheShotsPlane) {
    ForEachModel(kModels, [&](const StageModel& e, const ModelFileData& m) {
        ExpectMuzzlesClearOfTheShots(m, e.guns, 1.0f, e.midBoss);
    });
}

TEST(Stage4Models, DeathOpensOneExplosionAndNothingKeepsEmittingAfterIt) {
    ForEachModel(kModels,
                 [&](const StageModel& e, const ModelFileData& m) { ExpectDeathExplosion(m, e.explosion, e.maxLive); });
}

struct Twin {
    const char* look;
    const char* outline;
    int tags;
    float noseZ;  // where f1, the front corner on the centre line, lies
};

TEST(Stage4Models, OutlineTwinsHoldTheLooksOutlineAndNothingToDraw) {
    for (const Twin& t :
         {Twin{"hindus.avr2", "hindus_col.avr2", 4, 30}, Twin{"szyszka.avr2", "szyszka_col.avr2", 3, 21}}) {
        SCOPED_TRACE(t.outline);
        ModelFileData look, points;
        ASSERT_TRUE(LoadModel(t.look, &look));
        ASSERT_TRUE(LoadModel(t.outline, &points));
        EXPECT_EQ(points.header.triangleCount, 0);
        EXPECT_GE(points.header.vertexCount, 1u);
        ASSERT_EQ(points.header.tagCount, t.tags) << "the collider reads tag frames 1 to " << t.tags;
        ASSERT_NE(FindAnimation(points, "IDLE"), nullptr);
        ASSERT_NE(FindAnimation(points, "DEATH"), nullptr) << "the twin plays the look's death with it";
        for (const ModelFileFrame& f : points.frames) {
            ASSERT_EQ(f.tags.size(), static_cast<std::size_t>(t.tags));
            EXPECT_NEAR(f.tags[0].position[0], 0.0f, 1e-4f) << "f1 on the centre line";
            EXPECT_NEAR(f.tags[0].position[2], t.noseZ, 0.5f) << "f1 at the front";
            // Left-right symmetric: every corner has its mirror image among the corners.
            for (const ModelTag& a : f.tags) {
                bool mirrored = false;
                for (const ModelTag& b : f.tags)
                    mirrored |= std::fabs(a.position[0] + b.position[0]) < 1e-3f &&
                                std::fabs(a.position[2] - b.position[2]) < 1e-3f;
                EXPECT_TRUE(mirrored) << "no mirror image for the corner at x " << a.position[0];
                EXPECT_NEAR(a.position[1], 0.0f, 1e-4f) << "the outline lies on the roll axis's plane";
                EXPECT_NEAR(a.rotation[3], 1.0f, 1e-6f) << "outline tags are unrotated";
            }
            ExpectSimpleOutline(f, t.tags, 0);
            // The look carries the same outline, on its hull in every frame IDLE plays.
            for (int frame : IdleFrames(look))
                for (int k = 0; k < t.tags; ++k) {
                    for (int axis = 0; axis < 3; ++axis)
                        EXPECT_NEAR(look.frames[frame].tags[k].position[axis], f.tags[k].position[axis], 1e-3f)
                            << "tag frame " << k + 1 << " of look frame " << frame;
                    EXPECT_TRUE(OnHull(look, look.frames[frame], {f.tags[k].position[0], f.tags[k].position[2]}))
                        << "tag frame " << k + 1 << " off the look's hull in frame " << frame;
                }
        }
    }
    // The hindus's outline is a square of radius 30, f1 the gun at the front.
    ModelFileData points;
    ASSERT_TRUE(LoadModel("hindus_col.avr2", &points));
    for (const ModelTag& tag : points.frames[0].tags)
        EXPECT_NEAR(std::hypot(tag.position[0], tag.position[2]), 30.0f, 0.5f);
}

TEST(Stage4Models, MineCracklesFromEachAntennaTip) {
    ModelFileData m;
    ASSERT_TRUE(LoadModel("lev4_mine.avr2", &m));
    ASSERT_EQ(m.header.tagCount, 3);
    std::vector<bool> crackles(4, false);
    for (const ModelFileEmitter& e : m.emitters)
        if (e.textureRow == 3 && e.textureColumn == 0 && e.rate > 0 && e.originTag >= 1 && e.originTag <= 3)
            crackles[e.originTag] = true;
    for (int tip = 1; tip <= 3; ++tip) {
        EXPECT_TRUE(crackles[tip]) << "no crackle from tag frame " << tip;
        const float* p = m.frames[0].tags[tip - 1].position;
        EXPECT_GT(std::hypot(p[0], p[2]), 10.0f) << "tag frame " << tip << " is not out at an antenna tip";
    }
}

// The fraction of the circle of radius r round the origin that no triangle of the frame covers, seen from
// above, with the frame scaled by `scale` and turned by `turn`.
float UncoveredFraction(const ModelFileData& m, const ModelFileFrame& f, float r, float scale = 1, float turn = 0) {
    constexpr int kSamples = 720;
    int open = 0;
    for (int i = 0; i < kSamples; ++i) {
        const float a = 2 * kPi * i / kSamples - turn;
        open += !OnHull(m, f, {r / scale * std::sin(a), r / scale * std::cos(a)});
    }
    return static_cast<float>(open) / kSamples;
}

TEST(Stage4Models, DaisyIsThinAndItsPetalGapsShowTheBodiesStackedUnderIt) {
    ModelFileData m;
    ASSERT_TRUE(LoadModel("stokrotka.avr2", &m));
    for (int frame : IdleFrames(m)) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const ModelFileFrame& f = m.frames[frame];
        const Bounds box = BoundsOf(f);
        EXPECT_LE(std::max(box.hi[1], -box.lo[1]), 5.0f)
            << "the stacked bodies (20 apart at x 2) would cut into each other";
        // The heart is whole; out among the petals the gaps are real, but the petals still hold the shape.
        EXPECT_LT(UncoveredFraction(m, f, 10), 0.01f);
        for (float r : {30.0f, 45.0f, 60.0f}) {
            const float open = UncoveredFraction(m, f, r);
            EXPECT_GT(open, 0.2f) << "no gaps at radius " << r;
            EXPECT_LT(open, 0.7f) << "the petals are slivers at radius " << r;
        }
    }
    // Stacked as in play, the middle body (x 1.5) shows through the top body's gaps: the two spin at
    // different speeds, so over the turns of one petal's pitch between them its petals fill a good share of
    // the gap points at radius 45 (its radius 30).
    const ModelFileFrame& rest = m.frames[IdleFrames(m)[0]];
    int gaps = 0, showing = 0;
    for (int step = 0; step < 8; ++step) {
        const float turn = 2 * kPi / 14 * step / 8;
        for (int i = 0; i < 720; ++i) {
            const float a = 2 * kPi * i / 720;
            if (OnHull(m, rest, {45 * std::sin(a), 45 * std::cos(a)})) continue;
            ++gaps;
            showing += OnHull(m, rest, {30 * std::sin(a - turn), 30 * std::cos(a - turn)});
        }
    }
    ASSERT_GT(gaps, 0);
    EXPECT_GT(static_cast<float>(showing) / gaps, 0.4f) << "the body under it hides in the gaps too";
    // The boss is the stage's largest model.
    for (const char* other : {"sokowir.avr2", "hindus.avr2", "gruszka.avr2"}) {
        ModelFileData o;
        ASSERT_TRUE(LoadModel(other, &o));
        EXPECT_GT(FarthestFromOrigin(rest), FarthestFromOrigin(o.frames[0])) << other;
    }
}

TEST(Stage4Textures, LiveriesKeepTheirAlbedoInTheStagesOwnPalette) {
    Texture stage, boss, nebula, warp;
    ASSERT_TRUE(LoadTexture("enemies_4.jpg", &stage));
    ASSERT_TRUE(LoadTexture("enemies_4_boss.jpg", &boss));
    ASSERT_TRUE(LoadTexture("enemies.jpg", &nebula));
    ASSERT_TRUE(LoadTexture("enemies_3.jpg", &warp));
    ExpectLiveries(stage, boss, LiveryCells(true, true));
    ExpectGlowAndEye(stage, boss);
    // Gold glow: yellower than the first stage's amber, nothing like the third stage's cyan.
    const CellStats glow = Stats(stage, 6, 0), amber = Stats(nebula, 6, 0), cyan = Stats(warp, 6, 0);
    EXPECT_GT(glow.red, glow.blue + 0.3f);
    EXPECT_GT(glow.green, glow.blue + 0.25f);
    EXPECT_GT(glow.green / glow.red, amber.green / amber.red + 0.03f);
    EXPECT_GT(cyan.blue, cyan.red) << "the stages' glows would look alike";
    // Brass against blue: ivory hull and bronze accent warm, the dark hull and the belly storm blue.
    for (const Texture* t : {&stage, &boss}) {
        SCOPED_TRACE(t == &boss ? "boss livery" : "stage livery");
        const CellStats hull = Stats(*t, 0, 0), dark = Stats(*t, 1, 0), accent = Stats(*t, 2, 0),
                        belly = Stats(*t, 5, 0);
        EXPECT_GT(hull.red, hull.blue + 0.05f);
        EXPECT_GT(accent.red, accent.green + 0.1f);
        EXPECT_GT(accent.green, accent.blue + 0.05f);
        EXPECT_GT(dark.blue, dark.red + 0.15f);
        EXPECT_GT(belly.blue, belly.red + 0.1f);
    }
}

TEST(Stage4Textures, DaisyPanelsArePaintedInPetalWhiteLilacAndGold) {
    Texture boss, stage;
    ASSERT_TRUE(LoadTexture("enemies_4_boss.jpg", &boss));
    ASSERT_TRUE(LoadTexture("enemies_4.jpg", &stage));
    ExpectBossPanels(boss, stage);
    // Petal tops (B4 0): near white, shading towards lilac (more blue than green) at the edges.
    const CellStats petal = Stats(boss, 0, 4, 2, 2), under = Stats(boss, 0, 6, 2, 2);
    EXPECT_GT(petal.mean, 0.7f);
    EXPECT_GT(boss.Luminance(64, 4 * 64 + 64), boss.Luminance(6, 4 * 64 + 64)) << "the petal darkens to its edge";
    const std::uint8_t* edge = boss.At(6, 4 * 64 + 64);
    EXPECT_GT(edge[0], edge[1]) << "the petal's edge is not lilac";
    EXPECT_LT(under.mean, petal.mean) << "the undersides are the shaded side";
    EXPECT_GT(under.blue, under.green + 0.05f);
    // The heart (B4 1): gold, with seeds that read (a spread of light and dark).
    const CellStats heart = Stats(boss, 2, 4, 2, 2);
    EXPECT_GT(heart.red, heart.blue + 0.4f);
    EXPECT_GT(heart.green, heart.blue + 0.25f);
    EXPECT_GT(heart.spread, 0.06f) << "the seeds do not read";
}

}  // namespace
