// "pot.avr2": the spinning cauldron turret, 128 across (its hit circle has radius 64). A squat steel bowl with
// a broad chamfered rim, four lugs on the rim and two handles that show its spin, a ring of vents inside the
// bowl, the amber iris round the hub and, over the hub, a short spout pointing along +Z: the turret fires from
// the model's origin along +Z, so the shots leave through the spout's mouth. Nothing rises above y 8, so
// the shots (at 12.5) stay in front of it also at the mid-boss's scale of 1.25.
//
// No tags: the weapon uses tag frame 0. Emitters: the iris glow and the spout's glow (continuous, windows -1
// to 50), then the explosion bursts of DEATH. IDLE: the iris and the vent ring breathe.
// Atlas cells: decal 0 (body), vents, glow.
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;

Mesh BuildPot() {
    Mesh mesh;
    const UvMap body = Planar(atlas::Decal(0), 64);
    // The bowl: rim, outside and bottom in one turn of the profile.
    Revolve(mesh, 0, 0,
            {{38, 1.0f}, {42, 4.5f}, {47, 7.0f}, {55, 7.5f}, {60, 4.6f}, {62.5f, 0}, {61, -7}, {54, -12}, {0, -14}}, 32,
            body);
    // Four lugs on the rim and two handles at the sides.
    for (int i = 0; i < 4; ++i) {
        const float a = kPi / 4 + i * kPi / 2;
        std::vector<Point2> lug;
        for (RingPoint p : {RingPoint{46, -0.17f}, RingPoint{46, 0.17f}, RingPoint{63, 0.13f}, RingPoint{63, -0.13f}})
            lug.push_back({p.r * std::sin(a + p.y), p.r * std::cos(a + p.y)});
        Slab(mesh, lug, 4, 8, 2.6f, body);
    }
    for (float side : {-1.0f, 1.0f})
        Slab(mesh, {{side * 56, -11}, {side * 64.5f, -8}, {side * 64.5f, 8}, {side * 56, 11}}, -4, 4, 2.5f, body);
    // The vents inside the bowl, a ring of grilles.
    mesh.BeginGroup("vents");
    Revolve(mesh, 0, 0, {{26, 1.6f}, {38, 1.0f}}, 32, Polar(atlas::Vents(), 26, 38, 8));
    // The amber iris round the hub: brightest at the hub, dimming outwards.
    mesh.BeginGroup("iris");
    Revolve(mesh, 0, 0, {{15, 3.4f}, {20, 2.8f}, {26, 1.6f}}, 32,
            Polar(Part(atlas::Glow(), 0.25f, 0.5f, 0.75f, 0.05f), 15, 26, 4));
    mesh.BeginGroup("body");
    // The hub: a low dome with a chamfered collar.
    Revolve(mesh, 0, 0, {{0, 6.5f}, {9, 6.0f}, {15, 3.4f}}, 16, body);
    // The spout over the hub: an armoured block from behind the origin to a collar, and the glowing mouth.
    Slab(mesh, {{-10, -13}, {10, -13}, {6.5f, 27}, {-6.5f, 27}}, 1, 7.5f, 2.6f, body);
    Slab(mesh, {{-8.5f, 25}, {8.5f, 25}, {8.5f, 32}, {-8.5f, 32}}, 1, 8, 2.0f, body);
    Slab(mesh, {{-6, 31.5f}, {6, 31.5f}, {6, 35}, {-6, 35}}, 2, 6.5f, 1.0f, Planar(atlas::Glow(), 6, 0, 33));
    mesh.SmoothNormals(20.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Pot) {
    const Mesh mesh = BuildPot();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int open = model.AddFrame("iris_open", {{"iris", baker::Transform::Scaling({0, 0, 0}, {1.06f, 1.25f, 1.06f})},
                                                  {"vents", baker::Transform::Translation({0, 0.5f, 0})}});
    AddIdleAndDeath(model, {rest, open}, 0.5f);

    baker::EmitterData& iris = model.AddEmitter("iris_glow");
    iris.windowStart = -1;
    iris.windowEnd = 50;
    iris.rate = 12;
    iris.lifeBase = 0.5f;
    iris.lifeRange = 0.15f;
    iris.positionOffset = {0, 4, 0};
    iris.positionRange = {14, 0.5f, 14};
    iris.colour0Base = {1.0f, 0.62f, 0.2f, 0.55f};
    iris.colour0Range = {0.0f, 0.08f, 0.05f, 0.1f};
    iris.colour1Base = {0.8f, 0.3f, 0.05f, 0.0f};
    iris.size0Base = 9;
    iris.size0Range = 2;
    iris.size1Base = 14;
    iris.textureRow = 1;
    iris.textureColumn = 1;

    baker::EmitterData& mouth = model.AddEmitter("spout_glow");
    mouth.windowStart = -1;
    mouth.windowEnd = 50;
    mouth.rate = 8;
    mouth.lifeBase = 0.3f;
    mouth.lifeRange = 0.1f;
    mouth.positionOffset = {0, 7, 35};
    mouth.positionRange = {2, 0.5f, 1};
    mouth.colour0Base = {1.0f, 0.75f, 0.35f, 0.7f};
    mouth.colour1Base = {1.0f, 0.35f, 0.05f, 0.0f};
    mouth.size0Base = 6;
    mouth.size1Base = 3;
    mouth.textureRow = 0;
    mouth.textureColumn = 1;

    AddExplosion(model, 0, 30, 1.5f);
    bake.WriteModel("pot.avr2", model.Build());
}
