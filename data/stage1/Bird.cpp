// "bird.avr2": the steel raptor drone, 96 wide and 56 long, beak on +Z. A narrow hull with a hooked beak and
// two red sensor eyes, broad plated wings whose trailing edges break into four primaries each, and a fanned
// tail. Also drawn as the mid-boss (x 1.25, boss livery), so the hull stays below y 7.5.
//
// Tags, round the outline in order (f1-f8): f1 beak, f2 left wingtip, f3 left trailing feather, f4 left hip,
// f5 tail, f6 right hip, f7 right trailing feather, f8 right wingtip. f1, f2 and f8 are its guns; the tips
// and feathers ride on the wings.
// Animations: IDLE (a slow flap), DEATH (collapsed hold at clock 100).
// Emitters: a faint glow from each eye (window -1 to 50), the explosion bursts opening with DEATH.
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

std::vector<Point2> Symmetric(const std::vector<Point2>& left) {
    std::vector<Point2> all = left;
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        if (it->x != 0) all.push_back({-it->x, it->y});
    return all;
}

// The left wing, from the root along the leading edge to the tip and back along the feathered trailing edge.
const std::vector<Point2> kLeftWing = {
    {-5, 9},      {-16, 12.5f},     {-30, 10.5f}, {-47.5f, 3.5f}, {-44, -3.5f}, {-40.5f, -1.5f}, {-37, -8.5f},
    {-33.5f, -5}, {-29.5f, -11.5f}, {-26, -7},    {-21, -12.5f},  {-17, -8},    {-11, -10},      {-5, -7},
};

// The plated covert over the inner half of the left wing.
const std::vector<Point2> kLeftCovert = {{-6, 8.5f}, {-16, 11.5f}, {-29, 9.5f}, {-26, 2}, {-15, 0}, {-6, 1}};

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook hull{atlas::Hull(), atlas::Hull(), atlas::Hull()};
    const hullkit::SlabLook plated{atlas::Plating(), atlas::Hull(), atlas::Plating()};
    // Hull: head, neck, chest and hips in one piece.
    hullkit::AddSlab(
        mesh,
        Symmetric({{0, 23}, {-3.5f, 20.5f}, {-5, 15}, {-4, 10}, {-7.5f, 4}, {-7.5f, -7}, {-5.5f, -14}, {-3, -17}}), 0,
        5.6f, 1.6f, hull);
    // The hooked beak, and a crest plate between the eyes.
    hullkit::AddSlab(mesh, Symmetric({{0, 27.5f}, {-1.8f, 24}, {-2.6f, 19}}), 1.5f, 4.4f, 0.7f, plated);
    hullkit::AddSlab(mesh, Symmetric({{0, 17}, {-2.2f, 12}, {-2.8f, 1}, {0, -2}}), 4.6f, 6.8f, 0.9f, plated);
    // The eyes.
    for (float x : {-2.8f, 2.8f})
        hullkit::AddMappedDome(mesh, {x, 5.1f, 17.2f}, {1.9f, 1.4f, 2.1f}, 10, 3, atlas::Eye());
    // The fanned tail.
    hullkit::AddSlab(mesh, Symmetric({{0, -12}, {-6, -13}, {-11.5f, -24}, {-6.5f, -28}, {0, -25.5f}}), 1.0f, 3.2f, 1.2f,
                     plated);
    // Wings, thin steel slabs hinged at the shoulders, with a plated covert along each leading edge.
    const hullkit::SlabLook wing{atlas::Hull(), atlas::Hull(), atlas::Plating()};
    mesh.BeginGroup("wingL");
    hullkit::AddSlab(mesh, kLeftWing, 1.2f, 3.4f, 1.1f, wing);
    hullkit::AddSlab(mesh, kLeftCovert, 2.6f, 4.2f, 0.8f, plated);
    mesh.BeginGroup("wingR");
    hullkit::AddSlab(mesh, hullkit::MirroredX(kLeftWing), 1.2f, 3.4f, 1.1f, wing);
    hullkit::AddSlab(mesh, hullkit::MirroredX(kLeftCovert), 2.6f, 4.2f, 0.8f, plated);
    mesh.BeginGroup("body");
    mesh.SmoothNormals(24.0f);
    return mesh;
}

Transform Flap(bool left, float degrees) {
    // Positive degrees raise the tips towards the camera.
    return Transform::RotationAbout({left ? -6.0f : 6.0f, 2.3f, 0}, {0, 0, 1}, (left ? -degrees : degrees) * kDegrees);
}

}  // namespace

SKYVORN_RECIPE(Bird) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    const model_parts::TagSpec tags[] = {
        {"beak", {0, 3.2f, 26}, nullptr},                 // f1
        {"left_wingtip", {-45.5f, 2.3f, 2.5f}, "wingL"},  // f2
        {"left_feather", {-29, 2.3f, -10}, "wingL"},      // f3
        {"left_hip", {-6.2f, 2.3f, -14.5f}, nullptr},     // f4
        {"tail", {0, 2.3f, -25.5f}, nullptr},             // f5
        {"right_hip", {6.2f, 2.3f, -14.5f}, nullptr},     // f6
        {"right_feather", {29, 2.3f, -10}, "wingR"},      // f7
        {"right_wingtip", {45.5f, 2.3f, 2.5f}, "wingR"},  // f8
        {"left_eye", {-2.8f, 6.0f, 18.0f}, nullptr},      // f9
        {"right_eye", {2.8f, 6.0f, 18.0f}, nullptr},      // f10
    };
    model_parts::AddTags(model, tags);

    const int rest = model.AddFrame("rest");
    const int up = model.AddFrame("wings_up", {{"wingL", Flap(true, 8)}, {"wingR", Flap(false, 8)}});
    const int down = model.AddFrame("wings_down", {{"wingL", Flap(true, -10)}, {"wingR", Flap(false, -10)}});
    const int dead = model.AddCollapsedFrame("dead", {0, 2, 0}, 0.05f);
    model_parts::AddIdleAndDeathHold(model, {rest, up, rest, down}, 0.32f, dead);

    for (const char* eye : {"left_eye", "right_eye"}) {
        baker::EmitterData& glow = hullkit::AddTagGlow(model, eye, eye, false);
        glow.rate = 6;
        glow.size0Base = 3.5f;
        glow.size0Range = 0.5f;
        glow.size1Base = 1.5f;
        glow.colour0Base = {1.0f, 0.35f, 0.2f, 0.7f};  // red: the eyes are danger
        glow.colour1Base = {0.7f, 0.08f, 0.04f, 0.0f};
    }
    hullkit::AddDeathBurst(model, 36, 4);

    bake.WriteModel("bird.avr2", model.Build());
}
