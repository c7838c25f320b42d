// The third boss's claw, drawn as a twin of two models: "lev3_szczypiec.avr2", the pincer arm the player
// sees, and "lev3_szczypiec_points.avr2", its outline (no triangles: tags only). Four claws reach out from
// under the core along their +Z and sweep round it; each also rolls about its length, so the arm is round
// in section and its jaws sit at thirds of a turn round the axis.
//
// The arm, 50 wide, from its knuckle at z 45 to the tip at z 205: a banded chrome knuckle, a segmented
// arm, three dark jaws with crystal edges that flare out and close on the tip, and a crystal in their
// mouth. It has no texture of its own: it shows the boss texture bound by the core (panels 6-0 arm, 6-1
// jaws, 6-2 crystal, 4-3 collars). IDLE opens and closes the jaws; a glow plays on the tip while it flies.
//
// Tags of both models: f1 base left, f2 the tip (the claw's muzzle), f3 base right (f1-f3 the outline
// triangle). The arm's explosion bursts from its middle as DEATH begins.
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Transform;
using baker::Vec3;
namespace atlas = enemy_atlas;
constexpr float kTipZ = 205, kBaseZ = 48, kBaseX = 21, kMiddleZ = 120;
constexpr int kJaws = 3;

// One jaw at angle `a` round the axis (0: +X, a quarter turn: +Y): a strip whose distance from the axis
// rises from the hinge, flares to 23.5 and closes on the tip, tapering in width and thickness.
void AddJaw(baker::Mesh& mesh, float a) {
    constexpr int kSteps = 14;
    const Vec3 radial{std::cos(a), std::sin(a), 0}, across{-std::sin(a), std::cos(a), 0};
    struct Station {
        Vec3 centre;
        float half, thick;
    };
    std::vector<Station> s;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const float z = 128 + (kTipZ - 1 - 128) * t;
        const float r = 9 + 14.5f * std::sin(std::min(t / 0.55f, 1.0f) * warpkit::kPi * 0.5f) -
                        (t > 0.55f ? 22.5f * ((t - 0.55f) / 0.45f) * ((t - 0.55f) / 0.45f) : 0);
        s.push_back({radial * std::max(r, 0.5f) + Vec3{0, 0, z}, 6.5f * (1 - 0.75f * t), 3.2f * (1 - 0.6f * t)});
    }
    const hullkit::Box bounds{{-26, -26, 126}, {26, 26, kTipZ}};
    for (int i = 0; i < kSteps; ++i) {
        const Station p = s[i], q = s[i + 1];
        auto corner = [&](const Station& st, float side, float out) {
            return st.centre + across * (side * st.half) + radial * (out * st.thick);
        };
        const Vec3 pa = corner(p, -1, 1), pb = corner(p, 1, 1), pc = corner(p, 1, -1), pd = corner(p, -1, -1);
        const Vec3 qa = corner(q, -1, 1), qb = corner(q, 1, 1), qc = corner(q, 1, -1), qd = corner(q, -1, -1);
        hullkit::AddMappedQuad(mesh, pa, pb, qb, qa, radial, atlas::BossPanel6(1), bounds);
        hullkit::AddMappedQuad(mesh, pd, pc, qc, qd, radial * -1.0f, atlas::BossPanel6(1), bounds);
        hullkit::AddMappedQuad(mesh, pb, pc, qc, qb, across, atlas::BossPanel6(1), bounds);
        hullkit::AddMappedQuad(mesh, pa, pd, qd, qa, across * -1.0f, atlas::BossPanel6(1), bounds);
    }
    const Station& end = s.back();
    mesh.AddTriangle(end.centre + across * end.half, end.centre - across * end.half, Vec3{0, 0, kTipZ},
                     radial + Vec3{0, 0, 1}, atlas::BossPanel6(1));
}

baker::Mesh BuildArm() {
    baker::Mesh mesh;
    // The knuckle, with a collar where the arm leaves it.
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{40, 0}, {42, 12}, {47, 21}, {55, 23.5f}, {63, 20}, {68, 13}, {68, 0}},
                            24, 1.0f, atlas::BossPanel6(0));
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{66, 0}, {66, 15}, {72, 15}, {72, 0}}, 24, 1.0f, atlas::BossPanel4(3));
    // The arm in three segments, each swelling a little, to the jaws' hinge collar.
    hullkit::AddMappedLathe(
        mesh, {0, 0, 0}, {{72, 11}, {82, 12.5f}, {94, 11}, {96, 10.5f}, {106, 12}, {118, 10.5f}, {124, 10}, {124, 0}},
        20, 1.0f, atlas::BossPanel6(0));
    hullkit::AddMappedLathe(mesh, {0, 0, 0}, {{121, 0}, {121, 13.5f}, {131, 13.5f}, {134, 8}, {134, 0}}, 20, 1.0f,
                            atlas::BossPanel4(3));
    // The crystal in the jaws' mouth, pointing at the tip.
    warpkit::AddCrystalSpike(mesh, {0, 0, 150}, {0, 0, 190}, 4.5f, 0.6f, atlas::BossPanel6(2));
    mesh.BeginGroup("jaws");
    for (int j = 0; j < kJaws; ++j) AddJaw(mesh, warpkit::kPi / 6 + j * 2 * warpkit::kPi / kJaws);
    mesh.BeginGroup("body");
    mesh.SmoothNormals(30.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Lev3BossClaw) {
    const baker::Mesh mesh = BuildArm();
    baker::ModelBuilder model(mesh);
    model.AddTag("base_left", {-kBaseX, 0, kBaseZ});  // f1
    model.AddTag("tip", {0, 0, kTipZ});               // f2
    model.AddTag("base_right", {kBaseX, 0, kBaseZ});  // f3
    const int rest = model.AddFrame("rest");
    const int open = model.AddFrame("jaws_open", {{"jaws", Transform::Scaling({0, 0, 128}, {1.04f, 1.04f, 1.0f})}});
    const int shut = model.AddFrame("jaws_shut", {{"jaws", Transform::Scaling({0, 0, 128}, {0.9f, 0.9f, 1.0f})}});
    const int dead = model.AddCollapsedFrame("dead", {0, 0, 120}, 0.05f);
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (auto [frame, seconds] : {std::pair{rest, 0.5f}, {open, 0.6f}, {rest, 0.3f}, {shut, 0.2f}})
        idle.keyframes.push_back({static_cast<std::uint16_t>(frame), seconds});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    baker::EmitterData& tip = hullkit::AddTagGlow(model, "tip_glow", "tip", true);
    tip.colour0Base = {0.8f, 0.55f, 1.0f, 0.8f};
    tip.colour0Range = {0.1f, 0.08f, 0.0f, 0.1f};
    tip.colour1Base = {0.3f, 0.2f, 0.9f, 0.0f};
    tip.size0Base = 10;
    tip.size1Base = 4;
    hardware::AddExplosion(model, 0, 50, 3.0f);
    // The explosion bursts from the arm's middle rather than from the core's centre.
    baker::ModelData built = model.Build();
    for (baker::EmitterData& e : built.emitters)
        if (e.name.rfind("explosion", 0) == 0) e.positionOffset.z = kMiddleZ;
    bake.WriteModel("lev3_szczypiec.avr2", built);
}

// The outline twin: one vertex at the origin and the three outline tags, in one frame that IDLE and DEATH
// both hold, so the outline never moves but with the claw's own turn and roll.
SKYVORN_RECIPE(Lev3BossClawPoints) {
    bake.WriteModel("lev3_szczypiec_points.avr2",
                    hullkit::OutlineOnlyModel({{-kBaseX, 0, kBaseZ}, {0, 0, kTipZ}, {kBaseX, 0, kBaseZ}}));
}
