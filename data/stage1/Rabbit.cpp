// "rabbit.avr2": the gunship with two long "ear" cannons, 72 wide and 76 long, nose on +Z. A squat dark hull
// with engine sponsons on its flanks, glowing exhausts at the back, and two striped cannon housings reaching
// forward whose barrels recoil in turn. Also drawn as the mid-boss (x 1.25, boss livery), so the hull stays
// below y 7.2.
//
// Tags, round the outline in order (f1-f7): f1 the notch between the ears, f2 left ear tip (a gun), f3 left
// flank, f4 left rear, f5 right rear, f6 right flank, f7 right ear tip (a gun); f8 and f9 the exhausts.
// Animations: IDLE (the barrels recoil one after the other), DEATH (collapsed hold at clock 100).
// Emitters: the two exhaust glows (window -1 to 50), the explosion bursts opening with DEATH.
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
using hullkit::Symmetric;
constexpr float kEarX = 12.0f, kBarrelY = 4.2f;

std::vector<Point2> OffsetX(std::vector<Point2> outline, float dx) {
    for (auto& p : outline) p.x += dx;
    return outline;
}

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook dark{atlas::DarkHull(), atlas::DarkHull(), atlas::DarkHull()};
    const hullkit::SlabLook striped{atlas::Stripes(), atlas::DarkHull(), atlas::DarkHull()};
    const hullkit::SlabLook glowing{atlas::Glow(), atlas::Glow(), atlas::DarkHull()};
    // The hull: broad shoulders under the ears, narrowing to the stern.
    hullkit::AddSlab(
        mesh,
        Symmetric(
            {{0, 3.5f}, {-7, 5}, {-19, 3.5f}, {-24.5f, -3}, {-24.5f, -22}, {-19.5f, -32}, {-9, -37.5f}, {0, -36}}),
        0, 5.2f, 2.0f, dark, 32.0f);
    // A raised armour deck with a glowing slit across its front.
    hullkit::AddSlab(mesh, Symmetric({{0, 1}, {-8, 0}, {-10.5f, -8}, {-9, -24}, {0, -28}}), 4.0f, 7.0f, 1.4f, dark);
    hullkit::AddSlab(mesh, Symmetric({{0, 1.6f}, {-6.5f, 0.8f}, {-6.5f, -1.6f}, {0, -0.8f}}), 6.0f, 7.1f, 0.3f,
                     glowing);
    // Armour plates over the shoulders, and a heat vent glowing at the stern.
    const std::vector<Point2> shoulder = {{-12, 2.5f}, {-18.5f, 1.5f}, {-22, -4}, {-22, -19}, {-13, -21}};
    hullkit::AddSlab(mesh, shoulder, 4.0f, 6.3f, 1.2f, dark);
    hullkit::AddSlab(mesh, hullkit::MirroredX(shoulder), 4.0f, 6.3f, 1.2f, dark);
    hullkit::AddSlab(mesh, Symmetric({{0, -29.5f}, {-6.5f, -29.5f}, {-5.5f, -33}, {0, -33.5f}}), 4.2f, 5.6f, 0.4f,
                     glowing);
    // Engine sponsons on the flanks, each ending in a glowing exhaust.
    const std::vector<Point2> sponson = {{-25.5f, -1}, {-32, -4}, {-36, -12}, {-35.5f, -28}, {-31, -33}, {-24, -31}};
    hullkit::AddSlab(mesh, sponson, 0.5f, 5.0f, 1.6f, dark, 32.0f);
    hullkit::AddSlab(mesh, hullkit::MirroredX(sponson), 0.5f, 5.0f, 1.6f, dark, 32.0f);
    const std::vector<Point2> cap = {{-26, -2.5f}, {-31.5f, -5}, {-34, -10}, {-26.5f, -9}};
    hullkit::AddSlab(mesh, cap, 4.2f, 5.6f, 0.5f, striped);
    hullkit::AddSlab(mesh, hullkit::MirroredX(cap), 4.2f, 5.6f, 0.5f, striped);
    const std::vector<Point2> exhaust = {{-33.5f, -29}, {-26, -28}, {-26, -33}, {-32, -34.5f}};
    hullkit::AddSlab(mesh, exhaust, 1.0f, 4.2f, 0.6f, glowing);
    hullkit::AddSlab(mesh, hullkit::MirroredX(exhaust), 1.0f, 4.2f, 0.6f, glowing);
    // The ear housings: long striped blocks forward of the shoulders.
    const std::vector<Point2> housing = {{-4.2f, -6},   {-3.4f, 24}, {-2.4f, 29.5f},
                                         {2.4f, 29.5f}, {3.4f, 24},  {4.2f, -6}};
    for (float side : {-1.0f, 1.0f})
        hullkit::AddSlab(mesh, OffsetX(housing, side * kEarX), 1.2f, 5.4f, 1.2f, striped, 32.0f);
    // The barrels, which slide back into the housings on recoil.
    for (float side : {-1.0f, 1.0f}) {
        mesh.BeginGroup(side < 0 ? "barrelL" : "barrelR");
        hullkit::AddMappedLathe(mesh, {side * kEarX, kBarrelY, 0},
                                {{38, 0}, {38, 1.3f}, {37, 1.8f}, {33.5f, 1.8f}, {32.5f, 1.5f}, {22, 1.5f}, {22, 0}},
                                12, 1.0f, atlas::DarkHull());
        hullkit::AddMappedLathe(mesh, {side * kEarX, kBarrelY, 0},
                                {{33.4f, 0}, {33.4f, 1.95f}, {31.6f, 1.95f}, {31.6f, 0}}, 12, 1.0f, atlas::Stripes());
    }
    mesh.BeginGroup("body");
    mesh.SmoothNormals(24.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Rabbit) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    const model_parts::TagSpec tags[] = {
        {"ear_notch", {0, 3.5f, 2.5f}, nullptr},              // f1
        {"left_ear_tip", {-kEarX, kBarrelY, 37}, "barrelL"},  // f2
        {"left_flank", {-34.5f, 3, -11}, nullptr},            // f3
        {"left_rear", {-30.5f, 3, -32}, nullptr},             // f4
        {"right_rear", {30.5f, 3, -32}, nullptr},             // f5
        {"right_flank", {34.5f, 3, -11}, nullptr},            // f6
        {"right_ear_tip", {kEarX, kBarrelY, 37}, "barrelR"},  // f7
        {"left_exhaust", {-29.5f, 3, -34.5f}, nullptr},       // f8
        {"right_exhaust", {29.5f, 3, -34.5f}, nullptr},       // f9
    };
    model_parts::AddTags(model, tags);

    const Transform recoil = Transform::Translation({0, 0, -4.5f});
    const Transform settle = Transform::Translation({0, 0, -1.5f});
    const int rest = model.AddFrame("rest");
    const int left = model.AddFrame("recoil_left", {{"barrelL", recoil}});
    const int leftBack = model.AddFrame("return_left", {{"barrelL", settle}});
    const int right = model.AddFrame("recoil_right", {{"barrelR", recoil}});
    const int rightBack = model.AddFrame("return_right", {{"barrelR", settle}});
    const int dead = model.AddCollapsedFrame("dead", {0, 2, 0}, 0.05f);
    // A sharp kick and a slow return on each side in turn.
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    const std::pair<int, float> keys[] = {{rest, 0.5f}, {rest, 0.08f}, {left, 0.3f},  {leftBack, 0.3f},
                                          {rest, 0.5f}, {rest, 0.08f}, {right, 0.3f}, {rightBack, 0.3f}};
    for (auto [frame, seconds] : keys) idle.keyframes.push_back({static_cast<std::uint16_t>(frame), seconds});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    for (const char* tag : {"left_exhaust", "right_exhaust"}) {
        baker::EmitterData& glow = hullkit::AddTagGlow(model, tag, tag, true);
        glow.velocityBase = {0, 0, -26};
        glow.velocityRange = {3, 1, 5};
        glow.size0Base = 6;
        glow.rate = 14;
    }
    hullkit::AddDeathBurst(model, 34, 4);

    bake.WriteModel("rabbit.avr2", model.Build());
}
