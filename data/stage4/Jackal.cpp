// "jackal.avr2": the lean craft, radius 30, nose on +Z. A narrow dark-blue fuselage with a bronze spine and
// canopy, two tall swept "ear" fins rising from its shoulders and leaning forward, stub wings at the back
// and an engine whose gold glow trails from the tail. It fires from its origin.
//
// Tags: f1 the engine. Animations: IDLE (the ears twitch), DEATH (collapsed hold at clock 100).
// Emitters: the engine glow (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: dark hull (fuselage, wings), accent (spine, canopy, ears).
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

// The left ear fin, seen from above: from its root on the shoulder out and forward to a point.
const std::vector<Point2> kLeftEar = {{-4.5f, 6}, {-20, 22}, {-20.5f, 19.5f}, {-13, 0}, {-5, -4}};

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook dark{atlas::DarkHull(), atlas::DarkHull(), atlas::Belly()};
    const hullkit::SlabLook accent{atlas::Accent(), atlas::Accent(), atlas::Belly()};
    hullkit::AddSlab(mesh, hullkit::Symmetric({{0, 29.5f}, {-2.5f, 24}, {-5.5f, 8}, {-6, -10}, {-4.5f, -22}, {0, -23}}),
                     -1.5f, 3.2f, 1.4f, dark);
    hullkit::AddSlab(mesh, hullkit::Symmetric({{0, 22}, {-1.6f, 14}, {-2, -14}, {0, -17}}), 3.0f, 4.4f, 0.7f, accent);
    hullkit::AddMappedDome(mesh, {0, 3.6f, 9}, {2.8f, 2.2f, 6.5f}, 10, 3, atlas::Accent());
    // Stub wings at the back.
    const std::vector<Point2> wing = {{-5, -6}, {-17, -17}, {-17.5f, -21}, {-5, -17}};
    hullkit::AddSlab(mesh, wing, -0.6f, 1.6f, 0.8f, dark);
    hullkit::AddSlab(mesh, hullkit::MirroredX(wing), -0.6f, 1.6f, 0.8f, dark);
    // The engine block.
    hullkit::AddSlab(mesh, hullkit::Symmetric({{0, -19}, {-3.5f, -19.5f}, {-3.5f, -24.5f}, {0, -25}}), 0, 3.4f, 0.6f,
                     {atlas::Nozzle(), atlas::Nozzle(), atlas::Belly()});
    // The ears, each a group so that it can twitch about its root.
    mesh.BeginGroup("left_ear");
    hullkit::AddSlab(mesh, kLeftEar, 0.2f, 2.4f, 0.8f, accent);
    mesh.BeginGroup("right_ear");
    hullkit::AddSlab(mesh, hullkit::MirroredX(kLeftEar), 0.2f, 2.4f, 0.8f, accent);
    mesh.BeginGroup("body");
    mesh.SmoothNormals(24.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Jackal) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("engine", {0, 1.8f, -25});  // f1
    auto ears = [](float radians) {
        return baker::ModelBuilder::Pose{{"left_ear", Transform::RotationAbout({-5, 0, 1}, {0, 1, 0}, radians)},
                                         {"right_ear", Transform::RotationAbout({5, 0, 1}, {0, 1, 0}, -radians)}};
    };
    const int rest = model.AddFrame("rest");
    const int pricked = model.AddFrame("ears_pricked", ears(0.08f));
    const int laid = model.AddFrame("ears_laid", ears(-0.06f));
    hardware::AddIdleAndDeath(model, {rest, pricked, rest, laid}, 0.3f);
    baker::EmitterData& engine = stormkit::AddGoldGlow(model, "engine_glow", "engine", 7, 14, true);
    engine.velocityBase = {0, 0, -40};
    engine.velocityRange = {2, 1, 6};
    hullkit::AddDeathBurst(model, 24, 2);
    bake.WriteModel("jackal.avr2", model.Build());
}
