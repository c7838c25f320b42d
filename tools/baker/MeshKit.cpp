/*
 * Builds triangle meshes from primitives and turns them into models made of morph frames. Every
 * primitive ends in AddTriangle, which gives each face three vertices of its own, tagged with the
 * current group; MirrorX and SmoothNormals depend on that layout. ModelBuilder then writes one
 * full set of vertices per frame by applying a Transform to each group. The order matters: finish
 * the mesh, create the builder, declare and attach the tags, and only then add frames.
 */
#include "tools/baker/MeshKit.h"

#include <cmath>
#include <map>

namespace baker {
namespace {
constexpr float kPi = 3.14159265358979f;

// The length is twice the triangle's area, so callers can use it to detect degenerate faces before
// normalising.
Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c) { return Cross(b - a, c - a); }

// Hamilton product: the result turns by b first and then by a.
Quat Multiply(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Quaternion of a pure rotation matrix given by its rows (row-vector convention).
Quat FromRows(const Vec3 r[3]) {
    const float m00 = r[0].x, m01 = r[0].y, m02 = r[0].z;
    const float m10 = r[1].x, m11 = r[1].y, m12 = r[1].z;
    const float m20 = r[2].x, m21 = r[2].y, m22 = r[2].z;
    Quat q;
    const float trace = m00 + m11 + m22;
    // Each branch divides by a component known to be well away from zero. A half turn about X has
    // rows (1,0,0), (0,-1,0), (0,0,-1) and trace -1, which would make s zero here; the next branch
    // gets s = 4 and x = 1 instead.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (m12 - m21) / s;
        q.y = (m20 - m02) / s;
        q.z = (m01 - m10) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q.w = (m12 - m21) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m20 + m02) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q.w = (m20 - m02) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q.w = (m01 - m10) / s;
        q.x = (m20 + m02) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    // Normalising removes the rounding error left by the square root and divisions.
    float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
}  // namespace

// In a grid of 4, column 1 and row 2 give u from 0.25 to 0.5 and v from 0.5 to 0.75.
UvRect UvRect::Cell(int column, int row, int cells) {
    const float s = 1.0f / static_cast<float>(cells);
    return {column * s, row * s, (column + 1) * s, (row + 1) * s};
}

// A known name is selected again instead of added twice, so a recipe can return to an earlier
// group and names stay unique.
void Mesh::BeginGroup(const std::string& name) {
    int g = GroupIndex(name);
    if (g < 0) {
        groups.push_back(name);
        g = static_cast<int>(groups.size()) - 1;
    }
    currentGroup = g;
}

int Mesh::GroupIndex(const std::string& name) const {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i] == name) return static_cast<int>(i);
    return -1;
}

// Corners are not shared with neighbouring faces, so each face can have its own normal and texture
// coordinates. Indices are 16 bits wide, which limits a mesh to 65536 vertices.
void Mesh::AddTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const UvRect& uv) {
    Vec3 n = FaceNormal(a, b, c);
    if (Length(n) < 1e-9f) return;  // degenerate: nothing to draw
    if (Dot(n, outward) < 0) {
        // The swap comes before the projection below, so the texture coordinates are computed for
        // the corners in their final order.
        std::swap(b, c);
        n = n * -1.0f;
    }
    n = Normalized(n);
    // Planar texture mapping of the face into the rectangle: project on the two axes the face spans most.
    auto project = [&](Vec3 p) {
        Vec3 an{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
        float s, t;
        // The dominant axis of the normal is dropped, which keeps the projection from collapsing
        // to a line. Y is negated on side faces because v grows downwards in the image.
        if (an.y >= an.x && an.y >= an.z) {
            s = p.x;
            t = -p.z;
        } else if (an.x >= an.z) {
            s = p.z;
            t = -p.y;
        } else {
            s = p.x;
            t = -p.y;
        }
        return Point2{s, t};
    };
    Point2 pa = project(a), pb = project(b), pc = project(c);
    float minS = std::fmin(pa.x, std::fmin(pb.x, pc.x)), maxS = std::fmax(pa.x, std::fmax(pb.x, pc.x));
    float minT = std::fmin(pa.y, std::fmin(pb.y, pc.y)), maxT = std::fmax(pa.y, std::fmax(pb.y, pc.y));
    // The triangle's own bounding box is stretched over the whole rectangle; the lower limit keeps
    // the division finite for very thin projections.
    float spanS = std::fmax(maxS - minS, 1e-6f), spanT = std::fmax(maxT - minT, 1e-6f);
    auto toUv = [&](Point2 p) {
        return TexCoord{uv.u0 + (p.x - minS) / spanS * (uv.u1 - uv.u0), uv.v0 + (p.y - minT) / spanT * (uv.v1 - uv.v0)};
    };
    const auto base = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back({a, n, toUv(pa), currentGroup});
    vertices.push_back({b, n, toUv(pb), currentGroup});
    vertices.push_back({c, n, toUv(pc), currentGroup});
    indices.push_back(base);
    indices.push_back(static_cast<std::uint16_t>(base + 1));
    indices.push_back(static_cast<std::uint16_t>(base + 2));
}

void Mesh::AddTriangleUv(Vec3 a, Vec3 b, Vec3 c, TexCoord ta, TexCoord tb, TexCoord tc, Vec3 outward) {
    Vec3 n = FaceNormal(a, b, c);
    if (Length(n) < 1e-9f) return;
    if (Dot(n, outward) < 0) {
        std::swap(b, c);
        // The coordinates are swapped along with the corners, otherwise the picture would be
        // flipped on faces whose winding was reversed.
        std::swap(tb, tc);
        n = n * -1.0f;
    }
    n = Normalized(n);
    const auto base = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back({a, n, ta, currentGroup});
    vertices.push_back({b, n, tb, currentGroup});
    vertices.push_back({c, n, tc, currentGroup});
    for (int k = 0; k < 3; ++k) indices.push_back(static_cast<std::uint16_t>(base + k));
}

// The corners must run around the edge, as the quad is split along a-c. Each half is fitted to the
// rectangle separately: the halves of a rectangle have equal bounds and so line up, while those of
// a tapered quad may not.
void Mesh::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, const UvRect& uv) {
    AddTriangle(a, b, c, outward, uv);
    AddTriangle(a, c, d, outward, uv);
}

void Mesh::AddBox(Vec3 c, Vec3 s, const UvRect& uv) {
    const Vec3 h = s * 0.5f;
    Vec3 p[8];
    // Bits 0, 1 and 2 of the corner number choose the positive side in x, y and z, so p[5] lies at
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        p[i] = {c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)};
    AddQuad(p[0], p[2], p[6], p[4], {-1, 0, 0}, uv);
    AddQuad(p[1], p[3], p[7], p[5], {1, 0, 0}, uv);
    AddQuad(p[0], p[1], p[5], p[4], {0, -1, 0}, uv);
    AddQuad(p[2], p[3], p[7], p[6], {0, 1, 0}, uv);
    AddQuad(p[0], p[1], p[3], p[2], {0, 0, -1}, uv);
    AddQuad(p[4], p[5], p[7], p[6], {0, 0, 1}, uv);
}

// Ring 0 is the +Y pole. The two rings at the poles give one triangle per segment and the others
// two, so 8 segments and 4 rings make 2 * 8 * 3 = 48 triangles.
void Mesh::AddEllipsoid(Vec3 c, Vec3 r, int segments, int rings, const UvRect& uv) {
    auto at = [&](int seg, int ring) {
        float theta = kPi * ring / rings;
        float phi = 2 * kPi * seg / segments;
        return Vec3{c.x + r.x * std::sin(theta) * std::cos(phi), c.y + r.y * std::cos(theta),
                    c.z + r.z * std::sin(theta) * std::sin(phi)};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            Vec3 a = at(seg, ring), b = at(seg + 1, ring), cc = at(seg + 1, ring + 1), d = at(seg, ring + 1);
            Vec3 mid = (a + b + cc + d) * 0.25f;
            Vec3 out = mid - c;
            // At a pole two corners of the quad coincide, so only the triangle that has an area is
            // added.
            if (ring == 0)
                AddTriangle(a, cc, d, out, uv);
            else if (ring == rings - 1)
                AddTriangle(a, b, cc, out, uv);
            else
                AddQuad(a, b, cc, d, out, uv);
        }
}

// No end caps are added, so a closed surface needs a profile that starts and ends at radius 0. The
// profile (2, 0), (0, 1), (-3, 0) with 8 segments gives two cones of 8 triangles each.
void Mesh::AddLathe(Vec3 c, const std::vector<Point2>& profile, int segments, float flattenY, const UvRect& uv) {
    auto at = [&](std::size_t i, int seg) {
        float phi = 2 * kPi * seg / segments;
        return Vec3{c.x + profile[i].y * std::cos(phi), c.y + profile[i].y * std::sin(phi) * flattenY,
                    c.z + profile[i].x};
    };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        for (int seg = 0; seg < segments; ++seg) {
            Vec3 a = at(i, seg), b = at(i, seg + 1), cc = at(i + 1, seg + 1), d = at(i + 1, seg);
            Vec3 mid = (a + b + cc + d) * 0.25f;
            // The reference point lies on the axis at the face's own z, so `out` is purely radial
            // however long the body is.
            Vec3 axisPoint{c.x, c.y, mid.z};
            Vec3 out = mid - axisPoint;
            // A strip lying on the axis has no outside and no area.
            if (Length(out) < 1e-6f) continue;
            if (profile[i].y < 1e-6f)
                AddTriangle(a, cc, d, out, uv);
            else if (profile[i + 1].y < 1e-6f)
                AddTriangle(a, b, cc, out, uv);
            else
                AddQuad(a, b, cc, d, out, uv);
        }
}

// y0 must be below y1, because the cap at y1 is made to face up and the one at y0 down.
void Mesh::AddExtrusion(const std::vector<Point2>& outline, float y0, float y1, const UvRect& uv) {
    if (outline.size() < 3) return;
    Point2 centroid{};
    for (auto p : outline) {
        centroid.x += p.x;
        centroid.y += p.y;
    }
    centroid.x /= outline.size();
    centroid.y /= outline.size();
    // Both caps are fans around the average of the points, which is why the outline must be
    // star-shaped about that point.
    const Vec3 top{centroid.x, y1, centroid.y}, bottom{centroid.x, y0, centroid.y};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last point to the first. Every edge adds two wall triangles and one
        // for each cap, so a square outline makes 16.
        Point2 p = outline[i], q = outline[(i + 1) % outline.size()];
        Vec3 a{p.x, y0, p.y}, b{q.x, y0, q.y}, cc{q.x, y1, q.y}, d{p.x, y1, p.y};
        Vec3 edgeMid{(p.x + q.x) * 0.5f, 0, (p.y + q.y) * 0.5f};
        Vec3 out = edgeMid - Vec3{centroid.x, 0, centroid.y};
        AddQuad(a, b, cc, d, out, uv);
        AddTriangle(top, d, cc, {0, 1, 0}, uv);
        AddTriangle(bottom, a, b, {0, -1, 0}, uv);
    }
}

// The cross-section is a flat diamond: sharp front and back edges, with ridges half the thickness
// above and below mid-chord. The root end gets no cap, so it stays open unless other geometry
// covers it.
void Mesh::AddWing(Vec3 root, Vec3 tip, float rootChord, float tipChord, float thickness, const UvRect& uv) {
    const float h = thickness * 0.5f;
    Vec3 rf{root.x, root.y, root.z + rootChord * 0.5f}, rb{root.x, root.y, root.z - rootChord * 0.5f};
    Vec3 tf{tip.x, tip.y, tip.z + tipChord * 0.5f}, tb{tip.x, tip.y, tip.z - tipChord * 0.5f};
    Vec3 up{0, h, 0};
    Vec3 rm = (rf + rb) * 0.5f + up, tm = (tf + tb) * 0.5f + up;
    Vec3 rmb = (rf + rb) * 0.5f - up, tmb = (tf + tb) * 0.5f - up;
    // Upper and lower surfaces, each a ridge along the middle of the chord.
    AddQuad(rf, tf, tm, rm, {0, 1, 0.3f}, uv);
    // The z part of the outward vector follows the slope: positive for the front half, negative
    // for the back half.
    AddQuad(rm, tm, tb, rb, {0, 1, -0.3f}, uv);
    AddQuad(rf, tf, tmb, rmb, {0, -1, 0.3f}, uv);
    AddQuad(rmb, tmb, tb, rb, {0, -1, -0.3f}, uv);
    Vec3 span = tip - root;
    // These two triangles close the diamond at the tip, facing away from the root.
    AddTriangle(tf, tm, tb, span, uv);
    AddTriangle(tf, tmb, tb, span, uv);
}

// Pass a VertexCount() taken before the primitives to be mirrored. With firstVertex 30 and 90
// vertices the offset is 60, so the copy of vertex 31 is vertex 91. Texture coordinates are kept,
// so the picture is mirrored too.
void Mesh::MirrorX(std::size_t firstVertex) {
    const std::size_t end = vertices.size();
    // Triangles are appended together with their vertices, so from the first index that reaches
    // firstVertex onwards, all triangles use only vertices being copied. When there is none, the
    // index loop has nothing to do.
    const std::size_t firstIndex = [&] {
        for (std::size_t i = 0; i < indices.size(); ++i)
            if (indices[i] >= firstVertex) return i - i % 3;
        return indices.size();
    }();
    // The old ends are taken before anything is appended, so the loops do not run into their own
    // output.
    const std::size_t indexEnd = indices.size();
    const auto offset = static_cast<std::uint16_t>(end - firstVertex);
    for (std::size_t i = firstVertex; i < end; ++i) {
        Vertex v = vertices[i];
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
        const std::string& name = groups[v.group];
        if (!name.empty() && name.back() == 'L') {
            // The R group must already exist, so call BeginGroup for it before mirroring;
            // otherwise the copy stays in the L group and moves with it.
            int mirrored = GroupIndex(name.substr(0, name.size() - 1) + "R");
            if (mirrored >= 0) v.group = mirrored;
        }
        vertices.push_back(v);
    }
    for (std::size_t i = firstIndex; i + 2 < indexEnd; i += 3) {
        // Mirroring reverses the winding: swap two corners to keep the faces outward.
        indices.push_back(static_cast<std::uint16_t>(indices[i] + offset));
        indices.push_back(static_cast<std::uint16_t>(indices[i + 2] + offset));
        indices.push_back(static_cast<std::uint16_t>(indices[i + 1] + offset));
    }
}

// Call this after the geometry is complete, since primitives added later keep flat normals.
// Running it after MirrorX also lets the two halves blend where they meet, provided they share a
// group.
void Mesh::SmoothNormals(float creaseDegrees) {
    const float cosCrease = std::cos(creaseDegrees * kPi / 180.0f);
    std::vector<Vec3> faceNormal(vertices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3 n = Normalized(FaceNormal(vertices[indices[i]].position, vertices[indices[i + 1]].position,
                                       vertices[indices[i + 2]].position));
        // One normal per vertex is enough because each vertex belongs to a single triangle.
        for (int k = 0; k < 3; ++k) faceNormal[indices[i + k]] = n;
    }
    // Positions are matched after rounding to a thousandth of a unit, so small rounding
    // differences still meet. The group is part of the key, which keeps a hard edge between parts
    // that move separately.
    std::map<std::tuple<long, long, long, int>, std::vector<std::size_t>> shared;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& p = vertices[i].position;
        shared[{std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000), vertices[i].group}]
            .push_back(i);
    }
    for (auto& [key, list] : shared)
        for (std::size_t i : list) {
            Vec3 sum{};
            for (std::size_t j : list)
                if (Dot(faceNormal[i], faceNormal[j]) >= cosCrease) sum = sum + faceNormal[j];
            vertices[i].normal = Normalized(sum);
        }
}

// The axis may have any length except zero. A quarter turn about +Z makes row[0] (0, 1, 0), so +X
// turns to +Y.
Transform Transform::RotationAbout(Vec3 pivot, Vec3 axis, float radians) {
    Vec3 a = Normalized(axis);
    float c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    // Row-vector rotation: p' = p x R. The rows are the images of the unit axes.
    Transform r;
    r.row[0] = {t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y};
    r.row[1] = {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x};
    r.row[2] = {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c};
    // Chosen so that the pivot maps to itself: Direction(pivot) cancels out in Point().
    r.translation = pivot - r.Direction(pivot);
    return r;
}

Transform Transform::Translation(Vec3 t) {
    Transform r;
    r.translation = t;
    return r;
}

// With a pivot at z = 2 and a scale of 0.5 the translation is 1, so a point at z = 4 moves to 2 +
// 1 = 3, half as far from the pivot.
Transform Transform::Scaling(Vec3 pivot, Vec3 s) {
    Transform r;
    r.row[0] = {s.x, 0, 0};
    r.row[1] = {0, s.y, 0};
    r.row[2] = {0, 0, s.z};
    r.translation = pivot - r.Direction(pivot);
    return r;
}

// Leaves out the translation, as normals need.
Vec3 Transform::Direction(Vec3 d) const { return row[0] * d.x + row[1] * d.y + row[2] * d.z; }
Vec3 Transform::Point(Vec3 p) const { return Direction(p) + translation; }

// Indices and texture coordinates are copied now, but positions and normals are read through the
// reference for each frame. The mesh must therefore be complete here, stay unchanged and outlive
// the builder's last frame.
ModelBuilder::ModelBuilder(const Mesh& mesh) : mesh(mesh) {
    model.indices = mesh.Indices();
    for (const auto& v : mesh.Vertices()) model.texCoords.push_back(v.uv);
}

// Each frame stores poses only for the tags known when it is added, so declare all tags before the
// first frame. The -1 means attached to no group: the tag keeps its rest pose.
int ModelBuilder::AddTag(const std::string& name, Vec3 position, Quat rotation) {
    tags.push_back({name, position, rotation, -1});
    return static_cast<int>(tags.size()) - 1;
}

// Affects only frames added afterwards. An unknown group name leaves the tag unattached, and an
// unknown tag name changes nothing.
void ModelBuilder::AttachTag(const std::string& tag, const std::string& group) {
    for (auto& t : tags)
        if (t.name == tag) t.group = mesh.GroupIndex(group);
}

// An unknown tag also gives 0, the value for the model itself, so a misspelt name is not reported.
int ModelBuilder::TagFrameIndex(const std::string& tag) const {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].name == tag) return static_cast<int>(i) + 1;
    return 0;
}

int ModelBuilder::AddFrame(const std::string& name, const Pose& pose) {
    // Transforms start as the identity, which keeps groups missing from the pose at rest. Unknown
    // group names are skipped, and if a name occurs twice the later entry wins.
    std::vector<Transform> byGroup(mesh.Groups().size());
    for (const auto& [group, transform] : pose) {
        int g = mesh.GroupIndex(group);
        if (g >= 0) byGroup[g] = transform;
    }
    ModelFrameData frame;
    frame.name = name;
    for (const auto& v : mesh.Vertices()) {
        const Transform& t = byGroup[v.group];
        // The normal is normalised again because a scaling transform changes its length.
        frame.vertices.push_back({t.Point(v.position), Normalized(t.Direction(v.normal))});
    }
    for (const auto& tag : tags) {
        ModelTagData out{tag.position, tag.rotation};
        if (tag.group >= 0) {
            const Transform& t = byGroup[tag.group];
            out.position = t.Point(tag.position);
            // The tag's own rotation is applied first, then the group's. FromRows expects a pure
            // rotation, so groups that carry tags should not be scaled.
            out.rotation = Multiply(FromRows(t.row), tag.rotation);
        }
        frame.tags.push_back(out);
    }
    model.frames.push_back(std::move(frame));
    return static_cast<int>(model.frames.size()) - 1;
}

// Starts from the rest positions, not from an earlier frame's pose, and ignores groups. Normals
// are copied unchanged, since a positive uniform scale does not turn them and a scale of 0 would
// leave no direction to compute.
int ModelBuilder::AddCollapsedFrame(const std::string& name, Vec3 centre, float scale) {
    Transform t = Transform::Scaling(centre, {scale, scale, scale});
    ModelFrameData frame;
    frame.name = name;
    for (const auto& v : mesh.Vertices()) frame.vertices.push_back({t.Point(v.position), v.normal});
    for (const auto& tag : tags) frame.tags.push_back({t.Point(tag.position), tag.rotation});
    model.frames.push_back(std::move(frame));
    return static_cast<int>(model.frames.size()) - 1;
}

// The reference points at the entry stored in the model, so a recipe can go on filling it in until
// Build() is called.
AnimationData& ModelBuilder::AddAnimation(const std::string& name, float clockStart, float clockEnd) {
    model.animations.push_back({name, clockStart, clockEnd, {}, {}});
    return model.animations.back();
}

EmitterData& ModelBuilder::AddEmitter(const std::string& name) {
    model.emitters.emplace_back();
    model.emitters.back().name = name;
    return model.emitters.back();
}

// Returns a copy, so later changes to the builder do not reach a model already built.
ModelData ModelBuilder::Build() const { return model; }

}  // namespace baker
