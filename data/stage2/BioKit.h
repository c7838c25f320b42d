// Shapes for the soft-bodied creatures of the second stage, on top of the mesh kit: tubes swept along a
// centre line (tentacles, tails, trunks, snake bodies), lumpy blobs, the chaining of two group transforms for
// limbs that bend in two places, the stage's pink glow, and IDLE and DEATH in the form every enemy uses.
// The family look: pale wet flesh, violet membranes, pink glows, no straight hard edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/enemies/HullKit.h"
#include "data/play/ModelParts.h"
#include "tools/baker/MeshKit.h"

namespace biokit {

using baker::Mesh;
using baker::TexCoord;
using baker::Transform;
using baker::UvRect;
using baker::Vec3;

constexpr float kPi = 3.14159265f;

// `first` applied, then `second` (row vectors: p' = second(first(p))).
inline Transform Then(const Transform& first, const Transform& second) {
    Transform out;
    for (int i = 0; i < 3; ++i) out.row[i] = second.Direction(first.row[i]);
    out.translation = second.Point(first.translation);
    return out;
}

// A turn about the vertical axis through `pivot`; positive angles swing +Z towards +X.
inline Transform Swing(Vec3 pivot, float radians) { return Transform::RotationAbout(pivot, {0, 1, 0}, radians); }

// One point of a tube's centre line with the tube's radius there.
struct TubePoint {
    Vec3 at;
    float radius;
};

// A tube along the centre line, `sides` faces round, its section squashed in height by `flattenY`. The cell
// is laid round the tube (u, mirrored so the seam does not show) and along it (v from the first point to the
// last, repeated `repeatV` times by folding). Ends with a radius of 0 close in a point; others stay open.
inline void AddTube(Mesh& mesh, const std::vector<TubePoint>& line, int sides, float flattenY, const UvRect& cell,
                    float repeatV = 1.0f) {
    const std::size_t n = line.size();
    if (n < 2) return;
    std::vector<float> along(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + baker::Length(line[i].at - line[i - 1].at);
    auto ring = [&](std::size_t i, int s) {
        const Vec3 tangent = baker::Normalized(line[std::min(i + 1, n - 1)].at - line[i > 0 ? i - 1 : 0].at);
        const Vec3 side = baker::Normalized(baker::Cross({0, 1, 0}, tangent));
        const Vec3 up = baker::Cross(tangent, side);
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
        return line[i].at + side * (line[i].radius * std::cos(a)) + up * (line[i].radius * flattenY * std::sin(a));
    };
    auto uv = [&](std::size_t i, int s) {
        const float around = static_cast<float>(s) / static_cast<float>(sides);
        const float fu = 1 - std::fabs(2 * around - 1);
        float fv = along[i] / std::max(along[n - 1], 1e-4f) * repeatV;
        fv = 1 - std::fabs(2 * (fv * 0.5f - std::floor(fv * 0.5f)) - 1);
        return TexCoord{cell.u0 + fu * (cell.u1 - cell.u0), cell.v0 + fv * (cell.v1 - cell.v0)};
    };
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int s = 0; s < sides; ++s) {
            const Vec3 a = ring(i, s), b = ring(i, s + 1), c = ring(i + 1, s + 1), d = ring(i + 1, s);
            const Vec3 mid = (line[i].at + line[i + 1].at) * 0.5f;
            const Vec3 out = (a + b + c + d) * 0.25f - mid;
            if (line[i].radius > 1e-4f) mesh.AddTriangleUv(a, b, c, uv(i, s), uv(i, s + 1), uv(i + 1, s + 1), out);
            if (line[i + 1].radius > 1e-4f) mesh.AddTriangleUv(a, c, d, uv(i, s), uv(i + 1, s + 1), uv(i + 1, s), out);
        }
}

// A lumpy ellipsoid: the radii scaled by `bulge` (1 = smooth) of the unit direction, `segments` round the
// vertical axis and `rings` from pole to pole. The cell is laid over it as seen from above (+Z at the top
// of the picture), so one picture covers the whole blob.
inline void AddBlob(Mesh& mesh, Vec3 centre, Vec3 radii, int segments, int rings, const UvRect& cell,
                    const std::function<float(Vec3)>& bulge = {}) {
    auto at = [&](int seg, int ring) {
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings) - kPi * 0.5f;
        const float phi = 2 * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        const Vec3 d{std::cos(theta) * std::sin(phi), std::sin(theta), std::cos(theta) * std::cos(phi)};
        const float k = bulge ? bulge(d) : 1.0f;
        return centre + Vec3{d.x * radii.x * k, d.y * radii.y * k, d.z * radii.z * k};
    };
    auto uv = [&](Vec3 p) {
        const float s = std::clamp((p.x - centre.x) / (2 * radii.x * 1.3f) + 0.5f, 0.0f, 1.0f);
        const float t = std::clamp(0.5f - (p.z - centre.z) / (2 * radii.z * 1.3f), 0.0f, 1.0f);
        return TexCoord{cell.u0 + s * (cell.u1 - cell.u0), cell.v0 + t * (cell.v1 - cell.v0)};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            const Vec3 a = at(seg, ring), b = at(seg + 1, ring), c = at(seg + 1, ring + 1), d = at(seg, ring + 1);
            const Vec3 out = (a + b + c + d) * 0.25f - centre;
            if (ring > 0) mesh.AddTriangleUv(a, b, c, uv(a), uv(b), uv(c), out);
            if (ring < rings - 1) mesh.AddTriangleUv(a, c, d, uv(a), uv(c), uv(d), out);
        }
}

// The stage's glow: pink motes (part_11) rising off a tag while the flight clock runs (window -1 to 50,
// closed long before DEATH starts at 100). `size` is the motes' starting size.
inline baker::EmitterData& AddPinkGlow(baker::ModelBuilder& model, const char* name, const char* tag, float rate,
                                       float size) {
    baker::EmitterData& e = hullkit::AddTagGlow(model, name, tag, false);
    e.rate = rate;
    e.colour0Base = {1.0f, 0.5f, 0.63f, 0.8f};  // #FF7FA0
    e.colour0Range = {0.0f, 0.08f, 0.08f, 0.1f};
    e.colour1Base = {0.75f, 0.2f, 0.4f, 0.0f};
    e.size0Base = size;
    e.size0Range = size * 0.15f;
    e.size1Base = size * 0.4f;
    return e;
}

// IDLE through the listed mesh frames, each blended over `step` seconds and looping; DEATH a hold on a frame
// collapsed to 5 % about `centre`, its clock starting at 100 (far above IDLE's), and the explosion that
// opens with it: `bursts` times the ordinary one (bosses three), spread for a body of `radius`.
inline void AddIdleAndDeath(baker::ModelBuilder& model, const std::vector<int>& frames, float step, float radius,
                            float height, int bursts = 1) {
    model_parts::AddIdleAndDeathHold(model, frames, step, model.AddCollapsedFrame("dead", {0, height, 0}, 0.05f));
    for (int i = 0; i < bursts; ++i) hullkit::AddDeathBurst(model, radius * (1.0f - 0.2f * i), height);
}

}  // namespace biokit
