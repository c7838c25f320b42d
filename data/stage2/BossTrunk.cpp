// "lev2_boss_traba.avr2": one of the boss's three trunks, drawn with the boss texture the sac leaves bound
// (B6). Its origin is the boss's centre: the trunk leaves along -Z from a socket at radius 60 as a chain of
// ten overlapping rings, tapering, to a flared mouth centred on (0, 6, -190) in every frame, where the
// larvae it spits appear. The sway bends only the middle rings; root and mouth stay put. Below y 10, so the
// boss's rings of shots pass over it.
//
// Tags: f1-f4 the outline along it (f1 the root's left, f2 the mouth's left, f3 the mouth's right, f4 the
// root's right), f5 the mouth, f6 the middle (the explosion).
// Animations: IDLE (the sway, four frames), DEATH (shrivelling into its mouth, a hold at 100).
// Emitters: a pink drool glow at the mouth (window -1 to 50), three times an enemy's explosion.
#include <cmath>
#include <string>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
namespace atlas = enemy_atlas;

constexpr int kRings = 10;
constexpr float kRootZ = -60, kRingStep = 13, kMouthZ = -190;

float RingZ(int k) { return kRootZ - kRingStep * k; }
float RingRadius(int k) { return 12.5f - 0.45f * k; }
std::string RingGroup(int k) { return "ring" + std::to_string(k); }

Mesh BuildMesh() {
    Mesh mesh;
    for (int k = 0; k < kRings; ++k) {
        // The root and the last ring before the mouth stay in the body group: they never move.
        mesh.BeginGroup(k == 0 || k == kRings - 1 ? "body" : RingGroup(k));
        const float r = RingRadius(k);
        AddBlob(mesh, {0, 4.6f + 0.12f * k, RingZ(k)}, {r, r * 0.38f, 10.5f}, 16, 8, atlas::BossPanel6(0),
                [](Vec3 d) { return 1.0f - 0.12f * d.z * d.z; });
    }
    mesh.BeginGroup("body");
    // The mouth: a flared lip round a dark throat.
    AddTube(mesh, {{{0, 6, -174}, 8.6f}, {{0, 6, -182}, 9.4f}, {{0, 6, -188}, 12.0f}, {{0, 6, -191}, 13.0f}}, 16, 0.3f,
            atlas::BossPanel6(2), 2);
    AddBlob(mesh, {0, 6.2f, -189.5f}, {10.5f, 2.6f, 1.6f}, 12, 5, atlas::BossPanel6(1));
    mesh.SmoothNormals(55.0f);
    return mesh;
}

// The middle bent sideways by `amount` units at its deepest, each ring turned along the curve.
baker::ModelBuilder::Pose Sway(float amount) {
    baker::ModelBuilder::Pose pose;
    const float length = RingZ(0) - RingZ(kRings - 1);
    for (int k = 1; k < kRings - 1; ++k) {
        const float t = (RingZ(0) - RingZ(k)) / length;
        const float bend = amount * std::sin(kPi * t), slope = amount * kPi * std::cos(kPi * t) / length;
        const Vec3 centre{0, 5, RingZ(k)};
        pose.push_back({RingGroup(k), Then(Swing(centre, -std::atan(slope)), Transform::Translation({bend, 0, 0}))});
    }
    return pose;
}

}  // namespace

SKYVORN_RECIPE(BossTrunk) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("root_left", {-10, 5, -62});   // f1
    model.AddTag("mouth_left", {-8, 6, -185});  // f2
    model.AddTag("mouth_right", {8, 6, -185});  // f3
    model.AddTag("root_right", {10, 5, -62});   // f4
    model.AddTag("mouth", {0, 6, kMouthZ});     // f5
    model.AddTag("middle", {0, 5, -120});       // f6
    std::vector<int> frames;
    for (float amount : {0.0f, 6.0f, 0.0f, -6.0f}) frames.push_back(model.AddFrame("sway", Sway(amount)));
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (int f : frames) idle.keyframes.push_back({static_cast<std::uint16_t>(f), 0.7f});
    const int dead = model.AddCollapsedFrame("dead", {0, 6, kMouthZ}, 0.05f);
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});
    hardware::AddExplosion(model, static_cast<std::uint8_t>(model.TagFrameIndex("middle")), 45, 3);

    baker::EmitterData& drool = AddPinkGlow(model, "mouth_drool", "mouth", 10, 10);
    drool.lifeBase = 0.6f;
    drool.positionRange = {6, 1, 2};
    drool.velocityBase = {0, 0, -12};
    drool.velocityRange = {8, 2, 4};
    bake.WriteModel("lev2_boss_traba.avr2", model.Build());
}
