// "gruszka.avr2": the pear pod, 48 wide and 66 long, its narrow neck forward (+Z). An ivory body, low
// because it is also the mid-boss (x 1.25) and fires from its origin, girded by a bronze band, with bronze
// collars up the neck to a stem whose gold light blinks.
//
// Tags: f1 neck front, f2 right shoulder, f3 right flank, f4 back, f5 left flank, f6 left shoulder (f1-f6
// the outline, left-right symmetric), f7 the stem light.
// Animations: IDLE (the body swells and settles), DEATH (collapsed hold at clock 100).
// Emitters: the stem light (window -1 to 50), the explosion bursts of DEATH. Atlas cells: hull, stripes.
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage4/StormKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
constexpr float kFlatten = 0.3f;  // the widest part stands 7.4 high: under 9.6 at the mid-boss's scale

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    mesh.BeginGroup("pod");
    // (z, radius) from the stem to the back.
    const std::vector<Point2> body = {{33, 0},      {32.5f, 3}, {29, 4.5f},   {24, 5},        {18, 5.8f},
                                      {13, 8.5f},   {8, 13},    {2, 18},      {-5, 22.3f},    {-12, 24},
                                      {-18, 23.2f}, {-23, 20},  {-27, 14.5f}, {-29.5f, 7.5f}, {-30.3f, 0}};
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, body, 28, kFlatten, atlas::Hull());
    // The band round the widest part and the collars up the neck, standing a little proud of the body.
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{-9, 0}, {-9, 23.6f}, {-12, 24.4f}, {-15, 23.9f}, {-15, 0}}, 28, kFlatten,
                            atlas::Stripes());
    for (float z : {27.0f, 21.0f}) {
        const float r = 5.4f + (27 - z) * 0.15f;
        hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{z + 1.5f, 0}, {z + 1.5f, r}, {z - 1.5f, r + 0.6f}, {z - 1.5f, 0}},
                                18, kFlatten * 1.05f, atlas::Stripes());
    }
    mesh.BeginGroup("body");
    // The stem.
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{37, 0}, {37, 1.6f}, {32, 2.2f}, {32, 0}}, 8, 0.9f, atlas::Stripes());
    mesh.SmoothNormals(35.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Gruszka) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    const std::vector<Point2> outline = {{0, 31}, {11, 6}, {21, -12}, {0, -28}, {-21, -12}, {-11, 6}};
    const char* const names[] = {"neck", "right_shoulder", "right_flank", "back", "left_flank", "left_shoulder"};
    for (int k = 0; k < 6; ++k) model.AddTag(names[k], {outline[k].x, 0, outline[k].y});  // f1-f6
    model.AddTag("stem", {0, 1.5f, 37});                                                  // f7
    const int rest = model.AddFrame("rest");
    const int swollen = model.AddFrame("swollen", {{"pod", Transform::Scaling({0, 0, -8}, {1.03f, 1.04f, 1.02f})}});
    hardware::AddIdleAndDeath(model, {rest, swollen, rest}, 0.35f);
    stormkit::AddGoldGlow(model, "stem_light", "stem", 8, 10, true);
    hullkit::AddDeathBurst(model, 28, 0);
    bake.WriteModel("gruszka.avr2", model.Build());
}
