// Shapes for the hard-surface enemies of the first stage, built on the mesh kit: solids of revolution about
// the vertical axis (seen from above they are discs, rings and sectors), slabs with chamfered top edges, cones,
// and a planar mapping that spreads one picture of the atlas over a whole part as the camera sees it from
// above. The explosion bursts every model of the stage shares are here too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/play/ModelParts.h"
#include "tools/baker/MeshKit.h"

namespace hardware {

using baker::Mesh;
using baker::Point2;
using baker::TexCoord;
using baker::UvRect;
using baker::Vec3;

constexpr float kPi = 3.14159265f;

// A texture coordinate for a vertex position.
using UvMap = std::function<TexCoord(Vec3)>;

// The square of half-size `half` about (cx, cz) of the play plane, seen from above, laid over `rect`
// (+Z is the top of the picture, +X its right).
inline UvMap Planar(const UvRect& rect, float half, float cx = 0, float cz = 0) {
    return [=](Vec3 p) {
        const float s = std::clamp((p.x - cx) / (2 * half) + 0.5f, 0.0f, 1.0f);
        const float t = std::clamp(0.5f - (p.z - cz) / (2 * half), 0.0f, 1.0f);
        return TexCoord{rect.u0 + s * (rect.u1 - rect.u0), rect.v0 + t * (rect.v1 - rect.v0)};
    };
}

// 0 -> 1 -> 0 over each of `turns` parts of a turn round (cx, cz): continuous at every seam, so a picture laid
// by it round a ring repeats mirrored 2 x `turns` times.
inline float MirroredTurn(Vec3 p, float turns, float cx, float cz) {
    const float a = (std::atan2(p.x - cx, p.z - cz) / (2 * kPi) + 0.5f) * turns;
    return 1 - std::fabs(2 * (a - std::floor(a)) - 1);
}

// The picture of `rect` laid round the vertical axis (u by angle, mirrored) and over the heights y1 (v0)
// down to y0 (v1), for bands round a part.
inline UvMap Banded(const UvRect& rect, float y0, float y1, float turns, float cx = 0, float cz = 0) {
    return [=](Vec3 p) {
        const float t = std::clamp((y1 - p.y) / (y1 - y0), 0.0f, 1.0f);
        const float s = MirroredTurn(p, turns, cx, cz);
        return TexCoord{rect.u0 + s * (rect.u1 - rect.u0), rect.v0 + t * (rect.v1 - rect.v0)};
    };
}

// The picture of `rect` laid round a ring seen from above: u by angle (mirrored), v by the distance from the
// axis, r0 at v0 and r1 at v1.
inline UvMap Polar(const UvRect& rect, float r0, float r1, float turns, float cx = 0, float cz = 0) {
    return [=](Vec3 p) {
        const float r = std::hypot(p.x - cx, p.z - cz);
        const float t = std::clamp((r - r0) / (r1 - r0), 0.0f, 1.0f);
        const float s = MirroredTurn(p, turns, cx, cz);
        return TexCoord{rect.u0 + s * (rect.u1 - rect.u0), rect.v0 + t * (rect.v1 - rect.v0)};
    };
}

// A sub-rectangle of `rect`: the fractions (s0, t0) to (s1, t1) of its width and height.
inline UvRect Part(const UvRect& rect, float s0, float t0, float s1, float t1) {
    const float w = rect.u1 - rect.u0, h = rect.v1 - rect.v0;
    return {rect.u0 + s0 * w, rect.v0 + t0 * h, rect.u0 + s1 * w, rect.v0 + t1 * h};
}

// One point of a profile: distance from the axis and height.
struct RingPoint {
    float r, y;
};

// Position at angle `a` (0 along +Z, a quarter turn along +X: clockwise on screen, as a yaw turns).
inline Vec3 AtAngle(float cx, float cz, float r, float y, float a) {
    return {cx + r * std::sin(a), y, cz + r * std::cos(a)};
}

// Revolves a profile about the vertical axis through (cx, cz) from angle a0 to a1 in `segments` steps. The
// profile runs clockwise in the (r, y) plane seen with r to the right: inner top first, outwards along the top,
// down the outside. A closed profile also joins its last point to its first and, on a partial turn, gets flat
// end caps (it must then be convex).
inline void Revolve(Mesh& mesh, float cx, float cz, const std::vector<RingPoint>& profile, int segments,
                    const UvMap& uv, float a0 = 0, float a1 = 2 * kPi, bool closed = false) {
    const std::size_t n = profile.size();
    const std::size_t steps = closed ? n : n - 1;
    for (int s = 0; s < segments; ++s) {
        const float t0 = a0 + (a1 - a0) * s / segments, t1 = a0 + (a1 - a0) * (s + 1) / segments;
        const float tm = (t0 + t1) * 0.5f;
        for (std::size_t i = 0; i < steps; ++i) {
            const RingPoint p = profile[i], q = profile[(i + 1) % n];
            const float dr = q.r - p.r, dy = q.y - p.y;
            const Vec3 outward = Vec3{std::sin(tm) * -dy, dr, std::cos(tm) * -dy};
            const Vec3 a = AtAngle(cx, cz, p.r, p.y, t0), b = AtAngle(cx, cz, p.r, p.y, t1);
            const Vec3 c = AtAngle(cx, cz, q.r, q.y, t1), d = AtAngle(cx, cz, q.r, q.y, t0);
            if (p.r > 1e-4f) mesh.AddTriangleUv(a, b, c, uv(a), uv(b), uv(c), outward);
            if (q.r > 1e-4f) mesh.AddTriangleUv(a, c, d, uv(a), uv(c), uv(d), outward);
        }
    }
    if (!closed || a1 - a0 >= 2 * kPi - 1e-4f) return;
    RingPoint mid{0, 0};
    for (const RingPoint& p : profile) mid = {mid.r + p.r / n, mid.y + p.y / n};
    for (int end = 0; end < 2; ++end) {
        const float a = end == 0 ? a0 : a1;
        const Vec3 tangent{std::cos(a), 0, -std::sin(a)};
        const Vec3 outward = tangent * (end == 0 ? -1.0f : 1.0f);
        const Vec3 m = AtAngle(cx, cz, mid.r, mid.y, a);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3 p = AtAngle(cx, cz, profile[i].r, profile[i].y, a);
            const Vec3 q = AtAngle(cx, cz, profile[(i + 1) % n].r, profile[(i + 1) % n].y, a);
            mesh.AddTriangleUv(m, p, q, uv(m), uv(p), uv(q), outward);
        }
    }
}

// A convex outline (x, z) moved inwards by `d` (a negative `d` moves it outwards).
inline std::vector<Point2> Inset(const std::vector<Point2>& outline, float d) {
    const std::size_t n = outline.size();
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 p = outline[i], q = outline[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    const float side = area > 0 ? 1.0f : -1.0f;  // inward normal of edge (e.x, e.y) is side * (-e.y, e.x)
    std::vector<Point2> out;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 prev = outline[(i + n - 1) % n], p = outline[i], next = outline[(i + 1) % n];
        auto normal = [&](Point2 a, Point2 b) {
            const float ex = b.x - a.x, ey = b.y - a.y, l = std::hypot(ex, ey);
            return Point2{side * -ey / l, side * ex / l};
        };
        const Point2 n1 = normal(prev, p), n2 = normal(p, next);
        const float k = d / (1 + n1.x * n2.x + n1.y * n2.y);
        out.push_back({p.x + (n1.x + n2.x) * k, p.y + (n1.y + n2.y) * k});
    }
    return out;
}

// A convex outline (x, z) standing from y0 to yTop, its top edge chamfered: the chamfer runs `inset` inwards
// while it drops `inset` x tan(30 deg), the slope that throws the light's glint to the camera.
inline void Slab(Mesh& mesh, const std::vector<Point2>& outline, float y0, float yTop, float inset, const UvMap& uv) {
    const std::size_t n = outline.size();
    const float yEdge = yTop - inset * 0.58f;
    const std::vector<Point2> top = Inset(outline, inset);
    Point2 c{0, 0};
    for (const Point2& p : outline) c = {c.x + p.x / n, c.y + p.y / n};
    auto v = [](Point2 p, float y) {
        return Vec3{p.x, y, p.y};
    };
    const Vec3 topCentre{c.x, yTop, c.y}, bottomCentre{c.x, y0, c.y};
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vec3 out{(outline[i].x + outline[j].x) * 0.5f - c.x, 0, (outline[i].y + outline[j].y) * 0.5f - c.y};
        const Vec3 a = v(outline[i], y0), b = v(outline[j], y0), e = v(outline[j], yEdge), f = v(outline[i], yEdge);
        const Vec3 g = v(top[j], yTop), h = v(top[i], yTop);
        mesh.AddTriangleUv(a, b, e, uv(a), uv(b), uv(e), out);
        mesh.AddTriangleUv(a, e, f, uv(a), uv(e), uv(f), out);
        const Vec3 slope = out + Vec3{0, baker::Length(out) * 1.7f, 0};
        mesh.AddTriangleUv(f, e, g, uv(f), uv(e), uv(g), slope);
        mesh.AddTriangleUv(f, g, h, uv(f), uv(g), uv(h), slope);
        mesh.AddTriangleUv(topCentre, h, g, uv(topCentre), uv(h), uv(g), {0, 1, 0});
        mesh.AddTriangleUv(bottomCentre, a, b, uv(bottomCentre), uv(a), uv(b), {0, -1, 0});
    }
}

// A pointed cone from a round base (centre, radius) to `tip`, `sides` faces round.
inline void Cone(Mesh& mesh, Vec3 base, Vec3 tip, float radius, int sides, const UvRect& uv) {
    const Vec3 axis = baker::Normalized(tip - base);
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = baker::Normalized(baker::Cross(axis, helper)), w = baker::Cross(axis, u);
    auto rim = [&](int i) {
        const float a = 2 * kPi * i / sides;
        return base + u * (radius * std::cos(a)) + w * (radius * std::sin(a));
    };
    for (int i = 0; i < sides; ++i) {
        const Vec3 p = rim(i), q = rim(i + 1);
        const Vec3 mid = (p + q) * 0.5f;
        mesh.AddTriangle(p, q, tip, mid - base + (tip - base) * 0.2f, uv);
        mesh.AddTriangle(p, q, base, axis * -1.0f, uv);
    }
}

// The explosion every enemy of the stage plays as DEATH begins (its clock starts at 100): sparks, fire blobs
// and a glow, all bursts in the window 99.7 to 100.3, from tag frame `origin`, spread over `spread` units,
// `scale` times the ordinary counts (bosses 3).
inline void AddExplosion(baker::ModelBuilder& model, std::uint8_t origin, float spread, float scale) {
    auto burst = [&](const char* name, float count, int row, int column) -> baker::EmitterData& {
        baker::EmitterData& e = model_parts::AddDeathBurst(model, name, count * scale, row, column);
        e.originTag = origin;
        e.positionRange = {spread, 2, spread};
        return e;
    };
    const float reach = 1.0f + spread / 40.0f;
    baker::EmitterData& sparks = burst("explosion_sparks", 30, 1, 3);
    sparks.velocityRange = {220 * reach, 60, 220 * reach};
    sparks.lifeBase = 0.55f;
    sparks.lifeRange = 0.2f;
    sparks.colour0Base = {1.0f, 0.9f, 0.65f, 1.0f};
    sparks.colour0Range = {0.0f, 0.1f, 0.1f, 0.0f};
    sparks.colour1Base = {1.0f, 0.4f, 0.1f, 0.0f};
    sparks.size0Base = 5;
    sparks.size0Range = 1;
    sparks.size1Base = 1;

    baker::EmitterData& fire = burst("explosion_fire", 8, 2, 0);
    fire.velocityRange = {60 * reach, 20, 60 * reach};
    fire.lifeBase = 0.6f;
    fire.lifeRange = 0.2f;
    fire.colour0Base = {1.0f, 0.72f, 0.35f, 1.0f};
    fire.colour0Range = {0.0f, 0.12f, 0.1f, 0.0f};
    fire.colour1Base = {0.55f, 0.12f, 0.03f, 0.0f};
    fire.size0Base = 12 * reach;
    fire.size0Range = 3;
    fire.size1Base = 22 * reach;
    fire.size1Range = 4;

    baker::EmitterData& glow = burst("explosion_glow", 3, 1, 1);
    glow.positionRange = {spread * 0.5f, 1, spread * 0.5f};
    glow.lifeBase = 0.45f;
    glow.lifeRange = 0.1f;
    glow.colour0Base = {1.0f, 0.85f, 0.6f, 0.9f};
    glow.colour1Base = {1.0f, 0.45f, 0.15f, 0.0f};
    glow.size0Base = 24 * reach;
    glow.size1Base = 44 * reach;
}

// IDLE from the listed mesh frames, each held `step` seconds and looping; DEATH a hold on a frame collapsed to
// 5 % about the origin, its clock starting at 100 (far above IDLE's), so every continuous window (ending by
// 50) has closed when it starts.
inline void AddIdleAndDeath(baker::ModelBuilder& model, const std::vector<int>& frames, float step) {
    model_parts::AddIdleAndDeathHold(model, frames, step, model.AddCollapsedFrame("dead", {0, 0, 0}, 0.05f));
}

}  // namespace hardware
