// The first stage's enemies as baked. Models: the hit outline (tag frames 1..n) is a simple polygon whose
// corners lie on the hull in every frame IDLE plays; the shots, which fly at y 12.5 and are depth-tested,
// leave every gun clear of the hull, also at the mid-boss scale (which fires from the model's origin); and
// the death opens one explosion. Textures: the cells stay within the albedo the lighting expects, hulls
// look alike on both sides, the boss livery is darker with a hotter glow, and the boss parts are painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/art/BakedArt.h"

namespace {

using namespace bakedart;

struct EnemyModel {
    const char* file;
    int outline;            // tag frames 1..outline form the hit polygon (0: a circle collider)
    std::vector<int> guns;  // tag frames the weapons fire from
    bool midBoss;           // also drawn at 1.25, firing from the origin
    float width, length;    // the size the model is made to
};

const EnemyModel kEnemies[] = {
    {"fighter.avr2", 3, {1}, true, 44, 48},
    {"ceptor.avr2", 0, {1, 2}, false, 44, 44},
    {"bird.avr2", 8, {1, 2, 8}, true, 96, 56},
    {"rabbit.avr2", 7, {2, 7}, true, 72, 76},
};

TEST(Stage1EnemyModels, OutlinesAreSimplePolygonsOnTheHullInEveryIdleFrame) {
    ForEachModel(kEnemies, [&](const EnemyModel& e, const ModelFileData& m) {
        const std::vector<int> frames = IdleFrames(m);
        ASSERT_FALSE(frames.empty());
        for (int frame : frames) {
            const ModelFileFrame& f = m.frames[frame];
            // The size: the box of the frame's vertices from above.
            const Bounds box = BoundsOf(f);
            EXPECT_NEAR(box.Size(0), e.width, e.width * 0.08f) << "width in frame " << frame;
            EXPECT_NEAR(box.Size(2), e.length, e.length * 0.08f) << "length in frame " << frame;
            if (e.outline == 0) continue;
            ASSERT_GE(f.tags.size(), static_cast<std::size_t>(e.outline));
            const std::vector<Point> polygon = ExpectSimpleOutline(f, e.outline, frame);
            for (int k = 0; k < e.outline; ++k)
                EXPECT_TRUE(OnHull(m, f, polygon[k])) << "tag frame " << k + 1 << " is off the hull in frame " << frame;
            // The outline covers the body, not a sliver of it.
            EXPECT_GT(Area(polygon), 0.3f * e.width * e.length) << "frame " << frame;
        }
    });
}

TEST(Stage1EnemyModels, GunsAndTheMidBossOriginStayClearOfTheShotsPlane) {
    constexpr float kShotPlane = 10.0f;  // shots fly at 12.5; hull tops near a muzzle stay below 10
    ForEachModel(kEnemies, [&](const EnemyModel& e, const ModelFileData& m) {
        for (int frame : IdleFrames(m)) {
            const ModelFileFrame& f = m.frames[frame];
            for (int gun : e.guns) {
                ASSERT_LE(static_cast<std::size_t>(gun), f.tags.size());
                const float* p = f.tags[gun - 1].position;
                EXPECT_LE(HighestNear(f, p[0], p[2], 8.0f), kShotPlane) << "gun at tag frame " << gun;
                EXPECT_LE(p[1], kShotPlane) << "gun at tag frame " << gun;
            }
            if (e.midBoss) EXPECT_LE(HighestNear(f, 0, 0, 10.0f) * 1.25f, kShotPlane) << "mid-boss origin";
        }
    });
}

TEST(Stage1EnemyModels, DeathOpensOneExplosionThatDiesOutQuickly) {
    ForEachModel(kEnemies, [&](const EnemyModel& e, const ModelFileData& m) {
        ExpectDeathExplosion(m, 1.0f, 40.0f);
        int continuous = 0;
        for (const ModelFileEmitter& em : m.emitters)
            if (em.windowStart < 99.0f) {
                ++continuous;
                EXPECT_GT(em.rate, 0.0f) << em.name;
                EXPECT_LE(em.rate * (em.lifeBase + em.lifeRange), 40.0f) << em.name << ": too many live particles";
            }
        EXPECT_GE(continuous, 1) << "every stage-1 enemy glows somewhere while it flies";
    });
}

TEST(Stage1EnemyTextures, CellsKeepTheirAlbedoAndTheBossLiveryIsDarkerWithAHotterGlow) {
    Texture stage, boss;
    ASSERT_TRUE(LoadTexture("enemies.jpg", &stage));
    ASSERT_TRUE(LoadTexture("enemies_boss.jpg", &boss));
    ExpectLiveries(stage, boss, LiveryCells(false, false));

    ExpectGlowAndEye(stage, boss);
}

TEST(Stage1EnemyTextures, BossPartsArePaintedAndTheirShapesRead) {
    Texture boss, stage;
    ASSERT_TRUE(LoadTexture("enemies_boss.jpg", &boss));
    ASSERT_TRUE(LoadTexture("enemies.jpg", &stage));
    ExpectBossPanels(boss, stage);
    // The eye (B4 1): a hot amber-red pupil in a dark rim.
    const std::uint8_t* pupil = boss.At(2 * 64 + 64, 4 * 64 + 64);
    EXPECT_GT(pupil[2], 200);             // red
    EXPECT_GT(pupil[2], pupil[0] + 100);  // far more red than blue
    EXPECT_LT(boss.Luminance(2 * 64 + 4, 4 * 64 + 64), 0.3f);
    // The vents (B4 2) glow between dark slats: both extremes in one panel.
    const CellStats vents = Stats(boss, 4, 4, 2, 2);
    EXPECT_GT(vents.spread, 0.15f);
    // The gond's blades (B6 0) are not round-symmetric: a turn of half a blade (of six) changes them.
    float change = 0;
    for (int r = 20; r < 60; r += 4)
        for (int a = 0; a < 36; ++a) {
            const float angle = a * 6.2831853f / 36, turned = angle + 6.2831853f / 12;
            auto at = [&](float phi) {
                return boss.Luminance(64 + static_cast<int>(r * std::cos(phi)),
                                      6 * 64 + 64 + static_cast<int>(r * std::sin(phi)));
            };
            change += std::fabs(at(angle) - at(turned));
        }
    EXPECT_GT(change / (10 * 36), 0.04f) << "the blades would not show their spin";
}

}  // namespace
