// The crystal chain's three pieces, flown 0.1 s apart on one sine so they trail each other: the head
// leads, then mids and binds in turn.
//
// "crystal_head.avr2", 30 wide and 36 long, nose on +Z: a violet crystal rhombus cut in facets, chrome
// clamps along its rear edges and a cyan heart. Tags round its outline (f1-f4): f1 nose, f2 left corner,
// f3 tail, f4 right corner. It fires from the model's origin: nothing there rises above y 9.
// "crystal_mid.avr2", radius 15: a faceted octahedron, flattened to y 9, in a chrome girdle. Fires from the
// origin. "crystal_bind.avr2", radius 12: a chrome link round a small violet bead. No tags.
// Each IDLE pulses its crystal; each carries a cyan glow (window -1 to 50) and explodes as DEATH begins.
// Atlas cells: crystal, trim, glow.
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;

// A continuous cyan glow at the model's centre, raised by `height`.
void AddHeartGlow(baker::ModelBuilder& model, float height, float size) {
    baker::EmitterData& glow = model.AddEmitter("heart_glow");
    glow.windowStart = -1;
    glow.windowEnd = 50;
    glow.rate = 9;
    glow.lifeBase = 0.35f;
    glow.lifeRange = 0.1f;
    glow.positionOffset = {0, height, 0};
    glow.positionRange = {1, 0.3f, 1};
    warpkit::MakeCyan(glow);
    glow.colour0Base.a = 0.55f;
    glow.size0Base = size;
    glow.size1Base = size * 0.6f;
    glow.textureRow = 1;
    glow.textureColumn = 1;
}

const Transform kPulse = Transform::Scaling({0, 0, 0}, {1.06f, 1.1f, 1.06f});

}  // namespace

SKYVORN_RECIPE(CrystalHead) {
    baker::Mesh mesh;
    mesh.BeginGroup("crystal");
    warpkit::AddBipyramid(mesh, {0, 0, 0}, 4, 15, 9, 5, 1.2f, 0, atlas::Crystal());
    mesh.BeginGroup("body");
    // Chrome clamps along the two rear edges, and a chrome spur at the tail.
    for (float side : {-1.0f, 1.0f})
        hardware::Slab(mesh, {{side * 15.2f, 0.5f}, {side * 12.5f, 3.5f}, {side * 1.5f, -15.5f}, {side * 2.5f, -18.3f}},
                       -1.5f, 3.2f, 0.8f, hardware::Planar(atlas::Trim(), 18));
    mesh.SmoothNormals(5.0f);
    baker::ModelBuilder model(mesh);
    model.AddTag("nose", {0, 2, 16});          // f1
    model.AddTag("left_corner", {-13, 2, 0});  // f2
    model.AddTag("tail", {0, 2, -16});         // f3
    model.AddTag("right_corner", {13, 2, 0});  // f4
    const int rest = model.AddFrame("rest");
    const int pulse = model.AddFrame("pulse", {{"crystal", kPulse}});
    hardware::AddIdleAndDeath(model, {rest, pulse}, 0.3f);
    AddHeartGlow(model, 9.5f, 12);
    hullkit::AddDeathBurst(model, 16, 2);
    bake.WriteModel("crystal_head.avr2", model.Build());
}

SKYVORN_RECIPE(CrystalMid) {
    baker::Mesh mesh;
    mesh.BeginGroup("crystal");
    warpkit::AddBipyramid(mesh, {0, 0, 0}, 4, 15, 9, 7, 1.0f, 0, atlas::Crystal());
    mesh.BeginGroup("body");
    // The chrome girdle round the crystal's waist; the crystal's corners pierce it.
    hardware::Revolve(mesh, 0, 0, {{11, 1.3f}, {13.5f, 1.3f}, {13.5f, -1.3f}, {11, -1.3f}}, 24,
                      hardware::Banded(atlas::Trim(), -1.3f, 1.3f, 4), 0, 2 * hardware::kPi, true);
    mesh.SmoothNormals(5.0f);
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int pulse = model.AddFrame("pulse", {{"crystal", kPulse}});
    hardware::AddIdleAndDeath(model, {rest, pulse}, 0.3f);
    AddHeartGlow(model, 9.5f, 10);
    hullkit::AddDeathBurst(model, 15, 2);
    bake.WriteModel("crystal_mid.avr2", model.Build());
}

SKYVORN_RECIPE(CrystalBind) {
    baker::Mesh mesh;
    // The link: a flat chrome ring of rounded section.
    hardware::Revolve(mesh, 0, 0, {{7, 0}, {8, 2.4f}, {10.5f, 3.2f}, {12, 1.4f}, {12, -1.4f}, {10.5f, -3}, {8, -2.4f}},
                      24, hardware::Banded(atlas::Trim(), -3, 3.2f, 4), 0, 2 * hardware::kPi, true);
    mesh.BeginGroup("bead");
    warpkit::AddBipyramid(mesh, {0, 0, 0}, 6, 5, 4, 3, 1.0f, 0, atlas::Crystal());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(30.0f);
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int pulse = model.AddFrame("pulse", {{"bead", Transform::Scaling({0, 0, 0}, {1.2f, 1.2f, 1.2f})}});
    hardware::AddIdleAndDeath(model, {rest, pulse}, 0.3f);
    AddHeartGlow(model, 4.5f, 8);
    hullkit::AddDeathBurst(model, 12, 2);
    bake.WriteModel("crystal_bind.avr2", model.Build());
}
