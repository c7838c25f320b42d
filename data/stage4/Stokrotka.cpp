// "stokrotka.avr2": the fourth boss, a daisy of radius 70 drawn three times on one centre (x 1, 1.5 and 2,
// at heights 40, 20 and 0), so it is thin (|y| <= 5) and its fourteen petals leave gaps through which the
// larger bodies below show. The petals are ivory-white shaded lilac with a vein down each; the heart is a
// low golden dome of seeds ringed by a brass collar with gold studs. Each body spins on its own.
//
// Tags: f1-f7 gold studs round the collar. The boss fires from its origin.
// Animations: IDLE (alternate petals flutter up and down), DEATH (collapsed hold at clock 100).
// Emitters: a hot glow over the heart and sparks from the studs (window -1 to 50), the explosion bursts of
// DEATH, three times an enemy's. Panels of the boss texture: B4 0 petal tops, B4 1 heart, B4 2 collar,
// B4 3 studs; B6 0 petal undersides, B6 1 the heart's belly, B6 2 petal edges, B6 3 the collar's underside.
#include <cmath>
#include <string>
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
using stormkit::kPi;
constexpr int kPetals = 14, kStuds = 7;
constexpr float kRoot = 17, kTip = 70, kPetalHalf = 1.1f;

// A petal along +Z from the heart to its tip: narrow at the root, widest two thirds out, round at the tip.
std::vector<Point2> PetalOutline() {
    std::vector<Point2> left;
    constexpr int kSteps = 9;
    for (int i = kSteps; i >= 0; --i) {
        const float t = static_cast<float>(i) / kSteps;
        const float z = kRoot + (kTip - kRoot) * t;
        const float w =
            2.2f + 5.0f * std::pow(std::sin(std::min(t / 0.68f, 1.0f) * kPi * 0.5f), 0.9f) *
                       (t > 0.68f ? std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.68f) / 0.32f, 2.0f))) : 1.0f);
        left.push_back({-std::max(w, 0.0f), z});
    }
    left.front() = {0, kTip};
    return hullkit::Symmetric(left);
}

Vec3 StudAt(int k) { return hardware::AtAngle(0, 0, 18.5f, 2.2f, 2 * kPi * k / kStuds); }

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook petal{atlas::BossPanel4(0), atlas::BossPanel6(2), atlas::BossPanel6(0)};
    const std::vector<Point2> outline = PetalOutline();
    for (int p = 0; p < kPetals; ++p) {
        mesh.BeginGroup("petal" + std::to_string(p));
        hullkit::AddSlab(mesh, stormkit::Turned(outline, 2 * kPi * p / kPetals), -kPetalHalf, kPetalHalf, 0.9f, petal,
                         28.0f);
    }
    mesh.BeginGroup("body");
    // The heart: a low dome of seeds over a flat belly, and the brass collar round it with its studs.
    const std::vector<hardware::RingPoint> heart = {{0, 5}, {5, 4.7f}, {10, 3.8f}, {14, 2.4f}, {16.5f, 1.2f}};
    hardware::Revolve(mesh, 0, 0, heart, 32, hardware::Planar(atlas::BossPanel4(1), 16.5f));
    const std::vector<hardware::RingPoint> belly = {{16.5f, 1.2f}, {16.5f, -1.6f}, {10, -2.6f}, {0, -3}};
    hardware::Revolve(mesh, 0, 0, belly, 32, hardware::Planar(atlas::BossPanel6(1), 16.5f));
    const std::vector<hardware::RingPoint> collar = {{16, 1.6f}, {18, 2.2f}, {20.5f, 1.6f}, {21, 0}};
    hardware::Revolve(mesh, 0, 0, collar, 32, hardware::Polar(atlas::BossPanel4(2), 16, 21, kStuds));
    const std::vector<hardware::RingPoint> under = {{21, 0}, {20.5f, -1.6f}, {16.5f, -1.8f}};
    hardware::Revolve(mesh, 0, 0, under, 32, hardware::Banded(atlas::BossPanel6(3), -1.8f, 0, kStuds));
    for (int k = 0; k < kStuds; ++k) mesh.AddEllipsoid(StudAt(k), {1.6f, 1.4f, 1.6f}, 8, 4, atlas::BossPanel4(3));
    mesh.SmoothNormals(30.0f);
    return mesh;
}

// Alternate petals tilted up (or down) about their root by `radians`, the others the other way.
baker::ModelBuilder::Pose Flutter(float radians) {
    baker::ModelBuilder::Pose pose;
    for (int p = 0; p < kPetals; ++p) {
        const float a = 2 * kPi * p / kPetals;
        const Vec3 root = hardware::AtAngle(0, 0, kRoot, 0, a), across{std::cos(a), 0, -std::sin(a)};
        pose.push_back(
            {"petal" + std::to_string(p), Transform::RotationAbout(root, across, p % 2 ? radians : -radians)});
    }
    return pose;
}

}  // namespace

SKYVORN_RECIPE(Stokrotka) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    for (int k = 0; k < kStuds; ++k) model.AddTag("stud_" + std::to_string(k), StudAt(k));  // f1-f7
    const int rest = model.AddFrame("rest");
    const int up = model.AddFrame("flutter_up", Flutter(0.06f));
    const int down = model.AddFrame("flutter_down", Flutter(-0.06f));
    hardware::AddIdleAndDeath(model, {rest, up, rest, down}, 0.22f);

    baker::EmitterData& heart = stormkit::AddGoldGlow(model, "heart_glow", "stud_0", 26, 10, true);
    heart.originTag = 0;
    heart.positionOffset = {0, 4, 0};
    heart.positionRange = {5, 0.5f, 5};
    heart.colour0Base.a = 0.5f;
    for (int k = 0; k < kStuds; ++k) {
        const std::string tag = "stud_" + std::to_string(k);
        stormkit::AddCrackle(model, tag.c_str(), tag.c_str(), 6, 4);
    }
    hardware::AddExplosion(model, 0, 60, 3.0f);
    bake.WriteModel("stokrotka.avr2", model.Build());
}
