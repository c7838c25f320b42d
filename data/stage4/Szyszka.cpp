// The szyszka, drawn as a twin of two models: "szyszka.avr2", the pine cone the player sees, and
// "szyszka_col.avr2", its outline (no triangles: tags only). The cone, 28 wide and 46 long, points its tip
// forward (+Z) and is widest near its blunt back: eight rows of bronze scales, each row turned half a
// scale against the one before, overlap backwards over a dark blue core. It rolls as it flies, so it is
// round in section; it fires from its origin.
//
// Tags of both models: f1 the tip, f2 back left, f3 back right: the outline triangle, on the roll axis's
// plane. Animations: IDLE (the scales lift and settle), DEATH (collapsed hold at clock 100).
// Emitters: a gold light at the back (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: plating (scales), belly (core).
#include <algorithm>
#include <cmath>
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
constexpr int kRows = 8, kScalesPerRow = 9;
const Vec3 kOutline[] = {{0, 0, 21}, {-11, 0, -15}, {11, 0, -15}};

// The cone's radius at z, from the tip at 24 to the blunt back at -22.
float RadiusAt(float z) {
    const float t = std::clamp((24 - z) / 46, 0.0f, 1.0f);  // 0 at the tip, 1 at the back
    return 12.8f * std::pow(std::sin(std::min(t / 0.78f, 1.0f) * kPi * 0.5f), 0.8f) *
           (t > 0.78f ? std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.78f) / 0.22f, 2.0f))) : 1.0f);
}

// One scale: a kite on the cone's surface from its front edge (inside the row before) back to a tip that
// stands out from the core, so each row overlaps the next.
void AddScale(baker::Mesh& mesh, float z, float length, float angle, float halfAngle) {
    auto at = [&](float zz, float a, float lift) {
        const float r = RadiusAt(zz) + lift;
        return Vec3{r * std::cos(a), r * std::sin(a), zz};
    };
    const Vec3 front = at(z + length * 0.15f, angle, -0.6f), left = at(z - length * 0.45f, angle - halfAngle, 0.2f);
    const Vec3 right = at(z - length * 0.45f, angle + halfAngle, 0.2f), tip = at(z - length, angle, 1.4f);
    const Vec3 out{std::cos(angle), std::sin(angle), 0.35f};
    const baker::UvRect cell = atlas::Plating();
    const baker::UvRect frontHalf = hardware::Part(cell, 0, 0, 1, 0.5f), backHalf = hardware::Part(cell, 0, 0.5f, 1, 1);
    mesh.AddTriangle(front, right, left, out, frontHalf);
    mesh.AddTriangle(left, right, tip, out, backHalf);
}

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    // The core under the scales, and a short stalk at the back.
    std::vector<Point2> core;
    for (int i = 0; i <= 16; ++i) {
        const float z = 24 - 46.0f * i / 16;
        core.push_back({z, std::max(RadiusAt(z) - 1.2f, 0.0f)});
    }
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, core, 18, 1.0f, atlas::Belly());
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{-20, 0}, {-20, 3}, {-23, 2.4f}, {-23, 0}}, 10, 1.0f, atlas::Belly());
    mesh.BeginGroup("scales");
    for (int row = 0; row < kRows; ++row) {
        const float z = 21 - row * 5.2f, length = 7.5f;
        const float phase = (row % 2) * kPi / kScalesPerRow;
        for (int k = 0; k < kScalesPerRow; ++k)
            AddScale(mesh, z, length, phase + 2 * kPi * k / kScalesPerRow, kPi / kScalesPerRow * 1.05f);
    }
    mesh.BeginGroup("body");
    mesh.SmoothNormals(20.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Szyszka) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    model.AddTag("tip", kOutline[0]);         // f1
    model.AddTag("back_left", kOutline[1]);   // f2
    model.AddTag("back_right", kOutline[2]);  // f3
    model.AddTag("stalk", {0, 0, -23});       // f4
    const int rest = model.AddFrame("rest");
    const int lifted = model.AddFrame("scales_lifted", {{"scales", Transform::Scaling({0, 0, 0}, {1.07f, 1.07f, 1})}});
    hardware::AddIdleAndDeath(model, {rest, lifted}, 0.3f);
    stormkit::AddGoldGlow(model, "stalk_light", "stalk", 7, 10, true);
    hullkit::AddDeathBurst(model, 20, 0);
    bake.WriteModel("szyszka.avr2", model.Build());
}

SKYVORN_RECIPE(SzyszkaOutline) {
    bake.WriteModel("szyszka_col.avr2", hullkit::OutlineOnlyModel({kOutline[0], kOutline[1], kOutline[2]}));
}
