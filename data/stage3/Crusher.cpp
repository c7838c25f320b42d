// "crusher.avr2": the drill drum, 100 long along Z and 58 across, round in section because it rolls about
// its length (8 rad/s in play). A striped drum with three chrome ridges winding round it, a plated cone nose
// with three tapering flutes that drive into its point, and a cyan exhaust at the back. The ridges' spiral
// makes the roll read from above. Also drawn as the mid-boss (x 1.25); it fires from its origin, inside the
// drum, and the shots leave through its flanks.
//
// Tags: f1 the exhaust, f2 the drill's point. Animations: IDLE (the drill bit drives out and back),
// DEATH (collapsed hold at clock 100). Emitters: the exhaust trail and sparks at the point (windows -1 to
// 50), the explosion bursts of DEATH. Atlas cells: plating (cone), stripes (drum), trim (ridges, rims).
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
constexpr int kRidges = 3;

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    // The drum, with chrome rims at both ends, and the back plate round the exhaust.
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{24, 0}, {24, 21}, {22, 23}, {-36, 23}, {-38, 21}, {-38, 0}}, 24, 1.0f,
                            atlas::Stripes());
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{25.5f, 0}, {25.5f, 24.5f}, {21, 24.5f}, {21, 0}}, 24, 1.0f,
                            atlas::Trim());
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{-34, 0}, {-34, 24.5f}, {-39.5f, 24.5f}, {-42, 19}, {-45, 12}, {-45, 0}},
                            24, 1.0f, atlas::Trim());
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{-44.5f, 0}, {-44.5f, 9}, {-49.5f, 7}, {-49.5f, 0}}, 16, 1.0f,
                            atlas::Nozzle());
    for (int i = 0; i < kRidges; ++i)
        warpkit::AddSpiralRidge(mesh, 20, -32, 22.5f, 29, 1.0f, 4.5f, 2 * warpkit::kPi * i / kRidges, 0, atlas::Trim());
    // The drill bit: the plated cone and its flutes.
    mesh.BeginGroup("drill");
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{50, 0}, {44, 4}, {36, 10}, {27, 18}, {24, 20}, {24, 0}}, 24, 1.0f,
                            atlas::Plating());
    for (int i = 0; i < kRidges; ++i)
        warpkit::AddSpiralRidge(mesh, 25, 47, 18.5f, 23.5f, 0.6f, 3.0f, 2 * warpkit::kPi * (i + 0.5f) / kRidges, 0.82f,
                                atlas::Trim());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(30.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Crusher) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("exhaust", {0, 0, -50.5f});  // f1
    model.AddTag("point", {0, 0, 50});        // f2
    model.AttachTag("point", "drill");
    const int rest = model.AddFrame("rest");
    const int out = model.AddFrame("drill_out", {{"drill", Transform::Translation({0, 0, 2.0f})}});
    const int dead = model.AddCollapsedFrame("dead", {0, 0, 0}, 0.05f);
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (auto [frame, seconds] : {std::pair{rest, 0.25f}, {out, 0.12f}, {out, 0.2f}})
        idle.keyframes.push_back({static_cast<std::uint16_t>(frame), seconds});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    warpkit::AddCyanTrail(model, "exhaust_trail", "exhaust", 60, 9);
    baker::EmitterData& sparks = warpkit::AddCyanTrail(model, "drill_sparks", "point", -60, 3);
    sparks.velocityRange = {40, 40, 20};
    sparks.colour0Base = {0.85f, 0.9f, 1.0f, 0.85f};
    sparks.rate = 10;
    sparks.textureRow = 1;
    sparks.textureColumn = 3;
    hullkit::AddDeathBurst(model, 40, 0);

    bake.WriteModel("crusher.avr2", model.Build());
}
