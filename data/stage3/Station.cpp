// "station.avr2": the hub station, radius 76 (its hit circle has radius 74). A chrome hub with its deck
// painted in five sectors, five spokes reaching out to a broad vented ring, and a beacon on the ring at the
// end of each spoke. It turns slowly and fires its rings of shots from the model's origin, also as the
// mid-boss (x 1.25): nothing rises above y 6.4.
//
// Tags: f1-f5 the beacons round the ring. Animations: IDLE (the beacons blink, the hub's lens breathes),
// DEATH (collapsed hold at clock 100). Emitters: a burst on each beacon as it lights (window 0.01 to 0.2 of
// IDLE's 1.2-s loop), the hub's cyan glow (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: decal 0 (hub), vents (ring), glow (lens, beacons).
#include <string>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;
constexpr int kSpokes = 5;
constexpr float kBeaconRadius = 66;

Mesh BuildStation() {
    Mesh mesh;
    // The ring: a flat vented band with chamfered chrome lips inside and out.
    Revolve(mesh, 0, 0, {{56, 2.5f}, {58, 4.6f}, {73, 4.6f}, {76, 1.5f}, {75, -3.5f}, {57, -3.5f}}, 60,
            Polar(atlas::Vents(), 56, 76, 20), 0, 2 * kPi, true);
    // Five spokes from the hub to the ring.
    for (int i = 0; i < kSpokes; ++i) {
        const float a = 2 * kPi * i / kSpokes;
        std::vector<Point2> spoke;
        for (RingPoint p : {RingPoint{20, -0.16f}, RingPoint{20, 0.16f}, RingPoint{58, 0.07f}, RingPoint{58, -0.07f}}) {
            const Vec3 v = AtAngle(0, 0, p.r, 0, a + p.y);
            spoke.push_back({v.x, v.z});
        }
        Slab(mesh, spoke, -1.5f, 3.6f, 1.6f, Planar(atlas::Hull(), 60));
        // A beacon housing where the spoke meets the ring.
        const Vec3 at = AtAngle(0, 0, kBeaconRadius, 4.6f, a);
        mesh.AddEllipsoid(at, {3.4f, 1.6f, 3.4f}, 8, 3, atlas::Trim());
    }
    // The hub: a chamfered deck with the five-sector decal.
    Revolve(mesh, 0, 0, {{9, 5.4f}, {20, 5.4f}, {24, 3.0f}, {24, -4}, {0, -5}}, 40, Planar(atlas::Decal(0), 24));
    mesh.BeginGroup("lens");
    Revolve(mesh, 0, 0, {{0, 6.2f}, {5, 6.0f}, {9, 5.4f}}, 24, Planar(atlas::Glow(), 9));
    mesh.BeginGroup("body");
    mesh.SmoothNormals(22.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Station) {
    const Mesh mesh = BuildStation();
    baker::ModelBuilder model(mesh);
    for (int i = 0; i < kSpokes; ++i)
        model.AddTag("beacon_" + std::to_string(i + 1), AtAngle(0, 0, kBeaconRadius, 6.4f, 2 * kPi * i / kSpokes));
    const int rest = model.AddFrame("rest");
    const int open =
        model.AddFrame("lens_open", {{"lens", baker::Transform::Scaling({0, 5.4f, 0}, {1.1f, 1.15f, 1.1f})}});
    // The beacons light at the loop's start: 0.6 s open, 0.6 s at rest.
    AddIdleAndDeath(model, {open, rest}, 0.6f);

    for (int i = 0; i < kSpokes; ++i) {
        baker::EmitterData& e = model.AddEmitter("beacon_blink");
        e.originTag = static_cast<std::uint8_t>(i + 1);
        e.windowStart = 0.01f;
        e.windowEnd = 0.2f;
        e.burst = 2;
        e.rate = 0;
        e.lifeBase = 0.45f;
        e.lifeRange = 0.05f;
        e.colour0Base = i == 0 ? baker::Colour4{1.0f, 0.25f, 0.2f, 0.9f} : baker::Colour4{0.4f, 0.9f, 1.0f, 0.9f};
        e.colour1Base = {0.2f, 0.3f, 0.8f, 0.0f};
        e.size0Base = 12;
        e.size1Base = 6;
        e.textureRow = 0;
        e.textureColumn = 1;
    }
    baker::EmitterData& hub = model.AddEmitter("hub_glow");
    hub.windowStart = -1;
    hub.windowEnd = 50;
    hub.rate = 8;
    hub.lifeBase = 0.5f;
    hub.lifeRange = 0.1f;
    hub.positionOffset = {0, 7, 0};
    hub.positionRange = {3, 0.3f, 3};
    warpkit::MakeCyan(hub);
    hub.colour0Base.a = 0.5f;
    hub.size0Base = 16;
    hub.size1Base = 22;
    hub.textureRow = 1;
    hub.textureColumn = 1;

    AddExplosion(model, 0, 50, 1.5f);
    bake.WriteModel("station.avr2", model.Build());
}
