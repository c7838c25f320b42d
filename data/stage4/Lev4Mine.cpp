// "lev4_mine.avr2": the ion orb, radius 15. A gold core in a bronze cage of three rings carries three
// antennae, one forward and two swept back at thirds of a turn, so from above it reads as a three-pointed
// star whichever way it rolls about its flight axis; each is tipped with a bead that crackles with sparks.
// IDLE pulses the core.
//
// Tags: f1-f3 the antenna tips. Emitters: the crackle on each tip and the core glow (window -1 to 50), the
// explosion bursts of DEATH. Atlas cells: trim (cage, antennae), glow (core, beads).
#include <cmath>
#include <string>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage4/StormKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Vec3;
namespace atlas = enemy_atlas;
using stormkit::kPi;
const char* const kTips[] = {"antenna_0", "antenna_1", "antenna_2"};

// Antenna k points out at a third of a turn round the vertical from the last, the first forward (+Z), each
// leaning a little up.
Vec3 AntennaDirection(int k) {
    const float a = 2 * kPi * k / 3;
    return baker::Normalized(Vec3{std::sin(a), 0.25f, std::cos(a)});
}

baker::Mesh BuildMine() {
    baker::Mesh mesh;
    // The cage: three thin rings round the core, about the three axes.
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 20; ++i) {
            const float a0 = 2 * kPi * i / 20, a1 = 2 * kPi * (i + 1) / 20;
            auto at = [&](float a, float r, float off) {
                const float c = r * std::cos(a), s = r * std::sin(a);
                return axis == 0 ? Vec3{off, c, s} : axis == 1 ? Vec3{c, off, s} : Vec3{c, s, off};
            };
            const Vec3 p0 = at(a0, 8.6f, -0.8f), p1 = at(a1, 8.6f, -0.8f), q0 = at(a0, 8.6f, 0.8f),
                       q1 = at(a1, 8.6f, 0.8f);
            mesh.AddQuad(p0, p1, q1, q0, at((a0 + a1) / 2, 1, 0), atlas::Trim());
        }
    for (int k = 0; k < 3; ++k) {
        const Vec3 d = AntennaDirection(k);
        hardware::Cone(mesh, d * 7.0f, d * 12.5f, 1.6f, 6, atlas::Trim());
        mesh.AddEllipsoid(d * 12.6f, {2.6f, 2.6f, 2.6f}, 8, 4, atlas::Glow());
    }
    mesh.BeginGroup("core");
    mesh.AddEllipsoid({0, 0, 0}, {6.8f, 6.8f, 6.8f}, 14, 8, atlas::Glow());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(25.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Lev4Mine) {
    const baker::Mesh mesh = BuildMine();
    baker::ModelBuilder model(mesh);
    for (int k = 0; k < 3; ++k) model.AddTag(kTips[k], AntennaDirection(k) * 13.0f);
    const int rest = model.AddFrame("rest");
    const int swollen =
        model.AddFrame("core_swollen", {{"core", baker::Transform::Scaling({0, 0, 0}, {1.12f, 1.12f, 1.12f})}});
    hardware::AddIdleAndDeath(model, {rest, swollen}, 0.25f);
    for (const char* tip : kTips) stormkit::AddCrackle(model, tip, tip, 7, 9);
    baker::EmitterData& glow = stormkit::AddGoldGlow(model, "core_glow", kTips[0], 16, 8, false);
    glow.originTag = 0;
    glow.positionRange = {1, 1, 1};
    glow.colour0Base.a = 0.55f;
    hullkit::AddDeathBurst(model, 15, 0);
    bake.WriteModel("lev4_mine.avr2", model.Build());
}
