// "core.avr2": the first boss's armoured eye, radius 82 (its hit circle has radius 80). Seen from above: the
// great eye in the middle under a brass bezel, eight chamfered armour plates round it with hot vent grilles
// glowing in the gaps between them, and a heavy brass rim. Its rings of shots leave from the origin (tag
// frame 0); nothing rises above y 10, so they stay in front of it.
//
// No tags. Emitters: the eye's glow and the heat over four of the vents (continuous, windows -1 to 50), then
// the boss-sized explosion bursts of DEATH. IDLE: the eye widens and narrows, the vent deck breathes.
// Drawn with the boss texture: panel 4-0 (armour), 4-1 (eye), 4-2 (vents), 4-3 (brass).
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;

constexpr int kPlates = 8;

Mesh BuildCore() {
    Mesh mesh;
    const UvMap armour = Planar(atlas::BossPanel4(0), 82);
    const UvMap brass = Polar(atlas::BossPanel4(3), 27, 82, 8);
    // The rim and the underside: brass, a raised lip, falling away below.
    Revolve(mesh, 0, 0, {{72, 2.5f}, {74.5f, 5.5f}, {79, 5.5f}, {82, 1.5f}, {81, -6}, {70, -11}, {0, -12}}, 48, brass);
    // Armour plates round the eye, a gap between each two, each held by two brass bolts; a brass buttress
    // bridges the outer end of every gap.
    const float gap = 0.16f, step = 2 * kPi / kPlates;
    for (int i = 0; i < kPlates; ++i) {
        const float a0 = i * step + gap / 2, a1 = (i + 1) * step - gap / 2, mid = (i + 0.5f) * step;
        Revolve(mesh, 0, 0, {{40, 6.0f}, {43.5f, 8.2f}, {67, 8.2f}, {72, 5.2f}, {72, 1.0f}, {40, 1.0f}}, 6, armour, a0,
                a1, true);
        for (float side : {-0.22f, 0.22f})
            mesh.AddEllipsoid(AtAngle(0, 0, 62, 8.2f, mid + side), {2.2f, 1.4f, 2.2f}, 8, 4, atlas::BossPanel4(3));
        std::vector<Point2> buttress;
        for (RingPoint p :
             {RingPoint{64, -0.09f}, RingPoint{64, 0.09f}, RingPoint{81, 0.085f}, RingPoint{81, -0.085f}}) {
            const Vec3 v = AtAngle(0, 0, p.r, 0, i * step + p.y);
            buttress.push_back({v.x, v.z});
        }
        Slab(mesh, buttress, 0, 9.0f, 2.4f, brass);
    }
    // The bezel round the eye.
    Revolve(mesh, 0, 0, {{27.5f, 6.0f}, {29.5f, 9.0f}, {35, 9.4f}, {38, 7.2f}, {40, 6.0f}}, 40, brass);
    // The vent deck under the plates, showing through the gaps: grilles glowing from within.
    mesh.BeginGroup("deck");
    Revolve(mesh, 0, 0, {{39, 2.2f}, {73, 2.2f}}, 48, Polar(atlas::BossPanel4(2), 39, 73, 16));
    // The eye: one picture of the iris over the whole dome.
    mesh.BeginGroup("eye");
    Revolve(mesh, 0, 0, {{0, 10.0f}, {9, 9.7f}, {17, 8.8f}, {23, 7.5f}, {28, 6.0f}}, 40,
            Planar(atlas::BossPanel4(1), 28));
    mesh.BeginGroup("body");
    mesh.SmoothNormals(20.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(BossCore) {
    const Mesh mesh = BuildCore();
    baker::ModelBuilder model(mesh);
    using baker::Transform;
    const int rest = model.AddFrame("rest");
    const int wide = model.AddFrame("eye_wide", {{"eye", Transform::Scaling({0, 6, 0}, {1.06f, 1.0f, 1.06f})},
                                                 {"deck", Transform::Translation({0, 0.8f, 0})}});
    const int narrow = model.AddFrame("eye_narrow", {{"eye", Transform::Scaling({0, 6, 0}, {0.9f, 0.75f, 0.9f})}});
    AddIdleAndDeath(model, {rest, wide, rest, narrow}, 0.45f);

    baker::EmitterData& eye = model.AddEmitter("eye_glow");
    eye.windowStart = -1;
    eye.windowEnd = 50;
    eye.rate = 10;
    eye.lifeBase = 0.6f;
    eye.lifeRange = 0.15f;
    eye.positionOffset = {0, 11.5f, 0};
    eye.positionRange = {4, 0.5f, 4};
    eye.colour0Base = {1.0f, 0.4f, 0.15f, 0.45f};
    eye.colour0Range = {0.0f, 0.08f, 0.05f, 0.1f};
    eye.colour1Base = {0.8f, 0.12f, 0.04f, 0.0f};
    eye.size0Base = 16;
    eye.size0Range = 2;
    eye.size1Base = 26;
    eye.textureRow = 1;
    eye.textureColumn = 1;

    // Heat rising from four of the eight gaps (they turn with the core).
    for (int i = 0; i < 4; ++i) {
        const float a = (2 * i + 1) * 2 * kPi / kPlates;
        baker::EmitterData& vent = model.AddEmitter("vent_heat");
        vent.windowStart = -1;
        vent.windowEnd = 50;
        vent.rate = 7;
        vent.lifeBase = 0.5f;
        vent.lifeRange = 0.15f;
        vent.positionOffset = {54 * std::sin(a), 6.5f, 54 * std::cos(a)};
        vent.positionRange = {5, 0.5f, 5};
        vent.colour0Base = {1.0f, 0.55f, 0.15f, 0.5f};
        vent.colour0Range = {0.0f, 0.1f, 0.05f, 0.1f};
        vent.colour1Base = {0.7f, 0.15f, 0.03f, 0.0f};
        vent.size0Base = 8;
        vent.size0Range = 2;
        vent.size1Base = 12;
        vent.textureRow = 0;
        vent.textureColumn = 1;
    }

    AddExplosion(model, 0, 60, 3.0f);
    bake.WriteModel("core.avr2", model.Build());
}
