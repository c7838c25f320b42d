// "bat.avr2": the violet-grey bat, 100 wide and 50 long, mouth on +Z. A furred body with a blunt head, two
// pointed ears and red eyes, wings of translucent membrane stretched over three bone fingers each with a
// scalloped trailing edge, and a short tail web. Also drawn as the mid-boss (x 1.25, boss livery), so the
// body stays below y 8.
//
// Tags, round the outline in order (f1-f4): f1 the mouth (its gun), f2 the left wingtip, f3 the tail, f4 the
// right wingtip. The tips ride on the wings.
// Animations: IDLE (a flap, four frames), DEATH (collapsed hold at 100).
// Emitters: a glow in the mouth (window -1 to 50), the explosion bursts opening with DEATH.
#include <cmath>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
using baker::Point2;
namespace atlas = enemy_atlas;
constexpr float kDegrees = kPi / 180.0f;

// The left wing from the shoulder along the leading edge to the tip and back along the scalloped edge.
const std::vector<Point2> kLeftWing = {
    {-5, 9},    {-18, 13}, {-31, 12},     {-49.5f, 3.5f}, {-43, -1},  {-38, -4},
    {-35, -11}, {-29, -8}, {-23, -15.5f}, {-16, -9.5f},   {-10, -11}, {-5, -6},
};
// The fingers: from the wrist to three points of the trailing edge.
const Point2 kWrist{-30, 11};
const Point2 kFingerTips[] = {{-48, 3.5f}, {-35, -10}, {-23, -14.5f}};

Mesh BuildMesh() {
    Mesh mesh;
    // Body and head.
    AddBlob(mesh, {0, 1.2f, -2}, {8, 4.8f, 16}, 14, 7, atlas::Hull(),
            [](Vec3 d) { return 1.0f + 0.03f * std::sin(9 * std::atan2(d.x, d.z)); });
    AddBlob(mesh, {0, 1.8f, 16}, {6.5f, 4.2f, 6.5f}, 12, 6, atlas::Hull());
    AddBlob(mesh, {0, 0.8f, 21.5f}, {3.2f, 2.2f, 3.2f}, 8, 4, atlas::Nozzle());  // the open mouth
    for (float side : {-1.0f, 1.0f}) {
        AddBlob(mesh, {side * 3.1f, 4.6f, 18.5f}, {1.5f, 1.2f, 1.5f}, 8, 4, atlas::Eye());
        AddTube(mesh, {{{side * 3.5f, 3.5f, 14}, 2.4f}, {{side * 6.5f, 5.0f, 12}, 1.4f}, {{side * 8.5f, 5.5f, 9}, 0}},
                5, 0.7f, atlas::DarkHull());  // the ears
    }
    // The tail web between the legs.
    hullkit::AddSlab(mesh, {{-5, -14}, {-7.5f, -22}, {-3, -20}, {0, -25}, {3, -20}, {7.5f, -22}, {5, -14}}, 0.4f, 1.6f,
                     0.6f, {atlas::Membrane(), atlas::Membrane(), atlas::Belly()});
    // The wings, hinged at the shoulders: membrane with bone fingers over it.
    const hullkit::SlabLook membrane{atlas::Membrane(), atlas::Membrane(), atlas::Belly()};
    for (float side : {-1.0f, 1.0f}) {
        mesh.BeginGroup(side < 0 ? "wingL" : "wingR");
        hullkit::AddSlab(mesh, side < 0 ? kLeftWing : hullkit::MirroredX(kLeftWing), 0.8f, 2.0f, 0.7f, membrane);
        auto at = [&](Point2 p, float y) {
            return Vec3{-side * p.x, y, p.y};
        };
        AddTube(mesh, {{at({-6, 10}, 2.2f), 1.5f}, {at(kWrist, 2.2f), 1.1f}}, 5, 0.8f, atlas::Trim());
        for (Point2 tip : kFingerTips)
            AddTube(mesh, {{at(kWrist, 2.2f), 0.9f}, {at(tip, 2.1f), 0.4f}}, 5, 0.8f, atlas::Trim());
    }
    mesh.BeginGroup("body");
    mesh.SmoothNormals(50.0f);
    return mesh;
}

Transform Flap(float side, float degrees) {
    // Positive degrees raise the tips towards the camera.
    return Transform::RotationAbout({side * 5.0f, 1.5f, 0}, {0, 0, 1}, side * degrees * kDegrees);
}

}  // namespace

SKYVORN_RECIPE(Bat) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("mouth", {0, 3.2f, 23.5f});             // f1
    model.AddTag("left_wingtip", {-47.5f, 1.5f, 3.5f});  // f2
    model.AddTag("tail", {0, 1.0f, -23});                // f3
    model.AddTag("right_wingtip", {47.5f, 1.5f, 3.5f});  // f4
    model.AttachTag("left_wingtip", "wingL");
    model.AttachTag("right_wingtip", "wingR");
    const int rest = model.AddFrame("rest");
    const int up = model.AddFrame("wings_up", {{"wingL", Flap(-1, 9)}, {"wingR", Flap(1, 9)}});
    const int down = model.AddFrame("wings_down", {{"wingL", Flap(-1, -12)}, {"wingR", Flap(1, -12)}});
    AddIdleAndDeath(model, {rest, up, rest, down}, 0.22f, 34, 2);
    baker::EmitterData& glow = AddPinkGlow(model, "mouth_glow", "mouth", 6, 4);
    glow.colour0Base = {0.8f, 0.45f, 0.9f, 0.7f};  // the violet of its needles
    glow.colour1Base = {0.4f, 0.15f, 0.6f, 0.0f};
    bake.WriteModel("bat.avr2", model.Build());
}
