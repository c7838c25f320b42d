// "lev2_boss_pig.avr2": the boss, a bloated hive sac of radius 88 (hit circle 80), painted with the boss
// texture's comb (B4). Three lobes swell between three fleshy sockets 120 degrees apart, where the trunks
// join it (a trunk turned by i x 2.0944 leaves along its own -Z, so socket i lies at 62 x (-sin, -cos) of
// that angle); glowing blisters dot the comb and a puckered orifice opens at the centre, where its shots
// leave from the model's origin, so the sac stays below y 10 everywhere.
//
// Tags: f1-f3 the sockets (their drips), f4-f9 the blisters (their glow).
// Animations: IDLE (breathing: the sac swells and flattens, three frames), DEATH (collapsed hold at 100).
// Emitters: drips from the sockets, glow from the blisters (windows -1 to 50), three times an enemy's
// explosion opening with DEATH.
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

constexpr float kSocketRadius = 62;
constexpr float kTrunkTurn = 2.0944f;

Vec3 Socket(int i, float y) {
    const float a = kTrunkTurn * i;
    return {-kSocketRadius * std::sin(a), y, -kSocketRadius * std::cos(a)};
}

// The blisters: two on each lobe, between the sockets.
Vec3 Blister(int i) {
    const float a = kTrunkTurn * (i / 2) + kTrunkTurn * 0.5f + (i % 2 ? 0.32f : -0.32f);
    const float r = i % 2 ? 44.0f : 58.0f;
    return {-r * std::sin(a), 7.2f, -r * std::cos(a)};
}

Mesh BuildMesh() {
    Mesh mesh;
    mesh.BeginGroup("sac");
    // The sac: three lobes between the sockets, a shallow dip at the centre round the orifice.
    AddBlob(mesh, {0, -3, 0}, {78, 12, 78}, 36, 12, atlas::BossPanel4(0), [](Vec3 d) {
        const float a = std::atan2(-d.x, -d.z);
        const float lobe = 0.07f * std::cos(3 * (a - kTrunkTurn * 0.5f)) * (1 - std::fabs(d.y));
        const float dip = d.y > 0.92f ? (d.y - 0.92f) * 2.2f : 0.0f;
        return 1.02f + lobe - dip;
    });
    // Three swollen lobes between the sockets.
    for (int i = 0; i < 3; ++i) {
        const float a = kTrunkTurn * (i + 0.5f);
        AddBlob(mesh, {-40 * std::sin(a), -1.5f, -40 * std::cos(a)}, {30, 11, 30}, 16, 6, atlas::BossPanel4(0),
                [](Vec3 d) { return 1.0f + 0.05f * std::sin(4 * std::atan2(d.x, d.z)) * (1 - d.y); });
    }
    for (int i = 0; i < 6; ++i) AddBlob(mesh, Blister(i), {5.5f, 2.2f, 5.5f}, 10, 5, atlas::BossPanel4(3));
    mesh.BeginGroup("body");
    // The orifice: a muscular lip round a dark throat.
    std::vector<TubePoint> lip;
    for (int k = 0; k <= 16; ++k) {
        const float a = 2 * kPi * k / 16;
        lip.push_back({{11 * std::sin(a), 7.0f, 11 * std::cos(a)}, 3.0f});
    }
    AddTube(mesh, lip, 8, 0.8f, atlas::BossPanel4(1), 4);
    AddBlob(mesh, {0, 5.5f, 0}, {10, 1.5f, 10}, 12, 4, atlas::BossPanel4(2));
    // The sockets: fleshy rings the trunks come out of, standing on the sac.
    for (int i = 0; i < 3; ++i) {
        const Vec3 c = Socket(i, 5.5f);
        std::vector<TubePoint> ring;
        for (int k = 0; k <= 14; ++k) {
            const float a = 2 * kPi * k / 14;
            ring.push_back({c + Vec3{15 * std::sin(a), 0, 15 * std::cos(a)}, 3.6f});
        }
        AddTube(mesh, ring, 8, 0.85f, atlas::BossPanel4(1), 3);
        AddBlob(mesh, c + Vec3{0, -0.5f, 0}, {14, 2.5f, 14}, 12, 4, atlas::BossPanel4(2));
    }
    mesh.SmoothNormals(55.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(BossPig) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    for (int i = 0; i < 3; ++i) model.AddTag("socket" + std::to_string(i), Socket(i, 9));  // f1-f3
    for (int i = 0; i < 6; ++i) {                                                          // f4-f9
        model.AddTag("blister" + std::to_string(i), Blister(i) + Vec3{0, 3, 0});
        model.AttachTag("blister" + std::to_string(i), "sac");
    }
    const int rest = model.AddFrame("rest");
    const int in = model.AddFrame("breath_in", {{"sac", Transform::Scaling({0, 0, 0}, {1.03f, 0.95f, 1.03f})}});
    const int out = model.AddFrame("breath_out", {{"sac", Transform::Scaling({0, 0, 0}, {0.985f, 1.0f, 0.985f})}});
    AddIdleAndDeath(model, {rest, in, rest, out}, 0.9f, 80, 4, 0);
    hardware::AddExplosion(model, 0, 60, 3);

    for (int i = 0; i < 3; ++i) {
        const std::string tag = "socket" + std::to_string(i);
        baker::EmitterData& drip = AddPinkGlow(model, ("drip" + std::to_string(i)).c_str(), tag.c_str(), 6, 5);
        drip.lifeBase = 1.2f;
        drip.lifeRange = 0.3f;
        drip.positionRange = {12, 0.5f, 12};
        drip.velocityBase = {0, -6, 0};
        drip.velocityRange = {4, 2, 4};
        drip.colour0Base = {0.75f, 0.85f, 0.45f, 0.55f};  // bile, running off the sockets
        drip.colour1Base = {0.3f, 0.4f, 0.1f, 0.0f};
        drip.size1Base = 2;
    }
    for (int i = 0; i < 6; ++i) {
        const std::string tag = "blister" + std::to_string(i);
        AddPinkGlow(model, ("blister_glow" + std::to_string(i)).c_str(), tag.c_str(), 8, 9);
    }
    bake.WriteModel("lev2_boss_pig.avr2", model.Build());
}
