// A small kit for authoring low-poly models: primitives with outward-facing, clockwise triangles, texture
// coordinates into a rectangle of an atlas, named vertex groups for morph animation, mirroring and normals.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/baker/ModelData.h"

namespace baker {

// A rectangle of a texture atlas in texture coordinates (v = 0 at the top of the image).
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // Cell (column, row) of a grid of cells x cells over the whole image.
    static UvRect Cell(int column, int row, int cells);
};

struct Point2 {
    float x = 0, y = 0;
};

class Mesh {
public:
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        TexCoord uv;
        int group = 0;
    };

    // Vertices added from now on belong to the named group (group 0 is "body").
    void BeginGroup(const std::string& name);
    int GroupIndex(const std::string& name) const;  // -1 when unknown

    // Adds one triangle; its winding is chosen so that the face looks along `outward`.
    void AddTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const UvRect& uv);
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, const UvRect& uv);
    // Adds one triangle with a texture coordinate per corner (for a picture spread over many faces); the
    // winding is chosen as for AddTriangle and each coordinate stays with its corner.
    void AddTriangleUv(Vec3 a, Vec3 b, Vec3 c, TexCoord ta, TexCoord tb, TexCoord tc, Vec3 outward);

    // An axis-aligned box.
    void AddBox(Vec3 centre, Vec3 size, const UvRect& uv);
    // A UV sphere (or an ellipsoid with `radii`), `segments` around Y, `rings` from pole to pole.
    void AddEllipsoid(Vec3 centre, Vec3 radii, int segments, int rings, const UvRect& uv);
    // A surface of revolution about the Z axis (forward): profile points are (z, radius), front to back.
    // `flattenY` scales the cross-section's height (1 = round).
    void AddLathe(Vec3 centre, const std::vector<Point2>& profile, int segments, float flattenY, const UvRect& uv);
    // A flat outline in the XZ plane (points (x, z), any winding, simple polygon, convex or star-shaped about
    // its centroid) extruded from y0 to y1, with caps.
    void AddExtrusion(const std::vector<Point2>& outline, float y0, float y1, const UvRect& uv);
    // A thin tapered wing from `root` to `tip` (chords along Z), `thickness` in Y.
    void AddWing(Vec3 root, Vec3 tip, float rootChord, float tipChord, float thickness, const UvRect& uv);

    // Appends a mirror image (x -> -x) of the vertices added since `firstVertex`, with the triangles flipped
    // so they still face outwards. Groups named "...L" become "...R" in the copy when such a group exists.
    void MirrorX(std::size_t firstVertex);

    // Recomputes normals: flat keeps one normal per face; smooth averages faces that share a position.
    void SmoothNormals(float creaseDegrees = 180.0f);

    std::size_t VertexCount() const { return vertices.size(); }
    const std::vector<Vertex>& Vertices() const { return vertices; }
    const std::vector<std::uint16_t>& Indices() const { return indices; }
    const std::vector<std::string>& Groups() const { return groups; }

private:
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<std::string> groups{"body"};
    int currentGroup = 0;
};

// A 3 x 4 rigid transform (rotation rows, then translation), row-vector convention.
struct Transform {
    Vec3 row[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 translation;
    static Transform RotationAbout(Vec3 pivot, Vec3 axis, float radians);
    static Transform Translation(Vec3 t);
    static Transform Scaling(Vec3 pivot, Vec3 s);
    Vec3 Point(Vec3 p) const;
    Vec3 Direction(Vec3 d) const;
};

// Builds a ModelData from a mesh: every frame is the mesh with per-group transforms applied; tags are placed
// per frame; animations and emitters are added by the recipe.
class ModelBuilder {
public:
    explicit ModelBuilder(const Mesh& mesh);

    // Declares a tag by name; `position` and `rotation` are its pose in the rest frame. Returns its index.
    int AddTag(const std::string& name, Vec3 position, Quat rotation = {});
    // Tags may be attached to a group so that they follow the group's transform in each frame.
    void AttachTag(const std::string& tag, const std::string& group);

    // Adds a frame: `pose` gives a transform per group name (missing groups stay at rest).
    // Returns the frame's index.
    using Pose = std::vector<std::pair<std::string, Transform>>;
    int AddFrame(const std::string& name, const Pose& pose = {});
    // Adds a frame in which every vertex and tag collapses towards `centre` by `scale` (for death frames).
    int AddCollapsedFrame(const std::string& name, Vec3 centre, float scale);

    AnimationData& AddAnimation(const std::string& name, float clockStart, float clockEnd);
    EmitterData& AddEmitter(const std::string& name);
    int TagFrameIndex(const std::string& tag) const;  // 1 + tag index, 0 for the model itself

    ModelData Build() const;

private:
    struct TagDef {
        std::string name;
        Vec3 position;
        Quat rotation;
        int group = -1;
    };
    const Mesh& mesh;
    std::vector<TagDef> tags;
    ModelData model;
};

}  // namespace baker
