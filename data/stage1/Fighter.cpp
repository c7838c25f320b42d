// "fighter.avr2": the first stage's diving dart, 44 wide and 48 long, nose on +Z. A flat arrowhead wing with
// notched trailing edges, a raised spine with a teal sensor canopy, teal strips along the leading edges and
// a glowing nozzle between the tail points. Also drawn as the mid-boss (x 1.25, boss livery), so nothing
// rises above y 7.2.
//
// Tags: f1 nose gun, f2 left wingtip, f3 right wingtip (f1-f3 the outline triangle), f4 tail glow.
// Animations: IDLE (a slow rocking dive, the nozzle breathing), DEATH (collapsed hold at clock 100).
// Emitters: the tail glow (window -1 to 50), the explosion bursts opening with DEATH.
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/play/ModelParts.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
using hullkit::Symmetric;
constexpr float kDegrees = 3.14159265f / 180.0f;

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook hull{atlas::Hull(), atlas::Hull(), atlas::Hull()};
    // The arrowhead wing.
    hullkit::AddSlab(mesh,
                     Symmetric({{0, 25},
                                {-3.5f, 16},
                                {-10, 1},
                                {-22, -15.5f},
                                {-21.5f, -21.5f},
                                {-15, -19.5f},
                                {-8.5f, -13.5f},
                                {-4.2f, -23}}),
                     0, 2.6f, 1.6f, hull);
    // The spine from the nose to the nozzle.
    hullkit::AddSlab(mesh, Symmetric({{0, 24}, {-2.6f, 15}, {-4.6f, 2}, {-4.8f, -12}, {-3.4f, -19}}), 1.5f, 5.2f, 1.4f,
                     hull);
    // Teal strips along the leading edges and a teal sensor canopy on the spine.
    const std::vector<Point2> strip = {{-5.4f, 6}, {-4.6f, 9.5f}, {-17.5f, -10.5f}, {-17, -14}};
    const hullkit::SlabLook accent{atlas::Accent(), atlas::Accent(), atlas::Hull()};
    hullkit::AddSlab(mesh, strip, 2.2f, 3.3f, 0.5f, accent);
    hullkit::AddSlab(mesh, hullkit::MirroredX(strip), 2.2f, 3.3f, 0.5f, accent);
    hullkit::AddMappedDome(mesh, {0, 5.0f, 4}, {2.5f, 2.2f, 6.5f}, 12, 3, atlas::Accent());
    // The nozzle: a glowing block between the tail points.
    mesh.BeginGroup("nozzle");
    hullkit::AddSlab(mesh, Symmetric({{0, -17}, {-3.0f, -17.5f}, {-3.4f, -22.8f}}), 0.8f, 3.6f, 0.8f,
                     {atlas::Glow(), atlas::Glow(), atlas::Hull()});
    mesh.BeginGroup("body");
    mesh.SmoothNormals(24.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Fighter) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("nose_gun", {0, 4.0f, 22.5f});         // f1
    model.AddTag("left_wingtip", {-20.0f, 2, -19.5f});  // f2
    model.AddTag("right_wingtip", {20.0f, 2, -19.5f});  // f3
    model.AddTag("tail_glow", {0, 2.6f, -23.4f});       // f4
    for (const char* tag : {"nose_gun", "left_wingtip", "right_wingtip", "tail_glow"}) model.AttachTag(tag, "body");

    // Rocking about the spine; the nozzle (its own group) rocks with it and breathes along Z.
    auto rock = [](float degrees) {
        return Transform::RotationAbout({0, 2, 0}, {0, 0, 1}, degrees * kDegrees);
    };
    auto breathe = [](float degrees, float stretch) {
        Transform t = Transform::Scaling({0, 2, -17}, {1, 1, stretch});
        const Transform r = Transform::RotationAbout({0, 2, 0}, {0, 0, 1}, degrees * kDegrees);
        for (auto& row : t.row) row = r.Direction(row);
        t.translation = r.Point(t.translation);
        return t;
    };
    const int rest = model.AddFrame("rest");
    const int left = model.AddFrame("rock_left", {{"body", rock(5)}, {"nozzle", breathe(5, 1.12f)}});
    const int right = model.AddFrame("rock_right", {{"body", rock(-5)}, {"nozzle", breathe(-5, 0.94f)}});
    const int dead = model.AddCollapsedFrame("dead", {0, 2, 0}, 0.05f);
    model_parts::AddIdleAndDeathHold(model, {rest, left, rest, right}, 0.3f, dead);

    baker::EmitterData& glow = hullkit::AddTagGlow(model, "tail_glow", "tail_glow", true);
    glow.velocityBase = {0, 0, -30};
    glow.velocityRange = {3, 1, 6};
    hullkit::AddDeathBurst(model, 22, 4);

    bake.WriteModel("fighter.avr2", model.Build());
}
