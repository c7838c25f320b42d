// "kiewka.avr2": the larva, the boss's spawn. A pale head 26 across and under 10 high, so its shots leave
// clear of it (it rolls as it flies, so its sections stay near round), with a puckered mouth on +Z and two
// dark eye spots, and a ringed tail of 28 units tapering behind it to a violet fin. The gun is the model's
// origin in the head.
//
// No tags. Animations: IDLE (the tail beats, four frames), DEATH (collapsed hold at 100).
// Emitters: the explosion bursts opening with DEATH.
#include <cmath>
#include <string>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
namespace atlas = enemy_atlas;

// The tail's joints, from the back of the head to the tip.
const float kJointZ[] = {-8, -16, -24, -32};

Mesh BuildMesh() {
    Mesh mesh;
    AddBlob(mesh, {0, 0, 2}, {13, 9.6f, 15}, 14, 8, atlas::Skin(),
            [](Vec3 d) { return 1.0f + 0.04f * std::sin(7 * std::atan2(d.x, d.y)) * (1 - std::fabs(d.z)); });
    mesh.AddLathe({0, 0, 0}, {{17.6f, 0}, {16.6f, 3.2f}, {14.6f, 4.4f}}, 10, 1.0f, atlas::Nozzle());
    for (float x : {-6.5f, 6.5f}) AddBlob(mesh, {x, 5.2f, 10.5f}, {2.4f, 2.2f, 2.8f}, 8, 4, atlas::Eye());
    // The tail in three parts, each swinging about the joint before it.
    const float radius[] = {7.5f, 5.5f, 3.5f, 1.2f};
    for (int part = 0; part < 3; ++part) {
        mesh.BeginGroup("tail" + std::to_string(part));
        AddTube(mesh,
                {{{0, 0, kJointZ[part] + 1.5f}, radius[part]},
                 {{0, 0, (kJointZ[part] + kJointZ[part + 1]) * 0.5f}, (radius[part] + radius[part + 1]) * 0.55f},
                 {{0, 0, kJointZ[part + 1]}, radius[part + 1]}},
                8, 1.0f, atlas::Skin(), 1);
    }
    // The fin at the tip: a flat violet paddle.
    AddBlob(mesh, {0, 0, -35}, {5, 1.2f, 4.5f}, 10, 4, atlas::Membrane());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(60.0f);
    return mesh;
}

baker::ModelBuilder::Pose Beat(int k) {
    const float phase = 2 * kPi * static_cast<float>(k) / 4;
    baker::ModelBuilder::Pose pose;
    Transform chain;
    for (int part = 0; part < 3; ++part) {
        const float bend = (0.18f + 0.1f * part) * std::sin(phase - 0.9f * part);
        chain = Then(Swing({0, 0, kJointZ[part]}, bend), chain);
        pose.push_back({"tail" + std::to_string(part), chain});
    }
    return pose;
}

}  // namespace

SKYVORN_RECIPE(Kiewka) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    std::vector<int> frames;
    for (int k = 0; k < 4; ++k) frames.push_back(model.AddFrame("beat" + std::to_string(k), Beat(k)));
    AddIdleAndDeath(model, frames, 0.16f, 16, 0);
    bake.WriteModel("kiewka.avr2", model.Build());
}
