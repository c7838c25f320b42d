// Building blocks for the enemy models on top of MeshKit: hull slabs with chamfered rims, lathes and domes
// whose texture is one planar map over the whole part (MeshKit stretches its cell over each triangle on its
// own), and the explosion every enemy carries for its death.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/baker/MeshKit.h"

namespace hullkit {

using baker::Point2;
using baker::UvRect;
using baker::Vec3;

// An axis-aligned box: the extent a part's texture is spread over.
struct Box {
    Vec3 lo, hi;
};

// Adds a triangle facing `outward` whose texture coordinates come from one planar map of `cell` over
// `bounds`: triangles of the same part mapped with the same bounds join without a seam in the texture.
void AddMappedTriangle(baker::Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const UvRect& cell, const Box& bounds);
void AddMappedQuad(baker::Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, const UvRect& cell,
                   const Box& bounds);

// Triangles (indices into `polygon`) that fill a simple polygon of either winding; empty when it has fewer
// than three corners or is not simple enough to be cut into ears.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Point2>& polygon);
// The polygon moved inwards by `distance` along its edge normals (mitred corners, sharp ones clamped).
std::vector<Point2> Inset(const std::vector<Point2>& polygon, float distance);

// The cells a slab is painted with.
struct SlabLook {
    UvRect top, side, belly;
};

// A flat hull part: the outline (x, z) is extruded from y0 to y1, the top inset by `chamfer` with a rim
// falling at `rimDegrees` to the full outline, vertical sides, and a smaller chamfer round the belly.
void AddSlab(baker::Mesh& mesh, const std::vector<Point2>& outline, float y0, float y1, float chamfer,
             const SlabLook& look, float rimDegrees = 30.0f);

// A surface of revolution about a line parallel to Z through `centre`: profile points (z, radius) from front
// to back; `flattenY` squashes the section's height. Painted with one map of `cell` over the whole part.
void AddMappedLathe(baker::Mesh& mesh, Vec3 centre, const std::vector<Point2>& profile, int segments, float flattenY,
                    const UvRect& cell);
// The upper half of an ellipsoid standing on y = centre.y (a dome), `rings` from the rim to the pole,
// painted with one map of `cell` seen from above.
void AddMappedDome(baker::Mesh& mesh, Vec3 centre, Vec3 radii, int segments, int rings, const UvRect& cell);

// A regular polygon of `corners` points round (cx, cz), the first at angle `phase` from +Z towards +X.
std::vector<Point2> Circle(float cx, float cz, float radius, int corners, float phase = 0.0f);
// The outline mirrored in x (x -> -x), in reversed order so it keeps its winding.
std::vector<Point2> MirroredX(const std::vector<Point2>& outline);
// A left-right symmetric outline from its left half (nose to tail, x <= 0): the half, then its mirror image
// back to the nose; points on the centre line are not doubled.
std::vector<Point2> Symmetric(const std::vector<Point2>& left);

// The twelve unit directions halfway between neighbouring axes (the cube's edge midpoints), four round
// each axis in turn: what a ball studded on its axes and diagonals carries between its studs.
std::vector<Vec3> EdgeDirections();

// The explosion of an enemy's death: bursts that open with DEATH (its clock starts at 100) from the model's
// origin raised by `height`: 30 sparks, 8 fire blobs and 3 glows, spread for a hull of about `radius`.
void AddDeathBurst(baker::ModelBuilder& model, float radius, float height);

// A continuous additive glow on a tag (part_11 soft glow when `hot` is false, part_01 hot glow otherwise),
// emitting while the flight clock runs (window -1 to 50, closed long before DEATH starts at 100).
baker::EmitterData& AddTagGlow(baker::ModelBuilder& model, const char* name, const char* tag, bool hot);

// The outline twin of a two-model enemy: nothing to draw (one vertex at the origin) and the outline tags in
// one frame that IDLE and DEATH both hold, so the outline turns only with the enemy itself.
baker::ModelData OutlineOnlyModel(const std::vector<Vec3>& tags);

}  // namespace hullkit
