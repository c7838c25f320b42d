// "lev3_mine.avr2": the crystal caltrop, radius 14. Four violet crystal spikes point out of a cyan core
// along the corners of a tetrahedron, so one always points up however the mine turns; chrome collars hold
// them to the core. IDLE pulses the core, and a cyan glow breathes round it.
//
// No tags. Emitters: the core glow (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: crystal (spikes), trim (collars), glow (core).
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Vec3;
namespace atlas = enemy_atlas;

// The four corners of a tetrahedron, one straight up.
std::vector<Vec3> SpikeDirections() {
    const float down = -1.0f / 3.0f, across = std::sqrt(8.0f) / 3.0f;
    std::vector<Vec3> out = {{0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        const float a = 2 * warpkit::kPi * i / 3;
        out.push_back({across * std::sin(a), down, across * std::cos(a)});
    }
    return out;
}

baker::Mesh BuildMine() {
    baker::Mesh mesh;
    for (Vec3 d : SpikeDirections()) {
        warpkit::AddCrystalSpike(mesh, d * 3.5f, d * 14.0f, 2.6f, 0.55f, atlas::Crystal());
        hardware::Cone(mesh, d * 4.5f, d * 8.0f, 3.8f, 6, atlas::Trim());
    }
    mesh.BeginGroup("core");
    mesh.AddEllipsoid({0, 0, 0}, {5.5f, 5.5f, 5.5f}, 10, 6, atlas::Glow());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(20.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Lev3Mine) {
    const baker::Mesh mesh = BuildMine();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int swollen =
        model.AddFrame("core_swollen", {{"core", baker::Transform::Scaling({0, 0, 0}, {1.25f, 1.25f, 1.25f})}});
    hardware::AddIdleAndDeath(model, {rest, swollen}, 0.35f);

    baker::EmitterData& glow = model.AddEmitter("core_glow");
    glow.windowStart = -1;
    glow.windowEnd = 50;
    glow.rate = 10;
    glow.lifeBase = 0.35f;
    glow.lifeRange = 0.1f;
    glow.positionRange = {1, 1, 1};
    warpkit::MakeCyan(glow);
    glow.colour0Base.a = 0.6f;
    glow.size0Base = 14;
    glow.size1Base = 8;
    glow.textureRow = 1;
    glow.textureColumn = 1;
    hullkit::AddDeathBurst(model, 14, 0);

    bake.WriteModel("lev3_mine.avr2", model.Build());
}
