// "awing.avr2": the A-frame delta, 56 wide and 50 long, nose on +Z. Two chrome legs meet at the nose and
// splay to the wingtips, a cyan crossbar braces them, and a short pod between the legs carries a cyan
// canopy and the engine, whose cyan glow streams from the tail. It fires from the model's origin, also as
// the mid-boss (x 1.25), so the pod stays below y 6 there.
//
// Tags: f1 nose, f2 left wingtip, f3 right wingtip (f1-f3 the outline triangle), f4 the engine.
// Animations: IDLE (a slow bank from side to side), DEATH (collapsed hold at clock 100).
// Emitters: the engine glow and two wingtip sparks (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: hull, accent.
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/play/ModelParts.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
constexpr float kDegrees = 3.14159265f / 180.0f;

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook hull{atlas::Hull(), atlas::Hull(), atlas::Belly()};
    const hullkit::SlabLook accent{atlas::Accent(), atlas::Accent(), atlas::Belly()};
    // The left leg from the nose to the wingtip; the right one mirrors it.
    const std::vector<Point2> leg = {{0, 25}, {-2.5f, 17}, {-28, -22}, {-27, -25}, {-21, -24.5f}, {-5.5f, 8}, {0, 13}};
    hullkit::AddSlab(mesh, leg, 0, 3.2f, 1.4f, hull, 30.0f);
    hullkit::AddSlab(mesh, hullkit::MirroredX(leg), 0, 3.2f, 1.4f, hull, 30.0f);
    // The crossbar.
    hullkit::AddSlab(mesh, hullkit::Symmetric({{0, -4.5f}, {-16, -7}, {-17.5f, -11.5f}, {0, -10}}), 0.4f, 2.8f, 0.8f,
                     accent);
    // The pod between the legs, with a canopy and the engine block at the back.
    hullkit::AddSlab(mesh, hullkit::Symmetric({{0, 16}, {-4, 10}, {-5.5f, -8}, {-4.5f, -19}, {0, -20}}), 0.6f, 4.6f,
                     1.2f, hull);
    hullkit::AddMappedDome(mesh, {0, 4.4f, 4}, {2.4f, 1.5f, 6}, 10, 3, atlas::Accent());
    hullkit::AddSlab(mesh, hullkit::Symmetric({{0, -17}, {-3.2f, -17.5f}, {-3.2f, -21.5f}, {0, -22}}), 1.0f, 3.8f, 0.6f,
                     {atlas::Nozzle(), atlas::Nozzle(), atlas::Belly()});
    mesh.SmoothNormals(24.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Awing) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("nose", {0, 2.5f, 22.5f});          // f1
    model.AddTag("left_wingtip", {-25.5f, 2, -23});  // f2
    model.AddTag("right_wingtip", {25.5f, 2, -23});  // f3
    model.AddTag("engine", {0, 2.4f, -22.5f});       // f4
    for (const char* tag : {"nose", "left_wingtip", "right_wingtip", "engine"}) model.AttachTag(tag, "body");

    auto bank = [](float degrees) {
        return Transform::RotationAbout({0, 1, 0}, {0, 0, 1}, degrees * kDegrees);
    };
    const int rest = model.AddFrame("rest");
    const int left = model.AddFrame("bank_left", {{"body", bank(6)}});
    const int right = model.AddFrame("bank_right", {{"body", bank(-6)}});
    const int dead = model.AddCollapsedFrame("dead", {0, 1, 0}, 0.05f);
    model_parts::AddIdleAndDeathHold(model, {rest, left, rest, right}, 0.4f, dead);

    warpkit::AddCyanTrail(model, "engine_glow", "engine", 45, 6);
    for (const char* tip : {"left_wingtip", "right_wingtip"}) {
        baker::EmitterData& spark = warpkit::AddCyanTrail(model, tip, tip, 25, 3);
        spark.rate = 6;
    }
    hullkit::AddDeathBurst(model, 26, 3);

    bake.WriteModel("awing.avr2", model.Build());
}
