// "ceptor.avr2": the round interceptor, radius 22, nose on +Z. A plated saucer with a polished ring round its
// dome and two gun pods sunk into its rim, reaching forward past it, their nozzles at its back rim.
//
// Tags: f1 left pod muzzle, f2 right pod muzzle, f3 and f4 the left and right nozzles.
// Animations: IDLE (the ring turns to and fro, the pods bob), DEATH (collapsed hold at clock 100).
// Emitters: the two engine glows (window -1 to 50), the explosion bursts opening with DEATH.
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/play/ModelParts.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr float kPodX = 18.0f, kPodY = 2.5f;

void AddPod(baker::Mesh& mesh, float x) {
    const Vec3 axis{x, kPodY, 0};
    hullkit::AddMappedLathe(mesh, axis,
                            {{16.5f, 2.5f}, {13.5f, 3.4f}, {0, 3.6f}, {-6.5f, 3.6f}, {-9.2f, 3.0f}, {-9.2f, 0}}, 16,
                            0.85f, atlas::Plating());
    // Polished bands round the pod, the gun's muzzle in front and the nozzle throat at the back.
    for (float z : {9.5f, -4.5f})
        hullkit::AddMappedLathe(mesh, axis, {{z + 1.2f, 0}, {z + 1.2f, 3.8f}, {z - 1.2f, 3.8f}, {z - 1.2f, 0}}, 16,
                                0.85f, atlas::Trim());
    hullkit::AddMappedLathe(mesh, axis, {{18.6f, 0}, {18.6f, 1.8f}, {16.5f, 2.5f}, {16.5f, 0}}, 16, 0.85f,
                            atlas::Nozzle());
    hullkit::AddMappedLathe(mesh, axis, {{-9.1f, 0}, {-9.1f, 2.5f}, {-10.2f, 2.7f}, {-10.2f, 0}}, 16, 0.85f,
                            atlas::Nozzle());
}

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    // The saucer, its front edge drawn out to a blunt prow; polished trim round the rim.
    std::vector<Point2> disc = hullkit::Circle(0, 0, 20.0f, 24);
    disc[0].y = 21.5f;
    hullkit::AddSlab(mesh, disc, 0, 4.6f, 2.4f, {atlas::Plating(), atlas::Trim(), atlas::Plating()}, 32.0f);
    mesh.BeginGroup("ring");
    hullkit::AddSlab(mesh, hullkit::Circle(0, -1, 10.8f, 16, 0.2f), 3.5f, 5.6f, 1.0f,
                     {atlas::Trim(), atlas::Trim(), atlas::Plating()});
    // Four studs on the ring, which make its turning visible.
    const std::vector<Point2> studs = hullkit::Circle(0, -1, 9.8f, 4, 0.785f);
    for (const Point2& at : studs)
        hullkit::AddSlab(mesh, hullkit::Circle(at.x, at.y, 1.2f, 6), 5.2f, 6.0f, 0.3f,
                         {atlas::Nozzle(), atlas::Nozzle(), atlas::Nozzle()});
    mesh.BeginGroup("body");
    hullkit::AddMappedDome(mesh, {0, 5.2f, -1}, {7.8f, 2.8f, 7.8f}, 16, 4, atlas::Trim());
    mesh.BeginGroup("podL");
    AddPod(mesh, -kPodX);
    mesh.BeginGroup("podR");
    AddPod(mesh, kPodX);
    mesh.BeginGroup("body");
    mesh.SmoothNormals(24.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Ceptor) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("left_muzzle", {-kPodX, kPodY, 18.8f});   // f1
    model.AddTag("right_muzzle", {kPodX, kPodY, 18.8f});   // f2
    model.AddTag("left_nozzle", {-kPodX, kPodY, -10.5f});  // f3
    model.AddTag("right_nozzle", {kPodX, kPodY, -10.5f});  // f4
    model.AttachTag("left_muzzle", "podL");
    model.AttachTag("left_nozzle", "podL");
    model.AttachTag("right_muzzle", "podR");
    model.AttachTag("right_nozzle", "podR");

    auto turn = [](float degrees) {
        return Transform::RotationAbout({0, 0, -1}, {0, 1, 0}, degrees * kDegrees);
    };
    auto bob = [](float y) {
        return Transform::Translation({0, y, 0});
    };
    const int rest = model.AddFrame("rest");
    const int a = model.AddFrame("turn_a", {{"ring", turn(12)}, {"podL", bob(0.5f)}, {"podR", bob(-0.5f)}});
    const int b = model.AddFrame("turn_b", {{"ring", turn(-12)}, {"podL", bob(-0.5f)}, {"podR", bob(0.5f)}});
    const int dead = model.AddCollapsedFrame("dead", {0, 2, 0}, 0.05f);
    model_parts::AddIdleAndDeathHold(model, {rest, a, rest, b}, 0.35f, dead);

    for (const char* tag : {"left_nozzle", "right_nozzle"}) {
        baker::EmitterData& glow = hullkit::AddTagGlow(model, tag, tag, true);
        glow.velocityBase = {0, 0, -28};
        glow.velocityRange = {2, 1, 5};
        glow.size0Base = 4.5f;
    }
    hullkit::AddDeathBurst(model, 22, 4);

    bake.WriteModel("ceptor.avr2", model.Build());
}
