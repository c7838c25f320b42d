// The first stage's turret, mine and boss models and the beam texture as baked: each stays within the size
// and height the game draws it at (shots fly at y 12.5 and must stay in front of the muzzles), the spine's
// four tips are where the gonds and the beams expect them in every frame, every model explodes from its own
// bursts as DEATH begins, and the beam texture tiles with its filaments along v.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/art/BakedArt.h"

namespace {

using namespace bakedart;

struct Extent {
    float top = -1e9f, bottom = 1e9f, radius = 0;
};

// How far the mesh reaches in the frames an animation plays.
Extent Reach(const ModelFileData& m, const ModelFileAnimation& a) {
    Extent e;
    for (const ModelKeyframe& k : a.keyframes) {
        const std::vector<float>& v = m.frames.at(k.meshFrame).vertices;
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            e.top = std::max(e.top, v[i + 1]);
            e.bottom = std::min(e.bottom, v[i + 1]);
            e.radius = std::max(e.radius, std::hypot(v[i], v[i + 2]));
        }
    }
    return e;
}

TEST(NebulaEnemyArt, ModelsKeepTheirSizeAndStayUnderTheShots) {
    struct Case {
        const char* file;
        float minRadius, maxRadius;  // across the play plane
        float maxTop;                // highest point of any IDLE frame
    };
    const Case cases[] = {
        {"pot.avr2", 60, 65, 8},       // hit circle 64; under the shots also at the mid-boss's 1.25
        {"mine.avr2", 14, 17, 17},     // it tumbles: as high as it is wide
        {"core.avr2", 78, 83, 10},     // hit circle 80
        {"gond.avr2", 45, 49, 8},      // hit circle 50
        {"spine.avr2", 180, 200, -1},  // arms 165 with the sockets round the tips, under core and gonds
    };
    for (const Case& c : cases) {
        ModelFileData m;
        ASSERT_TRUE(LoadModel(c.file, &m)) << c.file;
        EXPECT_GT(m.header.triangleCount, 100) << c.file;
        const ModelFileAnimation* idle = FindAnimation(m, "IDLE");
        ASSERT_NE(idle, nullptr) << c.file;
        ASSERT_GE(idle->keyframes.size(), 2u) << c.file << ": IDLE moves";
        const Extent e = Reach(m, *idle);
        EXPECT_GE(e.radius, c.minRadius) << c.file;
        EXPECT_LE(e.radius, c.maxRadius) << c.file;
        EXPECT_LE(e.top, c.maxTop) << c.file;
    }
}

TEST(NebulaEnemyArt, SpineTipsSitAtTheArmEndsInOrderRoundTheCrossInEveryFrame) {
    ModelFileData m;
    ASSERT_TRUE(LoadModel("spine.avr2", &m));
    ASSERT_EQ(m.header.tagCount, 4) << "the boss reads tag frames 0 to 4";
    for (std::size_t f = 0; f < m.frames.size(); ++f) {
        const std::vector<ModelTag>& tags = m.frames[f].tags;
        ASSERT_EQ(tags.size(), 4u);
        float turned = 0;
        for (int k = 0; k < 4; ++k) {
            const ModelTag& t = tags[k];
            EXPECT_NEAR(std::hypot(t.position[0], t.position[2]), 165.0f, 0.01f) << "frame " << f << " tip " << k;
            EXPECT_NEAR(t.position[1], 0.0f, 1e-4f) << "frame " << f << " tip " << k;
            EXPECT_NEAR(t.rotation[3], 1.0f, 1e-6f) << "frame " << f << " tip " << k << " is turned";
            // Neighbouring tips a quarter turn apart, all the same way round.
            const ModelTag& n = tags[(k + 1) % 4];
            float step = std::atan2(n.position[0], n.position[2]) - std::atan2(t.position[0], t.position[2]);
            step = std::remainder(step, 6.2831853f);
            EXPECT_NEAR(std::fabs(step), 1.5707963f, 1e-3f) << "frame " << f << " tips " << k << ", " << (k + 1) % 4;
            turned += step;
        }
        EXPECT_NEAR(std::fabs(turned), 6.2831853f, 1e-3f) << "frame " << f << ": the tips go once round";
    }
}

TEST(NebulaEnemyArt, DeathOpensTheModelsOwnExplosionAndNothingKeepsEmittingAfterIt) {
    struct Case {
        const char* file;
        float scale;  // bosses' explosions are three times an enemy's
    };
    const Case cases[] = {{"pot.avr2", 1}, {"mine.avr2", 1}, {"core.avr2", 3}, {"spine.avr2", 3}, {"gond.avr2", 3}};
    for (const Case& c : cases) {
        ModelFileData m;
        ASSERT_TRUE(LoadModel(c.file, &m)) << c.file;
        const ModelFileAnimation* death = FindAnimation(m, "DEATH");
        ASSERT_NE(death, nullptr) << c.file;
        ASSERT_EQ(death->keyframes.size(), 1u) << c.file;
        EXPECT_LT(death->keyframes[0].duration, 0) << c.file << ": DEATH holds";
        float burst = 0, live = 0;
        for (const ModelFileEmitter& e : m.emitters) {
            const bool opensAtDeath = e.windowStart < death->clockStart && e.windowEnd > death->clockStart;
            if (opensAtDeath) {
                burst += e.burst;
                EXPECT_EQ(e.rate, 0) << c.file << " " << e.name << ": the explosion is a burst";
                live = std::max(live, e.lifeBase + e.lifeRange);
            } else {
                EXPECT_LT(e.windowEnd, death->clockStart - 0.3f) << c.file << " " << e.name << " still emits";
            }
        }
        EXPECT_GE(burst, 41 * c.scale) << c.file << ": sparks, glows and fire";
        EXPECT_LE(live, 0.8f) << c.file << ": a long explosion delays the removal";
    }
}

TEST(NebulaEnemyArt, BeamTextureTilesBothWaysWithFilamentsAlongV) {
    const std::vector<char> bytes = ReadStaged("beam.jpg");
    d3dx9::DecodedImage image;
    ASSERT_TRUE(!bytes.empty() && d3dx9::DecodeImage(bytes.data(), bytes.size(), &image));
    ASSERT_EQ(image.header.width, 256u);
    ASSERT_EQ(image.header.height, 256u);
    auto at = [&](int x, int y) {  // grey level: red, green and blue differ by JPEG noise only
        const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * 256 + x) * 4];
        EXPECT_LE(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}), 12);
        return (p[0] + p[1] + p[2]) / 3.0f;
    };
    // Across the seams the picture goes on as it does between any two neighbouring texels.
    float seamU = 0, seamV = 0, insideU = 0, insideV = 0, sum = 0, brightest = 0;
    for (int i = 0; i < 256; ++i) {
        seamU += std::fabs(at(255, i) - at(0, i));
        seamV += std::fabs(at(i, 255) - at(i, 0));
        insideU += std::fabs(at(127, i) - at(128, i));
        insideV += std::fabs(at(i, 127) - at(i, 128));
    }
    EXPECT_LE(seamU, 2 * insideU + 256 * 2) << "u seam";
    EXPECT_LE(seamV, 2 * insideV + 256 * 2) << "v seam";
    // Filaments along v: the picture changes far more across (u) than along (v).
    float acrossChange = 0, alongChange = 0;
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 255; ++x) {
            acrossChange += std::fabs(at(x + 1, y) - at(x, y));
            alongChange += std::fabs(at(y, x + 1) - at(y, x));
        }
    EXPECT_GT(acrossChange, 2.5f * alongChange);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            sum += at(x, y);
            brightest = std::max(brightest, at(x, y));
        }
    const float mean = sum / (256 * 256);
    EXPECT_GE(brightest, 230) << "bright filament cores";
    EXPECT_GE(mean, 50) << "the red glow strips need some body";
    EXPECT_LE(mean, 150) << "mostly dark between the filaments";
}

}  // namespace
