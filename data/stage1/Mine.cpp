// "mine.avr2": the spiky ball, radius 16. A steel ball bristling with fourteen spikes (along the three axes
// and the eight diagonals), so it reads the same however it tumbles (the mine spins about all three axes),
// with twelve red-hot lenses between the spikes. IDLE blinks them: the lenses swell out of the shell and sink
// back into it, and each time they come out a red flare lights round the ball.
//
// No tags. Emitters: the blink flares (a burst on each lens and a halo, each IDLE loop, window 0.01 to 0.3),
// then the explosion bursts of DEATH. Atlas cells: trim (ball and spikes), glow (lenses).
#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage1/HardwareKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;

Mesh BuildMine() {
    Mesh mesh;
    mesh.AddEllipsoid({0, 0, 0}, {9, 9, 9}, 12, 8, atlas::Trim());
    // Spikes: six long ones on the axes, eight shorter ones on the diagonals, each from a collar.
    const Vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 d : axes) {
        Cone(mesh, d * 7.5f, d * 16.0f, 2.8f, 6, atlas::Trim());
        Cone(mesh, d * 8.2f, d * 10.2f, 3.6f, 6, atlas::Trim());
    }
    for (int i = 0; i < 8; ++i) {
        const Vec3 d = baker::Normalized({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
        Cone(mesh, d * 7.5f, d * 14.0f, 2.2f, 5, atlas::Trim());
    }
    // The lenses, on the twelve directions between neighbouring axis spikes.
    mesh.BeginGroup("lenses");
    for (Vec3 d : hullkit::EdgeDirections()) mesh.AddEllipsoid(d * 8.4f, {3.1f, 3.1f, 3.1f}, 6, 4, atlas::Glow());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(35.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Mine) {
    const Mesh mesh = BuildMine();
    baker::ModelBuilder model(mesh);
    const int lit = model.AddFrame("lenses_out");
    const int dark =
        model.AddFrame("lenses_in", {{"lenses", baker::Transform::Scaling({0, 0, 0}, {0.7f, 0.7f, 0.7f})}});
    // Out 0.3 s, sink in 0.08 s, dark 0.3 s, swell out 0.08 s.
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (auto [frame, seconds] : {std::pair{lit, 0.3f}, {lit, 0.08f}, {dark, 0.3f}, {dark, 0.08f}})
        idle.keyframes.push_back({static_cast<std::uint16_t>(frame), seconds});
    const int dead = model.AddCollapsedFrame("dead", {0, 0, 0}, 0.05f);
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    // Each time the lenses come out: a red flare on every lens and a faint red halo round the ball.
    auto flare = [&](Vec3 at, float size, float alpha) {
        baker::EmitterData& e = model.AddEmitter("blink_flare");
        e.windowStart = 0.01f;
        e.windowEnd = 0.3f;
        e.burst = 1;
        e.rate = 0;
        e.lifeBase = 0.3f;
        e.lifeRange = 0.03f;
        e.positionOffset = at;
        e.colour0Base = {1.0f, 0.16f, 0.08f, alpha};
        e.colour0Range = {0.0f, 0.04f, 0.04f, 0.05f};
        e.colour1Base = {0.7f, 0.02f, 0.02f, 0.0f};
        e.size0Base = size;
        e.size1Base = size * 0.6f;
        e.textureRow = 1;
        e.textureColumn = 1;
    };
    for (Vec3 d : hullkit::EdgeDirections()) flare(d * 11.0f, 9, 0.85f);
    flare({0, 0, 0}, 24, 0.45f);

    AddExplosion(model, 0, 4, 1.0f);
    bake.WriteModel("mine.avr2", model.Build());
}
