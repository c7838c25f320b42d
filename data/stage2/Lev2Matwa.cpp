// "lev2_matwa.avr2": the cuttlefish, 44 wide and 64 long, arms on +Z. A striped oval mantle with two eyes
// at the head, a bundle of eight short arms reaching forward, and a violet fin frill down each side in six
// strips that ripple one after another. Also drawn as the mid-boss (x 1.25, boss livery), so the mantle
// stays below y 8.
//
// Tags, the outline triangle in order: f1 the front gun at the arms, f2 the left and f3 the right rear fin
// corner (they ride on the last strip of each fin).
// Animations: IDLE (the fin ripple, four frames), DEATH (collapsed hold at 100).
// Emitters: a pink glow between the arms (window -1 to 50), the explosion bursts opening with DEATH.
#include <cmath>
#include <string>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
namespace atlas = enemy_atlas;

constexpr int kStrips = 6;
constexpr float kFinFront = 16, kFinBack = -30;

// The mantle's half-width at z, where the fin strips are rooted.
float MantleEdge(float z) {
    const float t = (z + 4) / 26.0f;
    return 12.5f * std::sqrt(std::max(0.0f, 1 - t * t));
}

std::string Strip(const char* side, int i) { return std::string("fin") + side + std::to_string(i); }

Mesh BuildMesh() {
    Mesh mesh;
    AddBlob(mesh, {0, 0.5f, -4}, {13, 5.5f, 26}, 18, 8, atlas::Stripes(),
            [](Vec3 d) { return 1.0f - 0.08f * std::max(0.0f, -d.y); });
    AddBlob(mesh, {0, 1, 18}, {9, 4.5f, 7}, 12, 6, atlas::Skin());  // the head
    for (float side : {-1.0f, 1.0f}) AddBlob(mesh, {side * 7.2f, 2.5f, 18}, {2.4f, 2.2f, 3}, 8, 4, atlas::Eye());
    // Eight arms bundled forward, tapering to blunt tips.
    for (int a = 0; a < 8; ++a) {
        const float x = (a - 3.5f) * 1.3f, spread = (a - 3.5f) * -0.22f;
        const float y = (a % 2) ? 1.6f : 0.4f;
        AddTube(mesh,
                {{{x, y, 22}, 1.9f},
                 {{x + spread, y, 27}, 1.4f},
                 {{x + spread * 1.6f, y, 31}, 0.8f},
                 {{x + spread * 1.7f, y, 32.2f}, 0}},
                5, 0.9f, atlas::Skin());
    }
    // The fins: a ruffle of overlapping soft lobes from the mantle's edge out to 22, one lobe per strip.
    for (int i = 0; i < kStrips; ++i) {
        const float z0 = kFinFront + (kFinBack - kFinFront) * i / kStrips;
        const float z1 = kFinFront + (kFinBack - kFinFront) * (i + 1) / kStrips, z = (z0 + z1) * 0.5f;
        const float outer = 15.5f + 6.5f * std::sin((kFinFront - z) / (kFinFront - kFinBack) * 2.6f) + 0.8f;
        const float inner = std::max(MantleEdge(z) - 1.5f, 2.0f);
        const Vec3 radii{(outer - inner) * 0.5f + 1, 0.9f, (z0 - z1) * 0.5f + 2};
        for (const char* side : {"L", "R"}) {
            const float x = (side[0] == 'L' ? -1.0f : 1.0f) * (outer + inner) * 0.5f;
            mesh.BeginGroup(Strip(side, i));
            AddBlob(mesh, {x, 0.2f, z}, radii, 12, 4, atlas::Membrane(),
                    [](Vec3 d) { return 1.0f - 0.06f * std::fabs(std::sin(3 * std::atan2(d.x, d.z))); });
        }
    }
    mesh.BeginGroup("body");
    mesh.SmoothNormals(55.0f);
    return mesh;
}

baker::ModelBuilder::Pose Ripple(int k) {
    const float phase = 2 * kPi * static_cast<float>(k) / 4;
    baker::ModelBuilder::Pose pose;
    for (int i = 0; i < kStrips; ++i) {
        const float z = kFinFront + (kFinBack - kFinFront) * (i + 0.5f) / kStrips;
        const float lift = 0.16f * std::sin(phase - 1.0f * i);
        const float edge = MantleEdge(z);
        pose.push_back({Strip("L", i), Transform::RotationAbout({-edge, 0, 0}, {0, 0, 1}, -lift)});
        pose.push_back({Strip("R", i), Transform::RotationAbout({edge, 0, 0}, {0, 0, 1}, lift)});
    }
    return pose;
}

}  // namespace

SKYVORN_RECIPE(Lev2Matwa) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("front_gun", {0, 1.5f, 30});       // f1
    model.AddTag("left_fin", {-19.5f, 0.5f, -28});  // f2
    model.AddTag("right_fin", {19.5f, 0.5f, -28});  // f3
    model.AddTag("arms", {0, 4, 24});               // f4: the glow between the arms
    model.AttachTag("left_fin", Strip("L", kStrips - 1));
    model.AttachTag("right_fin", Strip("R", kStrips - 1));
    std::vector<int> frames;
    for (int k = 0; k < 4; ++k) frames.push_back(model.AddFrame("ripple" + std::to_string(k), Ripple(k)));
    AddIdleAndDeath(model, frames, 0.2f, 26, 1);
    AddPinkGlow(model, "arm_glow", "arms", 7, 5);
    bake.WriteModel("lev2_matwa.avr2", model.Build());
}
