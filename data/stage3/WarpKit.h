// Shapes and effects the third stage's models share on top of the hull kit: cyan glows and trails, faceted
// crystals (bipyramids with flat facets, so every face catches the light on its own), and spiral ridges
// round a drum along Z.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/enemies/HullKit.h"
#include "tools/baker/MeshKit.h"

namespace warpkit {

using baker::Mesh;
using baker::UvRect;
using baker::Vec3;

constexpr float kPi = 3.14159265f;

// The stage's cyan on an emitter made by hullkit::AddTagGlow (or any additive glow).
inline void MakeCyan(baker::EmitterData& e) {
    e.colour0Base = {0.35f, 0.88f, 1.0f, 0.85f};
    e.colour0Range = {0.05f, 0.08f, 0.0f, 0.1f};
    e.colour1Base = {0.05f, 0.35f, 0.85f, 0.0f};
}

// A continuous cyan glow on a tag, streaming backwards (along -Z) at `trail` units a second.
inline baker::EmitterData& AddCyanTrail(baker::ModelBuilder& model, const char* name, const char* tag, float trail,
                                        float size) {
    baker::EmitterData& e = hullkit::AddTagGlow(model, name, tag, true);
    MakeCyan(e);
    e.velocityBase = {0, 0, -trail};
    e.velocityRange = {2, 1, trail * 0.15f};
    e.size0Base = size;
    e.size1Base = size * 0.35f;
    return e;
}

// A bipyramid: `corners` points round a girdle of `radius` at height `y` about (cx, cz) (the first at angle
// `phase` from +Z towards +X), joined to an apex `top` above and `bottom` below the girdle. `stretchZ`
// lengthens it along Z. Flat facets, each painted with the whole cell.
inline void AddBipyramid(Mesh& mesh, Vec3 centre, int corners, float radius, float top, float bottom, float stretchZ,
                         float phase, const UvRect& cell) {
    const Vec3 up = centre + Vec3{0, top, 0}, down = centre + Vec3{0, -bottom, 0};
    for (int i = 0; i < corners; ++i) {
        const float a0 = phase + 2 * kPi * i / corners, a1 = phase + 2 * kPi * (i + 1) / corners;
        const Vec3 p = centre + Vec3{radius * std::sin(a0), 0, radius * stretchZ * std::cos(a0)};
        const Vec3 q = centre + Vec3{radius * std::sin(a1), 0, radius * stretchZ * std::cos(a1)};
        const Vec3 mid = (p + q) * 0.5f - centre;
        if (top > 0) mesh.AddTriangle(p, q, up, mid + Vec3{0, radius * 0.5f, 0}, cell);
        if (bottom > 0) mesh.AddTriangle(p, q, down, mid - Vec3{0, radius * 0.5f, 0}, cell);
    }
}

// A crystal spike from `base` to `tip`: a square prism of half-width `half` for `prism` of the length, then
// a pyramid to the tip. Flat facets.
inline void AddCrystalSpike(Mesh& mesh, Vec3 base, Vec3 tip, float half, float prism, const UvRect& cell) {
    const Vec3 axis = baker::Normalized(tip - base);
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = baker::Normalized(baker::Cross(axis, helper)), w = baker::Cross(axis, u);
    const Vec3 shoulder = base + (tip - base) * prism;
    auto corner = [&](Vec3 at, int k) {
        const float a = kPi / 4 + kPi / 2 * k;
        return at + u * (half * std::cos(a)) + w * (half * std::sin(a));
    };
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = corner(base, k), b = corner(base, k + 1), c = corner(shoulder, k + 1), d = corner(shoulder, k);
        const Vec3 out = (a + b) * 0.5f - base;
        mesh.AddQuad(a, b, c, d, out, cell);
        mesh.AddTriangle(d, c, tip, out + axis * (half * 0.6f), cell);
        mesh.AddTriangle(a, b, base, axis * -1.0f, cell);
    }
}

// A ridge winding round a drum whose axis is the model's Z axis: from z0 to z1 it turns `turns` times,
// standing from radius `r0` to `r1` (the radius may taper from the `taper` end: r scales by 1 - taper x t),
// `width` units wide along the drum, starting at angle `phase`.
inline void AddSpiralRidge(Mesh& mesh, float z0, float z1, float r0, float r1, float turns, float width, float phase,
                           float taper, const UvRect& cell) {
    constexpr int kSteps = 40;
    auto at = [&](int i, float dz, float r) {
        const float t = static_cast<float>(i) / kSteps;
        const float a = phase + 2 * kPi * turns * t, s = 1.0f - taper * t;
        return Vec3{r * s * std::cos(a), r * s * std::sin(a), z0 + (z1 - z0) * t + dz};
    };
    for (int i = 0; i < kSteps; ++i) {
        const float h = width * 0.5f;
        const Vec3 inA = at(i, -h, r0), inB = at(i + 1, -h, r0), outA = at(i, -h, r1), outB = at(i + 1, -h, r1);
        const Vec3 inC = at(i, h, r0), inD = at(i + 1, h, r0), outC = at(i, h, r1), outD = at(i + 1, h, r1);
        const Vec3 radial = (outA + outD) * 0.5f - Vec3{0, 0, (outA.z + outD.z) * 0.5f};
        const float sz = z1 > z0 ? 1.0f : -1.0f;
        mesh.AddQuad(outA, outB, outD, outC, radial, cell);                          // the crest
        mesh.AddQuad(inA, inB, outB, outA, Vec3{0, 0, -sz} + radial * 0.02f, cell);  // the flank towards z0
        mesh.AddQuad(inC, inD, outD, outC, Vec3{0, 0, sz} + radial * 0.02f, cell);   // the flank towards z1
    }
}

}  // namespace warpkit
