// "lev3_core.avr2": the third boss's iris sphere, radius 42 (its hit circle has radius 40). A flattened chrome
// sphere whose top is one great iris round a white-hot pupil, its shell banded in latitudes with a violet
// inlaid rim, six crystal studs round the shell, and a swirl of plasma turning over the iris. The four
// claws reach out from under it. Its rings of shots leave from the origin (tag frame 0); nothing rises
// above y 10, so they stay in front of it.
//
// No tags. Emitters: the plasma swirl (six streams circling the iris) and the pupil's glow (continuous,
// windows -1 to 50), then the boss-sized explosion bursts of DEATH. IDLE: the iris widens and narrows.
// Drawn with the boss texture: panel 4-0 (iris), 4-1 (shell), 4-3 (rim), 6-2 (crystal studs).
#include "data/enemies/EnemyAtlas.h"
#include "data/stage1/HardwareKit.h"
#include "data/stage3/WarpKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace hardware;
namespace atlas = enemy_atlas;
constexpr int kStuds = 6, kSwirls = 6;

Mesh BuildCore() {
    Mesh mesh;
    // The shell from the iris's edge down round the equator to the belly.
    Revolve(mesh, 0, 0, {{27, 7.2f}, {33, 6.6f}, {38, 4.6f}, {40.5f, 0}, {38, -9}, {29, -17}, {0, -19}}, 48,
            Polar(atlas::BossPanel4(1), 27, 41, 6));
    // The rim: a violet-inlaid chrome band round the equator.
    Revolve(mesh, 0, 0, {{37.5f, 4.2f}, {40, 4.6f}, {42, 1.5f}, {42, -2.5f}, {39.5f, -4}}, 48,
            Banded(atlas::BossPanel4(3), -4, 4.6f, 6), 0, 2 * kPi, true);
    for (int i = 0; i < kStuds; ++i)
        warpkit::AddBipyramid(mesh, AtAngle(0, 0, 33.5f, 6.2f, (i + 0.5f) * 2 * kPi / kStuds), 4, 3.2f, 3.0f, 1.5f,
                              1.0f, 0, atlas::BossPanel6(2));
    // The iris, one picture over the whole dome.
    mesh.BeginGroup("iris");
    Revolve(mesh, 0, 0, {{0, 9.5f}, {9, 9.3f}, {17, 8.7f}, {23, 7.9f}, {27.5f, 7.0f}}, 40,
            Planar(atlas::BossPanel4(0), 27.5f));
    mesh.BeginGroup("body");
    mesh.SmoothNormals(24.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Lev3BossCore) {
    const Mesh mesh = BuildCore();
    baker::ModelBuilder model(mesh);
    using baker::Transform;
    const int rest = model.AddFrame("rest");
    const int wide = model.AddFrame("iris_wide", {{"iris", Transform::Scaling({0, 7, 0}, {1.05f, 1.12f, 1.05f})}});
    const int narrow = model.AddFrame("iris_narrow", {{"iris", Transform::Scaling({0, 7, 0}, {0.93f, 0.8f, 0.93f})}});
    AddIdleAndDeath(model, {rest, wide, rest, narrow}, 0.4f);

    // The plasma swirl: streams leaving six points round the iris along the turn, alternately magenta and
    // cyan, so the ring of them reads as a whirl turning with the core.
    for (int i = 0; i < kSwirls; ++i) {
        const float a = i * 2 * kPi / kSwirls;
        baker::EmitterData& e = model.AddEmitter("plasma_swirl");
        e.windowStart = -1;
        e.windowEnd = 50;
        e.rate = 9;
        e.lifeBase = 0.7f;
        e.lifeRange = 0.15f;
        e.positionOffset = {20 * std::sin(a), 11.5f, 20 * std::cos(a)};
        e.positionRange = {1.5f, 0.3f, 1.5f};
        e.velocityBase = {32 * std::cos(a), 0, -32 * std::sin(a)};  // along the turn
        e.velocityRange = {4, 0.5f, 4};
        e.colour0Base = i % 2 ? baker::Colour4{0.35f, 0.85f, 1.0f, 0.7f} : baker::Colour4{0.95f, 0.35f, 0.85f, 0.7f};
        e.colour0Range = {0.05f, 0.1f, 0.0f, 0.1f};
        e.colour1Base = {0.4f, 0.15f, 0.8f, 0.0f};
        e.size0Base = 9;
        e.size0Range = 2;
        e.size1Base = 4;
        e.textureRow = 2;
        e.textureColumn = 2;
    }
    baker::EmitterData& pupil = model.AddEmitter("pupil_glow");
    pupil.windowStart = -1;
    pupil.windowEnd = 50;
    pupil.rate = 8;
    pupil.lifeBase = 0.6f;
    pupil.lifeRange = 0.1f;
    pupil.positionOffset = {0, 11.5f, 0};
    pupil.positionRange = {2, 0.3f, 2};
    pupil.colour0Base = {0.9f, 0.95f, 1.0f, 0.5f};
    pupil.colour1Base = {0.5f, 0.3f, 1.0f, 0.0f};
    pupil.size0Base = 14;
    pupil.size1Base = 22;
    pupil.textureRow = 1;
    pupil.textureColumn = 1;

    AddExplosion(model, 0, 32, 3.0f);
    bake.WriteModel("lev3_core.avr2", model.Build());
}
