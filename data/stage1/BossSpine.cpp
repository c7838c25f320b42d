// "spine.avr2": the dark four-armed cross under the first boss's core, arms 165 long. The core hides its hub;
// what shows between the core and the gonds are the arms: dark plated girders with a raised ridge, a hazard-
// striped collar on each, and a socket ring at each tip where a gond rides. All of it stays below y -1, under
// the core and the gonds.
//
// Tags (exactly four, unrotated, y 0): frames 1 to 4 are the arm tips in order round the cross, +Z, +X, -Z,
// -X (clockwise seen from above); the gonds ride on them and the beams run between neighbours.
// Emitters: only the boss-sized explosion bursts of DEATH, spread over the cross. IDLE: the collars slide
// out along the arms and back. Drawn with the boss texture: panel 6-2 (dark metal), 6-3 (hazard stripes).
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;

constexpr float kArm = 165;

// Points given for the arm along +Z, turned to arm `k` (a quarter turn each, clockwise).
std::vector<Point2> Turned(const std::vector<Point2>& points, int k) {
    const float a = k * kPi / 2, c = std::cos(a), s = std::sin(a);
    std::vector<Point2> out;
    for (Point2 p : points) out.push_back({p.x * c + p.y * s, -p.x * s + p.y * c});
    return out;
}

Mesh BuildSpine() {
    Mesh mesh;
    const UvMap metal = Planar(atlas::BossPanel6(2), kArm + 30);
    // The hub under the core.
    Revolve(mesh, 0, 0, {{0, -4}, {62, -4}, {66, -7}, {66, -12}, {0, -14}}, 24, metal);
    for (int k = 0; k < 4; ++k) {
        // The girder from under the core out to the socket, and the ridge along it.
        Slab(mesh, Turned({{-24, 55}, {24, 55}, {16, 146}, {-16, 146}}, k), -13, -4, 4.0f, metal);
        Slab(mesh, Turned({{-5, 60}, {5, 60}, {4, 140}, {-4, 140}}, k), -5, -1.5f, 1.8f, metal);
        // The socket ring at the tip.
        const float tx = kArm * std::sin(k * kPi / 2), tz = kArm * std::cos(k * kPi / 2);
        Revolve(mesh, tx, tz, {{14, -6}, {17, -3}, {27, -3}, {31, -6.5f}, {31, -12}, {0, -14}}, 24,
                Planar(atlas::BossPanel6(2), 31, tx, tz));
        Revolve(mesh, tx, tz, {{0, -7}, {14, -6}}, 12, Planar(atlas::BossPanel6(2), 31, tx, tz));
    }
    // The hazard collars, one group so IDLE can slide them.
    for (int k = 0; k < 4; ++k) {
        mesh.BeginGroup(k == 0 ? "collarN" : k == 1 ? "collarE" : k == 2 ? "collarS" : "collarW");
        const std::vector<Point2> collar = Turned({{-23, 88}, {23, 88}, {21, 112}, {-21, 112}}, k);
        Point2 c{0, 0};
        for (Point2 p : collar) c = {c.x + p.x / 4, c.y + p.y / 4};
        Slab(mesh, collar, -6, -2.5f, 2.0f, Planar(atlas::BossPanel6(3), 24, c.x, c.y));
    }
    mesh.BeginGroup("body");
    mesh.SmoothNormals(20.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(BossSpine) {
    const Mesh mesh = BuildSpine();
    baker::ModelBuilder model(mesh);
    const char* tips[] = {"tip_north", "tip_east", "tip_south", "tip_west"};
    for (int k = 0; k < 4; ++k) model.AddTag(tips[k], {kArm * std::sin(k * kPi / 2), 0, kArm * std::cos(k * kPi / 2)});

    const int rest = model.AddFrame("rest");
    baker::ModelBuilder::Pose out;
    const char* collars[] = {"collarN", "collarE", "collarS", "collarW"};
    for (int k = 0; k < 4; ++k)
        out.push_back(
            {collars[k], baker::Transform::Translation({6 * std::sin(k * kPi / 2), 0, 6 * std::cos(k * kPi / 2)})});
    const int slid = model.AddFrame("collars_out", out);
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (int f : {rest, slid}) idle.keyframes.push_back({static_cast<std::uint16_t>(f), 0.6f});
    // DEATH shrinks the girders to nothing but leaves the tips where they are: the dying gonds stay put.
    baker::ModelBuilder::Pose gone;
    for (const std::string& group : mesh.Groups())
        gone.push_back({group, baker::Transform::Scaling({0, -8, 0}, {0.05f, 0.05f, 0.05f})});
    const int dead = model.AddFrame("dead", gone);
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    AddExplosion(model, 0, 110, 3.0f);
    bake.WriteModel("spine.avr2", model.Build());
}
