// "gond.avr2": one of the four gonds of the first boss, a bladed disc of radius 48 that spins at 5.5 rad/s.
// A steel disc whose radial marks turn with it, six swept blades round it (their hooked leading edges show
// which way it turns), three gold studs set off-centre, and the gold-glowing hub it fires from (tag frame 0,
// the origin). Nothing above y 8, so its shots (at 12.5) stay in front of it.
//
// No tags. Emitters: the hub's gold glow (continuous, window -1 to 50), then the boss-sized explosion bursts
// of DEATH. IDLE: the hub pulses. Drawn with the boss texture: panel 6-0 (bladed steel), panel 6-1 (gold glow).
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;

Mesh BuildGond() {
    Mesh mesh;
    const UvMap steel = Planar(atlas::BossPanel6(0), 48);
    // The disc: a raised chamfered ring round the hub, a sunk face and a chamfered outer edge.
    Revolve(mesh, 0, 0,
            {{12, 5.0f},
             {14, 6.0f},
             {19, 6.0f},
             {21, 4.2f},
             {30, 3.8f},
             {33, 5.0f},
             {36, 4.8f},
             {38.5f, 2.5f},
             {38.5f, -2.0f},
             {34, -5.0f},
             {0, -6.0f}},
            32, steel);
    // Six blades, swept against the spin (the disc turns clockwise seen from above): each a convex plate
    // from under the rim out to a hooked point at radius 48.
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3;
        std::vector<Point2> blade;
        for (RingPoint p : {RingPoint{32, -0.42f}, RingPoint{37.5f, 0.22f}, RingPoint{48, 0.5f}, RingPoint{43, 0.02f}})
            blade.push_back({p.r * std::sin(a + p.y), p.r * std::cos(a + p.y)});
        Slab(mesh, blade, -2.5f, 3.5f, 2.6f, steel);
    }
    // Three gold studs on the ring at uneven angles, so a turn can be followed by eye.
    for (float a : {0.3f, 2.5f, 4.4f}) {
        const float r = 26;
        mesh.AddEllipsoid({r * std::sin(a), 4.0f, r * std::cos(a)}, {2.6f, 1.8f, 2.6f}, 8, 4, atlas::BossPanel6(1));
    }
    // The hub: a gold dome, the muzzle the gond fires from.
    mesh.BeginGroup("hub");
    Revolve(mesh, 0, 0, {{0, 8.0f}, {5, 7.6f}, {9.5f, 6.2f}, {12, 5.0f}}, 16, Planar(atlas::BossPanel6(1), 12));
    mesh.BeginGroup("body");
    mesh.SmoothNormals(20.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(BossGond) {
    const Mesh mesh = BuildGond();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int swell =
        model.AddFrame("hub_swell", {{"hub", baker::Transform::Scaling({0, 0, 0}, {1.08f, 1.0f, 1.08f})}});
    AddIdleAndDeath(model, {rest, swell}, 0.4f);

    baker::EmitterData& glow = model.AddEmitter("hub_glow");
    glow.windowStart = -1;
    glow.windowEnd = 50;
    glow.rate = 12;
    glow.lifeBase = 0.45f;
    glow.lifeRange = 0.1f;
    glow.positionOffset = {0, 8, 0};
    glow.positionRange = {3, 0.5f, 3};
    glow.colour0Base = {1.0f, 0.82f, 0.35f, 0.6f};
    glow.colour0Range = {0.0f, 0.08f, 0.08f, 0.1f};
    glow.colour1Base = {0.9f, 0.5f, 0.1f, 0.0f};
    glow.size0Base = 12;
    glow.size0Range = 2;
    glow.size1Base = 18;
    glow.textureRow = 1;
    glow.textureColumn = 1;

    AddExplosion(model, 0, 24, 3.0f);
    bake.WriteModel("gond.avr2", model.Build());
}
