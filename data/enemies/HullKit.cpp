/*
 * Turns flat outlines, profiles and radii into textured mesh parts, and fills in the effect
 * emitters and tag-only models that go with them. The slab, lathe and dome builders first work out
 * one box for the whole part, then send their faces through AddMappedTriangle, which places each
 * face within that box so the texture runs on from face to face. Outlines are plain point lists of
 * either winding: the sign of SignedArea tells the polygon functions which side is outside. Apart
 * from the mesh or model passed in, the functions share no state, so parts can be added in any
 * order.
 */
#include "data/enemies/HullKit.h"

#include <algorithm>
#include <cmath>

#include "data/play/ModelParts.h"

namespace hullkit {
namespace {
constexpr float kPi = 3.14159265358979f;

// Shoelace sum over the closed outline. The square (0,0), (2,0), (2,2), (0,2) gives +4 and the
// same corners reversed give -4; callers mostly need the sign.
float SignedArea(const std::vector<Point2>& p) {
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point2 a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, zero when the three are in line.
float Cross2(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a corner that merely
// touches a candidate ear, or repeats one of its corners, still blocks it in Triangulate.
bool InTriangle(Point2 p, Point2 a, Point2 b, Point2 c) {
    const float d1 = Cross2(a, b, p), d2 = Cross2(b, c, p), d3 = Cross2(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// The outward normal of edge i of a polygon with the given orientation (positive area: counter-clockwise
// in the (x, z) plane).
Point2 EdgeNormal(const std::vector<Point2>& p, std::size_t i, float orientation) {
    const Point2 a = p[i], b = p[(i + 1) % p.size()];
    // The floor on the length keeps a doubled point from dividing by zero; such an edge gets the
    // normal (0, 0).
    const float dx = b.x - a.x, dz = b.y - a.y, length = std::max(std::hypot(dx, dz), 1e-6f);
    return {orientation * dz / length, -orientation * dx / length};
}

// Starts from the first point, so the list must not be empty.
Box BoundsOf(const std::vector<Vec3>& points) {
    Box box{points.front(), points.front()};
    for (const Vec3& p : points) {
        box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
        box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
    }
    return box;
}
}  // namespace

void AddMappedTriangle(baker::Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const UvRect& cell, const Box& bounds) {
    // MeshKit projects a face on the two axes it spans most and stretches the given rectangle over the
    // face's own extent on them; handing it the part of the cell that this extent takes within the part's
    // bounds makes the whole part one continuous map.
    const Vec3 n = baker::Cross(b - a, c - a);
    // Only the size of the normal's components matters here: the largest one names the axis to
    // drop. Facing comes from `outward`, not from the order of a, b and c.
    const Vec3 an{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
    auto project = [&](Vec3 p) {
        if (an.y >= an.x && an.y >= an.z) return Point2{p.x, -p.z};
        if (an.x >= an.z) return Point2{p.z, -p.y};
        return Point2{p.x, -p.y};
    };
    const Point2 pa = project(a), pb = project(b), pc = project(c);
    const Point2 lo = project(bounds.lo), hi = project(bounds.hi);
    // The projection negates one axis, so the projected lo can exceed the projected hi; sorting
    // them again keeps the spans positive.
    const float s0 = std::min(lo.x, hi.x), s1 = std::max(lo.x, hi.x), t0 = std::min(lo.y, hi.y),
                t1 = std::max(lo.y, hi.y);
    // A part that is flat along one of the axes has no span there; the floor avoids a division by
    // zero.
    const float spanS = std::max(s1 - s0, 1e-6f), spanT = std::max(t1 - t0, 1e-6f);
    const float minS = std::min({pa.x, pb.x, pc.x}), maxS = std::max({pa.x, pb.x, pc.x});
    const float minT = std::min({pa.y, pb.y, pc.y}), maxT = std::max({pa.y, pb.y, pc.y});
    const float w = cell.u1 - cell.u0, h = cell.v1 - cell.v0;
    // With bounds from x = -10 to 10 and a cell from u = 0 to 0.125, a triangle seen from above
    // that covers x = 0 to 5 gets u = 10/20 * 0.125 = 0.0625 to 15/20 * 0.125 = 0.09375.
    const UvRect part{cell.u0 + (minS - s0) / spanS * w, cell.v0 + (minT - t0) / spanT * h,
                      cell.u0 + (maxS - s0) / spanS * w, cell.v0 + (maxT - t0) / spanT * h};
    mesh.AddTriangle(a, b, c, outward, part);
}

// The corners must go round the quad in order, as it is split along a-c. Each half picks its
// projection from its own normal.
void AddMappedQuad(baker::Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, const UvRect& cell,
                   const Box& bounds) {
    AddMappedTriangle(mesh, a, b, c, outward, cell, bounds);
    AddMappedTriangle(mesh, a, c, d, outward, cell, bounds);
}

std::vector<std::array<int, 3>> Triangulate(const std::vector<Point2>& polygon) {
    std::vector<std::array<int, 3>> triangles;
    if (polygon.size() < 3) return triangles;
    std::vector<int> left(polygon.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
    // The ear tests assume counter-clockwise corners. Only the index list is turned, so the result
    // still refers to positions in `polygon`, and its triangles come out counter-clockwise for
    // either input winding.
    if (SignedArea(polygon) < 0) std::reverse(left.begin(), left.end());
    // Ear clipping on the counter-clockwise order: cut a convex corner whose triangle holds no other corner.
    while (left.size() > 3) {
        bool cut = false;
        for (std::size_t i = 0; i < left.size() && !cut; ++i) {
            const int ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
            const Point2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            // Skips corners that bend inwards and those nearly in line with their neighbours,
            // whose triangle would have no area.
            if (Cross2(a, b, c) <= 1e-7f) continue;
            bool empty = true;
            for (int k : left)
                if (k != ia && k != ib && k != ic && InTriangle(polygon[k], a, b, c)) empty = false;
            if (!empty) continue;
            triangles.push_back({ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        // With no ear left the polygon cannot be finished, so the triangles already cut are
        // dropped too: the caller gets a full cover of n - 2 triangles or nothing.
        if (!cut) return {};
    }
    triangles.push_back({left[0], left[1], left[2]});
    return triangles;
}

// Returns one point for each input corner, in the same order; AddSlab relies on this to join inset
// and outline corners by index.
std::vector<Point2> Inset(const std::vector<Point2>& polygon, float distance) {
    const float orientation = SignedArea(polygon) >= 0 ? 1.0f : -1.0f;
    std::vector<Point2> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 n0 = EdgeNormal(polygon, (i + n - 1) % n, orientation), n1 = EdgeNormal(polygon, i, orientation);
        // Dividing the summed normals by 1 + n0·n1 moves both edges by exactly `distance`. At a
        // square corner the dot product is 0, so the shift is one distance along each normal. The
        // floor guards against edges that nearly double back, where the sum tends to zero.
        const float denominator = std::max(1.0f + n0.x * n1.x + n0.y * n1.y, 0.15f);
        Point2 shift{(n0.x + n1.x) * distance / denominator, (n0.y + n1.y) * distance / denominator};
        // A mitre grows without bound as a corner sharpens; this cap of 2.5 distances takes hold
        // at convex corners narrower than about 47 degrees.
        const float length = std::hypot(shift.x, shift.y), limit = 2.5f * distance;
        if (length > limit) shift = {shift.x * limit / length, shift.y * limit / length};
        out.push_back({polygon[i].x - shift.x, polygon[i].y - shift.y});
    }
    return out;
}

void AddSlab(baker::Mesh& mesh, const std::vector<Point2>& outline, float y0, float y1, float chamfer,
             const SlabLook& look, float rimDegrees) {
    const std::size_t n = outline.size();
    if (n < 3) return;
    const float orientation = SignedArea(outline) >= 0 ? 1.0f : -1.0f;
    // The rim may take at most 60% of the height and the foot 20%, so at least a fifth remains for
    // the vertical side. For a chamfer of 2 at 30 degrees on a slab 3 high, the drop is 1.15 and
    // the foot 0.58.
    const float drop = std::min(chamfer * std::tan(rimDegrees * kPi / 180.0f), (y1 - y0) * 0.6f);
    const float yRim = y1 - drop, yFoot = y0 + std::min(drop * 0.5f, (y1 - y0) * 0.2f);
    const std::vector<Point2> top = Inset(outline, chamfer), belly = Inset(outline, chamfer * 0.5f);
    std::vector<Vec3> corners;
    for (const Point2& p : outline) corners.push_back({p.x, y0, p.y});
    // One corner at y1 is enough to stretch the box to the full height. The box uses the full
    // outline rather than the inset ones, so the top and its rim share one scale.
    corners.push_back({outline[0].x, y1, outline[0].y});
    const Box bounds = BoundsOf(corners);
    auto at = [](Point2 p, float y) {
        return Vec3{p.x, y, p.y};
    };
    // If the inset outline cannot be triangulated, the loop adds nothing and the slab has no top
    // face; the same holds for the belly below.
    for (const auto& t : Triangulate(top))
        AddMappedTriangle(mesh, at(top[t[0]], y1), at(top[t[1]], y1), at(top[t[2]], y1), {0, 1, 0}, look.top, bounds);
    for (const auto& t : Triangulate(belly))
        AddMappedTriangle(mesh, at(belly[t[0]], y0), at(belly[t[1]], y0), at(belly[t[2]], y0), {0, -1, 0}, look.belly,
                          bounds);
    // A rim that rises tan(angle) for each unit inwards has a normal with 1/tan(angle) upwards for
    // each unit outwards, about 1.73 at 30 degrees. The floor covers an angle of zero.
    const float rimUp = 1.0f / std::max(std::tan(rimDegrees * kPi / 180.0f), 0.05f);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Point2 e = EdgeNormal(outline, i, orientation);
        AddMappedQuad(mesh, at(top[i], y1), at(top[j], y1), at(outline[j], yRim), at(outline[i], yRim),
                      {e.x, rimUp, e.y}, look.top, bounds);
        AddMappedQuad(mesh, at(outline[i], yRim), at(outline[j], yRim), at(outline[j], yFoot), at(outline[i], yFoot),
                      {e.x, 0, e.y}, look.side, bounds);
        AddMappedQuad(mesh, at(outline[i], yFoot), at(outline[j], yFoot), at(belly[j], y0), at(belly[i], y0),
                      {e.x, -1, e.y}, look.belly, bounds);
    }
}

// Needs at least one profile point and one segment, because the bounds are taken from the
// generated points.
void AddMappedLathe(baker::Mesh& mesh, Vec3 centre, const std::vector<Point2>& profile, int segments, float flattenY,
                    const UvRect& cell) {
    auto at = [&](std::size_t i, int seg) {
        const float phi = 2 * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vec3{centre.x + profile[i].y * std::cos(phi), centre.y + profile[i].y * std::sin(phi) * flattenY,
                    centre.z + profile[i].x};
    };
    std::vector<Vec3> points;
    for (std::size_t i = 0; i < profile.size(); ++i)
        for (int seg = 0; seg < segments; ++seg) points.push_back(at(i, seg));
    const Box bounds = BoundsOf(points);
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        for (int seg = 0; seg < segments; ++seg) {
            const Vec3 a = at(i, seg), b = at(i, seg + 1), c = at(i + 1, seg + 1), d = at(i + 1, seg);
            const Vec3 mid = (a + b + c + d) * 0.25f;
            // Points straight away from the axis, with no part along z. It vanishes when both
            // rings have zero radius, and the next line skips that strip.
            const Vec3 out = mid - Vec3{centre.x, centre.y, mid.z};
            if (baker::Length(out) < 1e-6f) continue;
            // At a tip the ring shrinks to a point, so two corners of the quad coincide. The
            // triangle is chosen to leave out the doubled corner: b at the front tip, d at the
            // back one.
            if (profile[i].y < 1e-6f)
                AddMappedTriangle(mesh, a, c, d, out, cell, bounds);
            else if (profile[i + 1].y < 1e-6f)
                AddMappedTriangle(mesh, a, b, c, out, cell, bounds);
            else
                AddMappedQuad(mesh, a, b, c, d, out, cell, bounds);
        }
}

// Ring 0 is the rim and ring `rings` the pole, in equal angles: three rings put the edges at 0,
// 30, 60 and 90 degrees. The box spans the whole ellipsoid, so a face steep enough to be projected
// from the side uses only the upper half of the cell's height.
void AddMappedDome(baker::Mesh& mesh, Vec3 centre, Vec3 radii, int segments, int rings, const UvRect& cell) {
    auto at = [&](int seg, int ring) {
        const float theta = 0.5f * kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vec3{centre.x + radii.x * std::cos(theta) * std::sin(phi), centre.y + radii.y * std::sin(theta),
                    centre.z + radii.z * std::cos(theta) * std::cos(phi)};
    };
    // Every face is mapped from above (with the top's axes), so the cell lies on the dome like a decal.
    const Box bounds{centre - radii, centre + radii};
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            const Vec3 a = at(seg, ring), b = at(seg + 1, ring), c = at(seg + 1, ring + 1), d = at(seg, ring + 1);
            const Vec3 out = (a + b + c + d) * 0.25f - centre;
            // In the last ring c and d both fall on the pole, so one triangle closes it.
            if (ring == rings - 1)
                AddMappedTriangle(mesh, a, b, c, out, cell, bounds);
            else
                AddMappedQuad(mesh, a, b, c, d, out, cell, bounds);
        }
}

// With phase 0 and four corners the points run +Z, +X, -Z, -X, which gives a negative SignedArea;
// Inset, Triangulate and AddSlab accept that.
std::vector<Point2> Circle(float cx, float cz, float radius, int corners, float phase) {
    std::vector<Point2> out;
    for (int i = 0; i < corners; ++i) {
        const float a = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(corners);
        out.push_back({cx + radius * std::sin(a), cz + radius * std::cos(a)});
    }
    return out;
}

// Mirroring alone would flip the sign of SignedArea; walking the points backwards flips it back.
std::vector<Point2> MirroredX(const std::vector<Point2>& outline) {
    std::vector<Point2> out;
    for (auto it = outline.rbegin(); it != outline.rend(); ++it) out.push_back({-it->x, it->y});
    return out;
}

// The half (0, 10), (-4, 0), (0, -8) gains only (4, 0). The test for the centre line is exact, so
// those points must have x = 0 and not merely a value near it.
std::vector<Point2> Symmetric(const std::vector<Point2>& left) {
    std::vector<Point2> all = left;
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        if (it->x != 0) all.push_back({-it->x, it->y});
    return all;
}

void AddDeathBurst(baker::ModelBuilder& model, float radius, float height) {
    auto burst = [&](const char* name, float count, int row, int column) -> baker::EmitterData& {
        baker::EmitterData& e = model_parts::AddDeathBurst(model, name, count, row, column);
        e.positionOffset = {0, height, 0};
        return e;
    };
    // A radius of 44 gives s = 2, doubling the sideways spread and speed. Lifetimes, counts and
    // vertical ranges stay as they are.
    const float s = radius / 22.0f;  // spread and sizes were set for a hull of radius 22
    baker::EmitterData& sparks = burst("explosion_sparks", 30, 1, 3);
    sparks.positionRange = {3 * s, 1, 3 * s};
    sparks.velocityRange = {190 * s, 50, 190 * s};
    sparks.lifeBase = 0.5f;
    sparks.lifeRange = 0.1f;
    sparks.colour0Base = {1.0f, 0.9f, 0.65f, 1.0f};
    sparks.colour0Range = {0.0f, 0.1f, 0.15f, 0.0f};
    sparks.colour1Base = {1.0f, 0.4f, 0.1f, 0.0f};
    // Sparks grow with the root of the scale, 3.5 to about 4.9 at s = 2, so they stay fine on
    // large hulls while fire and glow sizes grow in full proportion.
    sparks.size0Base = 3.5f * std::sqrt(s);
    sparks.size0Range = 1;
    sparks.size1Base = 1;

    baker::EmitterData& fire = burst("explosion_fire", 8, 2, 0);
    fire.positionRange = {7 * s, 2, 7 * s};
    fire.velocityRange = {55 * s, 15, 55 * s};
    fire.lifeBase = 0.6f;
    fire.lifeRange = 0.15f;
    fire.colour0Base = {1.0f, 0.72f, 0.32f, 1.0f};
    fire.colour0Range = {0.0f, 0.1f, 0.1f, 0.0f};
    fire.colour1Base = {0.55f, 0.12f, 0.03f, 0.0f};
    fire.colour1Range = {0.05f, 0.05f, 0.03f, 0.0f};
    fire.size0Base = 10 * s;
    fire.size0Range = 2 * s;
    fire.size1Base = 20 * s;
    fire.size1Range = 4 * s;

    baker::EmitterData& glow = burst("explosion_glow", 3, 1, 1);
    glow.positionRange = {2 * s, 0, 2 * s};
    glow.lifeBase = 0.45f;
    glow.lifeRange = 0.05f;
    glow.colour0Base = {1.0f, 0.82f, 0.55f, 0.9f};
    glow.colour1Base = {1.0f, 0.4f, 0.12f, 0.0f};
    glow.size0Base = 20 * s;
    glow.size1Base = 38 * s;
}

baker::EmitterData& AddTagGlow(baker::ModelBuilder& model, const char* name, const char* tag, bool hot) {
    baker::EmitterData& e = model.AddEmitter(name);
    // The tag index is stored in one byte, so it has to stay below 256.
    e.originTag = static_cast<std::uint8_t>(model.TagFrameIndex(tag));
    e.windowStart = -1;
    e.windowEnd = 50;  // the flight clock stays near 0; DEATH starts at 100
    e.rate = 12;
    e.lifeBase = 0.35f;
    e.lifeRange = 0.1f;
    e.positionRange = {0.6f, 0.2f, 0.6f};
    e.colour0Base = {1.0f, 0.72f, 0.3f, 0.85f};  // the stage's amber glow
    e.colour0Range = {0.0f, 0.08f, 0.08f, 0.1f};
    e.colour1Base = {0.9f, 0.35f, 0.08f, 0.0f};
    e.size0Base = 5;
    e.size0Range = 0.8f;
    e.size1Base = 2;
    // `hot` changes only the sprite; colours, sizes and timing are the same for both. The returned
    // reference lets the caller adjust them.
    e.textureRow = hot ? 0 : 1;
    e.textureColumn = 1;
    e.blendMode = 1;
    return e;
}

baker::ModelData OutlineOnlyModel(const std::vector<Vec3>& tags) {
    baker::ModelData model;
    baker::ModelFrameData frame;
    frame.name = "outline";
    frame.vertices.push_back({{0, 0, 0}, {0, 1, 0}});
    for (Vec3 p : tags) frame.tags.push_back({p, {}});
    // The frame is copied into the model here, so its vertex and tags have to be in place first.
    model.frames.push_back(frame);
    // One texture coordinate to go with the single vertex.
    model.texCoords.push_back({0.5f, 0.5f});
    baker::AnimationData idle{"IDLE", 0, 0, {{0, 1.0f}}, {}};
    baker::AnimationData death{"DEATH", 100, 0, {{0, -1.0f}}, {}};
    model.animations = {idle, death};
    return model;
}

std::vector<Vec3> EdgeDirections() {
    std::vector<Vec3> out;
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k) {
            // The component of the current axis stays 0 and the two bits of k choose the signs of
            // the others: axis 0 with k = 1 gives (0, 1, -1), normalised to about (0, 0.707,
            // -0.707).
            float c[3] = {0, 0, 0};
            c[(axis + 1) % 3] = k & 1 ? 1.0f : -1.0f;
            c[(axis + 2) % 3] = k & 2 ? 1.0f : -1.0f;
            out.push_back(baker::Normalized({c[0], c[1], c[2]}));
        }
    return out;
}

}  // namespace hullkit
