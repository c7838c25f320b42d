// Checks the stage art tests share on the files the baker wrote into the staging folder (the including
// test defines SKYVORN_DATA_STAGING): models and textures loaded from there, hit outlines on the play
// plane, heights near a point, and the statistics of atlas cells on the shared 8 x 8 layout.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/ModelFile.h"
#include "platform/d3dx9/ImageDecoder.h"

namespace bakedart {

inline std::vector<char> ReadStaged(const std::string& name) {
    std::ifstream file(std::string(SKYVORN_DATA_STAGING) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline bool LoadModel(const std::string& name, ModelFileData* out) {
    const std::vector<char> bytes = ReadStaged(name);
    return !bytes.empty() && ParseModelFile(bytes.data(), bytes.size(), out);
}

inline const ModelFileAnimation* FindAnimation(const ModelFileData& m, const char* name) {
    for (const ModelFileAnimation& a : m.animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Each model of `models` (rows with a `file`) loaded under a trace of its file and handed to
// `check(row, model)`; a model that cannot be loaded fails the test and ends it.
template <class Models, class Check>
void ForEachModel(const Models& models, Check check) {
    for (const auto& row : models) {
        SCOPED_TRACE(row.file);
        ModelFileData m;
        ASSERT_TRUE(LoadModel(row.file, &m));
        check(row, m);
    }
}

// A stage model as its art is made: its size, hit outline, muzzles and explosion.
struct StageModel {
    const char* file;
    float width, length;    // across and along the play plane (0: not checked)
    float radius;           // the farthest vertex from the origin seen from above (0: not checked)
    int outline;            // tag frames 1..outline form the hit polygon (0: a circle collider)
    std::vector<int> guns;  // tag frames the weapons fire from (0: the model's origin)
    bool midBoss;           // also drawn at 1.25, firing from the origin
    float explosion;        // the explosion's size against an enemy's
    float maxLive;          // particles alive at once while it flies
};

// A point of the play plane.
struct Point {
    float x, z;
};

inline float Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

inline bool SegmentsCross(Point a, Point b, Point c, Point d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

inline float Area(const std::vector<Point>& p) {
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.z - b.x * a.z;
    }
    return std::fabs(area) * 0.5f;
}

// The point lies under (or over) a triangle of the frame, seen from above.
inline bool OnHull(const ModelFileData& m, const ModelFileFrame& f, Point p) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Point c[3];
        for (int k = 0; k < 3; ++k) c[k] = {f.vertices[m.indices[t + k] * 6], f.vertices[m.indices[t + k] * 6 + 2]};
        const float d1 = Cross(c[0], c[1], p), d2 = Cross(c[1], c[2], p), d3 = Cross(c[2], c[0], p);
        const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive)) return true;
    }
    return false;
}

// The mesh frames IDLE plays.
inline std::vector<int> IdleFrames(const ModelFileData& m) {
    std::vector<int> frames;
    if (const ModelFileAnimation* idle = FindAnimation(m, "IDLE"))
        for (const ModelKeyframe& k : idle->keyframes) frames.push_back(k.meshFrame);
    return frames;
}

// The highest vertex within `radius` of (x, z), seen from above.
inline float HighestNear(const ModelFileFrame& f, float x, float z, float radius) {
    float top = -1e9f;
    for (std::size_t i = 0; i + 5 < f.vertices.size(); i += 6)
        if (std::hypot(f.vertices[i] - x, f.vertices[i + 2] - z) < radius) top = std::max(top, f.vertices[i + 1]);
    return top;
}

// How far the farthest vertex of a frame lies from the model's axis, seen from above.
inline float FarthestFromOrigin(const ModelFileFrame& f) {
    float r = 0;
    for (std::size_t i = 0; i + 5 < f.vertices.size(); i += 6)
        r = std::max(r, std::hypot(f.vertices[i], f.vertices[i + 2]));
    return r;
}

// The box of a frame's vertices.
struct Bounds {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    float Size(int axis) const { return hi[axis] - lo[axis]; }
};
inline Bounds BoundsOf(const ModelFileFrame& f) {
    Bounds b;
    for (std::size_t i = 0; i + 5 < f.vertices.size(); i += 6)
        for (int a = 0; a < 3; ++a)
            b.lo[a] = std::min(b.lo[a], f.vertices[i + a]), b.hi[a] = std::max(b.hi[a], f.vertices[i + a]);
    return b;
}

// Tag frames 1..count of a frame as a polygon of the play plane, expected to be simple (no two edges that
// are not neighbours cross); failures name `frame`.
inline std::vector<Point> ExpectSimpleOutline(const ModelFileFrame& f, int count, int frame) {
    std::vector<Point> polygon;
    for (int k = 0; k < count && k < static_cast<int>(f.tags.size()); ++k)
        polygon.push_back({f.tags[k].position[0], f.tags[k].position[2]});
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            EXPECT_FALSE(SegmentsCross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n]))
                << "outline edges " << i + 1 << " and " << j + 1 << " cross in frame " << frame;
        }
    return polygon;
}

// In every frame IDLE plays: the model's box from above is width x length (within 8 %) and, when `outline`
// is above 0, tag frames 1..outline form a simple polygon with its corners on the hull, covering at least
// 30 % of that box.
inline void ExpectOutlineOnTheHull(const ModelFileData& m, int outline, float width, float length) {
    const std::vector<int> frames = IdleFrames(m);
    ASSERT_FALSE(frames.empty());
    for (int frame : frames) {
        const ModelFileFrame& f = m.frames[frame];
        const Bounds box = BoundsOf(f);
        EXPECT_NEAR(box.Size(0), width, width * 0.08f) << "width in frame " << frame;
        EXPECT_NEAR(box.Size(2), length, length * 0.08f) << "length in frame " << frame;
        if (outline == 0) continue;
        ASSERT_GE(f.tags.size(), static_cast<std::size_t>(outline));
        const std::vector<Point> polygon = ExpectSimpleOutline(f, outline, frame);
        for (int k = 0; k < outline; ++k)
            EXPECT_TRUE(OnHull(m, f, polygon[k])) << "tag frame " << k + 1 << " is off the hull in frame " << frame;
        EXPECT_GT(Area(polygon), 0.3f * width * length) << "the outline covers a sliver of the body in frame " << frame;
    }
}

// In every frame IDLE plays, the model drawn at `scale`: each muzzle (a tag frame, 0 the model's origin) and
// the hull within 8 units of it stay below y 10, since the shots fly at 12.5 and are depth-tested; a mid-boss
// fires from its origin at 1.25 as well.
inline void ExpectMuzzlesClearOfTheShots(const ModelFileData& m, const std::vector<int>& guns, float scale,
                                         bool midBoss) {
    constexpr float kShotPlane = 10.0f;
    for (int frame : IdleFrames(m)) {
        const ModelFileFrame& f = m.frames[frame];
        for (int gun : guns) {
            ASSERT_LE(static_cast<std::size_t>(gun), f.tags.size());
            const float x = gun ? f.tags[gun - 1].position[0] : 0, z = gun ? f.tags[gun - 1].position[2] : 0;
            EXPECT_LE(HighestNear(f, x, z, 8.0f / scale) * scale, kShotPlane) << "muzzle at tag frame " << gun;
            if (gun) EXPECT_LE(f.tags[gun - 1].position[1] * scale, kShotPlane) << "muzzle at tag frame " << gun;
        }
        if (midBoss) EXPECT_LE(HighestNear(f, 0, 0, 10.0f) * 1.25f, kShotPlane) << "mid-boss origin";
    }
}

// DEATH opens one explosion of bursts (sparks part_13, glows part_11, fire part_20, `scale` times an
// enemy's 30, 3 and 8) that dies out within a second; every other emitter runs continuously, closes before
// DEATH starts, and keeps at most `maxLive` particles alive in all.
inline void ExpectDeathExplosion(const ModelFileData& m, float scale, float maxLive) {
    const ModelFileAnimation* death = FindAnimation(m, "DEATH");
    ASSERT_NE(death, nullptr);
    ASSERT_EQ(death->keyframes.size(), 1u);
    EXPECT_LT(death->keyframes[0].duration, 0) << "DEATH holds";
    float sparks = 0, glows = 0, fire = 0, longest = 0, live = 0;
    for (const ModelFileEmitter& em : m.emitters) {
        if (em.windowStart <= death->clockStart && em.windowEnd > death->clockStart) {
            EXPECT_EQ(em.rate, 0.0f) << em.name << ": an explosion bursts once";
            const int texture = em.textureRow * 10 + em.textureColumn;
            (texture == 13 ? sparks : texture == 11 ? glows : texture == 20 ? fire : longest) += em.burst;
            longest = std::max(longest, em.lifeBase + em.lifeRange);
        } else {
            EXPECT_LT(em.windowEnd, death->clockStart - 0.3f) << em.name << " still emits when DEATH starts";
            live += em.rate * (em.lifeBase + em.lifeRange) + em.burst;
        }
    }
    EXPECT_GE(sparks, 30.0f * scale);
    EXPECT_GE(glows, 3.0f * scale);
    EXPECT_GE(fire, 8.0f * scale);
    EXPECT_LE(longest, 1.0f) << "a long explosion holds the dead enemy in the lists";
    EXPECT_LE(live, maxLive) << "too many live particles while it flies";
}

// A decoded texture with luminance access (0..1).
struct Texture {
    d3dx9::DecodedImage image;
    int Width() const { return static_cast<int>(image.header.width); }
    int Height() const { return static_cast<int>(image.header.height); }
    const std::uint8_t* At(int x, int y) const {
        return &image.pixels[(static_cast<std::size_t>(y) * Width() + x) * 4];  // B, G, R, A
    }
    float Luminance(int x, int y) const {
        const std::uint8_t* p = At(x, y);
        return (0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2]) / 255.0f;
    }
};

inline bool LoadTexture(const std::string& name, Texture* out) {
    const std::vector<char> bytes = ReadStaged(name);
    return !bytes.empty() && d3dx9::DecodeImage(bytes.data(), bytes.size(), &out->image);
}

// Statistics of a rectangle of 64-pixel cells, 2 texels in from its border (where the models sample).
struct CellStats {
    float mean = 0, dark = 0, spread = 0, mirror = 0;  // dark: the 1st percentile; mirror: mean |L - L(mirrored)|
    float red = 0, green = 0, blue = 0, alpha = 0;     // mean channels, 0..1
};
inline CellStats Stats(const Texture& t, int column, int row, int width = 1, int height = 1) {
    std::vector<float> values;
    CellStats s;
    float mirror = 0;
    const int x0 = column * 64 + 2, x1 = (column + width) * 64 - 2, y0 = row * 64 + 2, y1 = (row + height) * 64 - 2;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            values.push_back(t.Luminance(x, y));
            mirror += std::fabs(t.Luminance(x, y) - t.Luminance(x0 + x1 - 1 - x, y));
            const std::uint8_t* p = t.At(x, y);
            s.red += p[2] / 255.0f, s.green += p[1] / 255.0f, s.blue += p[0] / 255.0f, s.alpha += p[3] / 255.0f;
        }
    const float count = static_cast<float>(values.size());
    for (float v : values) s.mean += v;
    s.mean /= count;
    s.red /= count, s.green /= count, s.blue /= count, s.alpha /= count;
    for (float v : values) s.spread += (v - s.mean) * (v - s.mean);
    s.spread = std::sqrt(s.spread / count);
    s.mirror = mirror / count;
    std::sort(values.begin(), values.end());
    s.dark = values[values.size() / 100];
    return s;
}

struct CellCheck {
    const char* what;
    int column, row, size;  // size 1: a cell, 2: a 2 x 2 decal
    bool symmetric;         // hull cells spread over mirrored parts
};

// The cells of rows 0-3 of the shared layout with whether each must look the same mirrored.
inline std::vector<CellCheck> LiveryCells(bool skinSymmetric, bool firstDecalSymmetric) {
    return {
        {"hull", 0, 0, 1, true},
        {"dark hull", 1, 0, 1, true},
        {"accent", 2, 0, 1, true},
        {"trim", 3, 0, 1, true},
        {"plating", 4, 0, 1, true},
        {"belly", 5, 0, 1, false},
        {"skin", 0, 1, 1, skinSymmetric},
        {"membrane", 1, 1, 1, true},
        {"crystal", 2, 1, 1, true},
        {"stripes", 3, 1, 1, true},
        {"vents", 4, 1, 1, true},
        {"nozzle", 5, 1, 1, true},
        {"decal 0", 0, 2, 2, firstDecalSymmetric},
        {"decal 1", 2, 2, 2, true},
        {"decal 2", 4, 2, 2, true},
        {"decal 3", 6, 2, 2, true},
    };
}

// An enemy atlas and its boss texture: 512 x 512; every livery cell within the albedo the lighting expects
// (no black a hit flash cannot lift, no white that burns out), painted, symmetric where it must be; the
// mid-boss livery darker than the stage's.
inline void ExpectLiveries(const Texture& stage, const Texture& boss, const std::vector<CellCheck>& cells) {
    for (const Texture* t : {&stage, &boss}) {
        EXPECT_EQ(t->Width(), 512);
        EXPECT_EQ(t->Height(), 512);
    }
    float stageHull = 0, bossHull = 0;
    for (const CellCheck& c : cells)
        for (const Texture* t : {&stage, &boss}) {
            SCOPED_TRACE(std::string(c.what) + (t == &boss ? " (boss livery)" : ""));
            const CellStats s = Stats(*t, c.column, c.row, c.size, c.size);
            EXPECT_GE(s.dark, 0.15f);
            EXPECT_GE(s.mean, t == &boss ? 0.28f : 0.33f);
            EXPECT_LE(s.mean, 0.82f);
            EXPECT_GT(s.spread, 0.01f) << "a flat cell";
            if (c.symmetric) EXPECT_LE(s.mirror, 0.03f) << "not the same on both sides";
            if (c.row == 0 && c.column < 6) (t == &boss ? bossHull : stageHull) += s.mean;
        }
    EXPECT_LT(bossHull, stageHull * 0.92f) << "the mid-boss livery must be darker";
}

// Glow (row 0, column 6): a bright centre in both liveries, hotter (nearer white) in the boss livery, whose
// rim runs redder; the eye (column 7) is dark round a bright pupil.
inline void ExpectGlowAndEye(const Texture& stage, const Texture& boss) {
    const CellStats stageGlow = Stats(stage, 6, 0), bossGlow = Stats(boss, 6, 0);
    EXPECT_GT(stage.Luminance(6 * 64 + 32, 32), 0.8f);
    EXPECT_GT(boss.Luminance(6 * 64 + 32, 32), stage.Luminance(6 * 64 + 32, 32));
    EXPECT_GT(stageGlow.mean, 0.5f);
    auto redness = [](const Texture& t, int x, int y) {  // red over green at a point
        const std::uint8_t* p = t.At(x, y);
        return static_cast<float>(p[2]) / std::max(1.0f, static_cast<float>(p[1]));
    };
    EXPECT_GT(redness(boss, 6 * 64 + 4, 32), redness(stage, 6 * 64 + 4, 32)) << "the boss glow runs redder at its rim";
    EXPECT_GE(bossGlow.mean, stageGlow.mean * 0.9f);
    for (const Texture* t : {&stage, &boss}) {
        EXPECT_GT(t->Luminance(7 * 64 + 32, 32), 0.5f) << "the eye's pupil";
        EXPECT_LT(t->Luminance(7 * 64 + 4, 4), 0.3f) << "the eye's dark rim";
    }
}

// The boss parts of rows 4-7 are painted within the albedo the lighting expects, and rows 4-7 of the
// ordinary atlas carry none.
inline void ExpectBossPanels(const Texture& boss, const Texture& stage) {
    for (int row : {4, 6})
        for (int panel = 0; panel < 4; ++panel) {
            SCOPED_TRACE("boss panel at row " + std::to_string(row) + ", panel " + std::to_string(panel));
            const CellStats s = Stats(boss, panel * 2, row, 2, 2);
            EXPECT_GT(s.spread, 0.03f) << "not painted";
            EXPECT_GE(s.dark, 0.15f);
        }
    EXPECT_LT(Stats(stage, 0, 4, 8, 4).spread, 0.02f);
}

}  // namespace bakedart
