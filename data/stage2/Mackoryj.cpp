// "mackoryj.avr2": the tentacled jelly, bell radius 36, front on +Z. A low violet bell of translucent
// membrane with a scalloped rim over a pink nucleus that shows through it, and six pale tentacles trailing
// behind (-Z). Also drawn as the mid-boss (x 1.25, boss livery), so the bell stays below y 8.
//
// Tags: f1 the nucleus (its glow). The game fires from the model's origin and hits it as a circle.
// Animations: IDLE (the bell pulses while the tentacles wave, four frames), DEATH (collapsed hold at 100).
// Emitters: the nucleus glow (window -1 to 50), the explosion bursts opening with DEATH.
#include <cmath>
#include <string>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
namespace atlas = enemy_atlas;

constexpr int kTentacles = 6;
constexpr float kTentacleX[kTentacles] = {-22, -13, -4.5f, 4.5f, 13, 22};

Vec3 Root(int i) { return {kTentacleX[i], -1.5f, -std::sqrt(27.0f * 27.0f - kTentacleX[i] * kTentacleX[i])}; }
Vec3 Middle(int i) { return Root(i) + Vec3{kTentacleX[i] * 0.15f, 0, -22}; }

Mesh BuildMesh() {
    Mesh mesh;
    // The nucleus first: the bell's membrane blends over it.
    mesh.BeginGroup("bell");
    AddBlob(mesh, {0, 0.5f, 5}, {11, 5, 12}, 12, 6, atlas::Glow(),
            [](Vec3 d) { return 1.0f + 0.08f * std::sin(5 * std::atan2(d.x, d.z)); });
    // The bell: a low dome of membrane with twelve scallops round the rim and a softer underside.
    AddBlob(mesh, {0, 0, 2}, {33, 7, 33}, 24, 8, atlas::Membrane(), [](Vec3 d) {
        const float scallop = 0.05f * std::fabs(std::sin(6 * std::atan2(d.x, d.z)));
        return 1.0f + scallop * (1 - std::fabs(d.y)) - (d.y < 0 ? 0.35f * -d.y : 0.0f);
    });
    // Six tentacles from under the back of the rim, each in two halves that bend on their own, drawn along
    // a lazy S so they read as soft even in the still frames.
    for (int i = 0; i < kTentacles; ++i) {
        const Vec3 root = Root(i), middle = Middle(i);
        const float flip = i % 2 ? 1.0f : -1.0f;
        auto at = [&](float t) {  // t 0 at the root, 1 at the middle, 2 at the tip
            const Vec3 base =
                t <= 1 ? root + (middle - root) * t : middle + Vec3{kTentacleX[i] * 0.2f, -0.5f, -30} * (t - 1);
            return base + Vec3{flip * 2.6f * std::sin(t * kPi), 0, 0};
        };
        mesh.BeginGroup("t" + std::to_string(i) + "a");
        std::vector<TubePoint> inner = {{root + Vec3{0, 0, 4}, 2.4f}};
        for (int k = 0; k <= 4; ++k) inner.push_back({at(k * 0.25f), 2.2f - 0.2f * k});
        AddTube(mesh, inner, 6, 0.8f, atlas::Skin(), 2);
        mesh.BeginGroup("t" + std::to_string(i) + "b");
        std::vector<TubePoint> outer;
        for (int k = 0; k <= 5; ++k) outer.push_back({at(1 + k * 0.2f), 1.4f - 0.22f * k});
        outer.push_back({at(2.0f), 0});
        AddTube(mesh, outer, 6, 0.8f, atlas::Skin(), 2);
    }
    mesh.BeginGroup("body");
    mesh.SmoothNormals(70.0f);
    return mesh;
}

// Frame k of four: the bell squeezes and relaxes, the tentacles wave, each a step behind its neighbour.
baker::ModelBuilder::Pose Stroke(int k) {
    baker::ModelBuilder::Pose pose;
    const float phase = 2 * kPi * static_cast<float>(k) / 4;
    const float squeeze = 1.0f - 0.035f * std::sin(phase);
    pose.push_back({"bell", Transform::Scaling({0, 0, 2}, {squeeze, 1.0f + 0.06f * std::sin(phase), squeeze})});
    for (int i = 0; i < kTentacles; ++i) {
        const float a = 0.16f * std::sin(phase + i * 1.1f), b = 0.3f * std::sin(phase + i * 1.1f - 1.2f);
        const Transform root = Swing(Root(i), a);
        pose.push_back({"t" + std::to_string(i) + "a", root});
        pose.push_back({"t" + std::to_string(i) + "b", Then(root, Swing(root.Point(Middle(i)), b))});
    }
    return pose;
}

}  // namespace

SKYVORN_RECIPE(Mackoryj) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("nucleus", {0, 8, 5});  // f1, over the bell so its glow shows
    model.AttachTag("nucleus", "bell");
    std::vector<int> frames;
    for (int k = 0; k < 4; ++k) frames.push_back(model.AddFrame("stroke" + std::to_string(k), Stroke(k)));
    AddIdleAndDeath(model, frames, 0.3f, 30, 2);
    AddPinkGlow(model, "nucleus_glow", "nucleus", 10, 9);
    bake.WriteModel("mackoryj.avr2", model.Build());
}
