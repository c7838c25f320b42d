// The hindus, drawn as a twin of two models: "hindus.avr2", the four-armed spinner the player sees, and
// "hindus_col.avr2", its outline (no triangles: tags only). A brass-ringed ivory hub, domed above and
// below because it rolls as it flies, carries four straight paddles, 70 across, whose tips hold gold
// lights. It fires from its front paddle's tip; as the mid-boss (x 1.25) from its origin, so the hub
// stays below y 6.4.
//
// Tags of both models: f1 front paddle tip (the gun), f2 right, f3 back, f4 left: a square of radius 30,
// left-right symmetric, unrotated, on the roll axis's plane.
// Animations: IDLE (the paddles twist to and fro about their length), DEATH (collapsed hold at clock 100).
// Emitters: the four tip lights (window -1 to 50), the explosion bursts of DEATH.
// Atlas cells: hull (paddles), accent (hub), trim (hub ring), glow (tip lights).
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
constexpr float kTagRadius = 30, kHalfThick = 2.2f;
const char* const kTips[] = {"front_tip", "right_tip", "back_tip", "left_tip"};

Vec3 TipAt(int arm) {
    const float a = stormkit::kPi / 2 * arm;
    return {kTagRadius * std::sin(a), 0, kTagRadius * std::cos(a)};
}

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    const hullkit::SlabLook hull{atlas::Hull(), atlas::Hull(), atlas::Hull()};
    const hullkit::SlabLook glow{atlas::Glow(), atlas::Glow(), atlas::Glow()};
    // One straight paddle along +Z; the others are it turned by quarter turns.
    const std::vector<Point2> paddle = hullkit::Symmetric({{0, 35}, {-5, 35}, {-6.5f, 33}, {-6, 12}, {-4, 9}, {0, 9}});
    const std::vector<Point2> light = hullkit::Symmetric({{0, 33}, {-4, 33}, {-4, 28}, {0, 28}});
    for (int arm = 0; arm < 4; ++arm) {
        mesh.BeginGroup("arm" + std::to_string(arm));
        const float a = stormkit::kPi / 2 * arm;
        hullkit::AddSlab(mesh, stormkit::Turned(paddle, a), -kHalfThick, kHalfThick, 1.2f, hull, 30.0f);
        hullkit::AddSlab(mesh, stormkit::Turned(light, a), kHalfThick - 0.2f, kHalfThick + 0.6f, 0.5f, glow);
    }
    mesh.BeginGroup("body");
    // The hub: a lens domed on both sides, with a brass ring round its waist.
    const std::vector<hardware::RingPoint> hub = {{0, 6},      {5, 5.6f},  {9, 4.4f},  {12, 2.6f}, {13, 0},
                                                  {12, -2.6f}, {9, -4.4f}, {5, -5.6f}, {0, -6}};
    hardware::Revolve(mesh, 0, 0, hub, 24, hardware::Planar(atlas::Accent(), 13));
    const std::vector<hardware::RingPoint> ring = {{12.6f, 1.6f}, {15, 1.6f}, {15, -1.6f}, {12.6f, -1.6f}};
    hardware::Revolve(mesh, 0, 0, ring, 24, hardware::Banded(atlas::Trim(), -1.6f, 1.6f, 4));
    mesh.SmoothNormals(30.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Hindus) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    for (int arm = 0; arm < 4; ++arm) model.AddTag(kTips[arm], TipAt(arm));  // f1-f4
    // Each paddle twists about its own length; the tags lie on that line, so the outline holds still.
    auto twist = [](float radians) {
        baker::ModelBuilder::Pose pose;
        for (int arm = 0; arm < 4; ++arm) {
            const Vec3 along = TipAt(arm) * (1.0f / kTagRadius);
            pose.push_back({"arm" + std::to_string(arm), Transform::RotationAbout({0, 0, 0}, along, radians)});
        }
        return pose;
    };
    const int rest = model.AddFrame("rest");
    const int forward = model.AddFrame("twist_forward", twist(0.14f));
    const int back = model.AddFrame("twist_back", twist(-0.14f));
    hardware::AddIdleAndDeath(model, {rest, forward, rest, back}, 0.25f);
    for (const char* tip : kTips) stormkit::AddGoldGlow(model, tip, tip, 6, 6, false);
    hullkit::AddDeathBurst(model, 35, 0);
    bake.WriteModel("hindus.avr2", model.Build());
}

SKYVORN_RECIPE(HindusOutline) {
    std::vector<Vec3> tags;
    for (int arm = 0; arm < 4; ++arm) tags.push_back(TipAt(arm));
    bake.WriteModel("hindus_col.avr2", hullkit::OutlineOnlyModel(tags));
}
