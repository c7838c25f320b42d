// "sokowir.avr2": the reamer, radius 64: a low cone spun flat by its controller, twelve bronze ridges
// sweeping from the hub to the rim in shallow spirals so the spin reads, a blue-decked face, a brass hub
// and six gold lights round the rim. It fires from its origin, also as the mid-boss (x 1.25), so the hub
// stays below y 6.4.
//
// Tags: f1-f6 the rim lights. Animations: IDLE (the hub sinks a little and rises again), DEATH (collapsed hold
// at clock 100). Emitters: the six rim lights (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: decal 0 (the face), trim (ridges, hub, rim).
#include <cmath>
#include <string>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage4/StormKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Vec3;
namespace atlas = enemy_atlas;
using stormkit::kPi;
constexpr int kRidges = 12, kLights = 6;
constexpr float kRadius = 64, kApex = 5.2f, kRimY = 1.0f;

// The face's height at distance r from the axis.
float FaceY(float r) { return kApex - (kApex - kRimY) * r / kRadius; }

// One ridge: a triangular crest standing 2 above the face, from the hub out to the rim, turning by `sweep`.
void AddRidge(baker::Mesh& mesh, float phase, float sweep) {
    constexpr int kSteps = 10;
    auto at = [&](float t, float side, float lift) {
        const float r = 9 + (kRadius - 12) * t, a = phase + sweep * t + side / r;
        return hardware::AtAngle(0, 0, r, FaceY(r) + lift, a);
    };
    for (int i = 0; i < kSteps; ++i) {
        const float t0 = static_cast<float>(i) / kSteps, t1 = static_cast<float>(i + 1) / kSteps;
        const float w0 = 2.2f + 1.6f * t0, w1 = 2.2f + 1.6f * t1;
        const Vec3 l0 = at(t0, -w0, -0.2f), l1 = at(t1, -w1, -0.2f), r0 = at(t0, w0, -0.2f), r1 = at(t1, w1, -0.2f);
        const Vec3 c0 = at(t0, 0, 2.0f), c1 = at(t1, 0, 2.0f);
        const Vec3 side = c0 - at(t0, 1, 2.0f);  // across the ridge, towards its left flank
        mesh.AddQuad(l0, l1, c1, c0, side + Vec3{0, 1, 0}, atlas::Trim());
        mesh.AddQuad(r0, r1, c1, c0, side * -1.0f + Vec3{0, 1, 0}, atlas::Trim());
    }
    const Vec3 end = at(1, 0, 2.0f), tip = at(1.04f, 0, -0.2f);
    mesh.AddTriangle(at(1, -3.8f, -0.2f), at(1, 3.8f, -0.2f), end, end - at(0.9f, 0, 2.0f), atlas::Trim());
    mesh.AddTriangle(at(1, -3.8f, -0.2f), tip, end, end - at(0.9f, 0, 2.0f), atlas::Trim());
    mesh.AddTriangle(at(1, 3.8f, -0.2f), tip, end, end - at(0.9f, 0, 2.0f), atlas::Trim());
}

Vec3 LightAt(int k) { return hardware::AtAngle(0, 0, kRadius - 4.5f, kRimY + 1.2f, 2 * kPi * (k + 0.5f) / kLights); }

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    // The face, falling from the hub to a bronze rim, and the belly under it.
    const std::vector<hardware::RingPoint> face = {{8, FaceY(8)}, {kRadius - 3, FaceY(kRadius - 3)}};
    hardware::Revolve(mesh, 0, 0, face, 36, hardware::Planar(atlas::Decal(0), kRadius));
    const std::vector<hardware::RingPoint> rim = {{kRadius - 3, FaceY(kRadius - 3)},
                                                  {kRadius - 1, kRimY + 0.6f},
                                                  {kRadius, kRimY - 0.4f},
                                                  {kRadius - 1.5f, -2.5f},
                                                  {30, -4},
                                                  {0, -4.5f}};
    hardware::Revolve(mesh, 0, 0, rim, 36, hardware::Polar(atlas::Trim(), kRadius - 3, kRadius, 6));
    for (int k = 0; k < kRidges; ++k) AddRidge(mesh, 2 * kPi * k / kRidges, 0.55f);
    for (int k = 0; k < kLights; ++k) mesh.AddEllipsoid(LightAt(k), {2.6f, 1.3f, 2.6f}, 8, 4, atlas::Glow());
    mesh.BeginGroup("hub");
    const std::vector<hardware::RingPoint> hub = {
        {0, kApex + 1.0f}, {4, kApex + 0.8f}, {7.5f, kApex - 0.2f}, {9, FaceY(9) - 0.4f}};
    hardware::Revolve(mesh, 0, 0, hub, 24, hardware::Planar(atlas::Trim(), 9));
    mesh.BeginGroup("body");
    mesh.SmoothNormals(28.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Sokowir) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    for (int k = 0; k < kLights; ++k) model.AddTag("rim_light_" + std::to_string(k), LightAt(k));  // f1-f6
    const int rest = model.AddFrame("rest");
    const int sunk = model.AddFrame("hub_sunk", {{"hub", baker::Transform::Translation({0, -0.4f, 0})}});
    hardware::AddIdleAndDeath(model, {rest, sunk}, 0.3f);
    for (int k = 0; k < kLights; ++k) {
        const std::string tag = "rim_light_" + std::to_string(k);
        stormkit::AddGoldGlow(model, tag.c_str(), tag.c_str(), 7, 5, false);
    }
    hullkit::AddDeathBurst(model, 50, 2);
    bake.WriteModel("sokowir.avr2", model.Build());
}
