// "flyer.avr2": the third stage's winged needle, 40 wide and 36 long, nose on +Z. A chrome needle of a
// fuselage with a cyan-lit nozzle, swept chrome wings with nozzle pods at their roots. It fires two streams
// from the model's origin at +-1 rad, so nothing near the origin rises above y 5.
//
// Tags: f1 the tail (the cyan trail). Animations: IDLE (the wings flex up and down), DEATH (collapsed hold at
// clock 100). Emitters: the cyan trail (window -1 to 50), the explosion bursts opening with DEATH.
// Atlas cells: hull, nozzle.
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/play/ModelParts.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
constexpr float kDegrees = 3.14159265f / 180.0f;

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook hull{atlas::Hull(), atlas::Hull(), atlas::Belly()};
    // The needle: a long chrome lathe from the point to the nozzle, flattened a little.
    hullkit::AddMappedLathe(mesh, {0, 1.5f, 0},
                            {{18, 0}, {14, 1.2f}, {6, 2.8f}, {-4, 3.4f}, {-12, 3.2f}, {-15.5f, 2.6f}, {-15.5f, 0}}, 12,
                            0.9f, atlas::Hull());
    // The nozzle's cyan mouth behind it.
    hullkit::AddMappedLathe(mesh, {0, 1.5f, 0}, {{-15.4f, 0}, {-15.4f, 2.4f}, {-17.8f, 2.0f}, {-17.8f, 0}}, 12, 0.9f,
                            atlas::Nozzle());
    // The swept wings, each in its own group so IDLE can flex them.
    const std::vector<Point2> wing = {{-2.5f, 4}, {-8, 0}, {-20, -13}, {-19.5f, -17}, {-13, -14}, {-2.5f, -9}};
    mesh.BeginGroup("wingL");
    hullkit::AddSlab(mesh, wing, 0.2f, 1.8f, 1.2f, hull, 28.0f);
    hullkit::AddMappedLathe(mesh, {-9, 1.0f, 0}, {{2, 0}, {0, 1.6f}, {-9, 1.6f}, {-10.5f, 1.1f}, {-10.5f, 0}}, 8, 1.0f,
                            atlas::Nozzle());
    mesh.BeginGroup("wingR");
    hullkit::AddSlab(mesh, hullkit::MirroredX(wing), 0.2f, 1.8f, 1.2f, hull, 28.0f);
    hullkit::AddMappedLathe(mesh, {9, 1.0f, 0}, {{2, 0}, {0, 1.6f}, {-9, 1.6f}, {-10.5f, 1.1f}, {-10.5f, 0}}, 8, 1.0f,
                            atlas::Nozzle());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(28.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Flyer) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("tail", {0, 1.5f, -18.5f});  // f1

    auto flex = [](float side, float degrees) {
        return Transform::RotationAbout({side * 2.5f, 1, 0}, {0, 0, 1}, side * degrees * kDegrees);
    };
    const int rest = model.AddFrame("rest");
    const int up = model.AddFrame("wings_up", {{"wingL", flex(-1, 7)}, {"wingR", flex(1, 7)}});
    const int down = model.AddFrame("wings_down", {{"wingL", flex(-1, -5)}, {"wingR", flex(1, -5)}});
    const int dead = model.AddCollapsedFrame("dead", {0, 1, 0}, 0.05f);
    model_parts::AddIdleAndDeathHold(model, {rest, up, rest, down}, 0.22f, dead);

    warpkit::AddCyanTrail(model, "tail_trail", "tail", 40, 5);
    hullkit::AddDeathBurst(model, 20, 3);

    bake.WriteModel("flyer.avr2", model.Build());
}
