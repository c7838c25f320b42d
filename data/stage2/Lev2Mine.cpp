// "lev2_mine.avr2": the spore puffball, radius 16. A lumpy pale ball studded with fourteen soft nubs (on the
// three axes and the eight diagonals, so it reads the same however it tumbles) and twelve glowing red-pink
// pores between them. IDLE pulses it: the ball swells and the pores open, then it sinks back; red spores
// drift off it all the while.
//
// No tags. Emitters: the spores (window -1 to 50), then the explosion bursts of DEATH.
#include <cmath>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/enemies/HullKit.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
namespace atlas = enemy_atlas;

Mesh BuildMesh() {
    Mesh mesh;
    mesh.BeginGroup("puff");
    AddBlob(mesh, {0, 0, 0}, {10.5f, 10.5f, 10.5f}, 14, 10, atlas::Skin(),
            [](Vec3 d) { return 1.0f + 0.06f * std::sin(5 * d.x + 1) * std::sin(4 * d.y + 2) * std::sin(6 * d.z); });
    std::vector<Vec3> nubs = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 8; ++i)
        nubs.push_back(baker::Normalized({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f}));
    for (std::size_t i = 0; i < nubs.size(); ++i) {
        const Vec3 d = nubs[i];
        const float reach = i < 6 ? 14.8f : 13.2f;
        AddTube(mesh, {{d * 8.5f, 3.6f}, {d * 11.5f, 2.6f}, {d * (reach - 1.2f), 1.6f}, {d * reach, 0.0f}}, 6, 1.0f,
                atlas::Skin());
    }
    mesh.BeginGroup("pores");
    for (Vec3 d : hullkit::EdgeDirections()) AddBlob(mesh, d * 9.6f, {2.6f, 2.6f, 2.6f}, 6, 4, atlas::Glow());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(60.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Lev2Mine) {
    const Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest", {{"pores", Transform::Scaling({0, 0, 0}, {0.92f, 0.92f, 0.92f})}});
    const int swollen = model.AddFrame("swollen", {{"puff", Transform::Scaling({0, 0, 0}, {1.07f, 1.07f, 1.07f})},
                                                   {"pores", Transform::Scaling({0, 0, 0}, {1.1f, 1.1f, 1.1f})}});
    AddIdleAndDeath(model, {rest, swollen}, 0.45f, 14, 0);

    baker::EmitterData& spores = model.AddEmitter("spores");
    spores.windowStart = -1;
    spores.windowEnd = 50;  // closed long before DEATH starts at 100
    spores.rate = 7;
    spores.lifeBase = 1.3f;
    spores.lifeRange = 0.4f;
    spores.positionRange = {16, 16, 16};  // most of the box lies outside the ball
    spores.velocityRange = {18, 6, 18};
    spores.colour0Base = {1.0f, 0.3f, 0.35f, 0.75f};  // red: the mine is danger
    spores.colour0Range = {0.0f, 0.1f, 0.1f, 0.15f};
    spores.colour1Base = {0.6f, 0.1f, 0.2f, 0.0f};
    spores.size0Base = 3.5f;
    spores.size0Range = 0.8f;
    spores.size1Base = 1.5f;
    spores.textureRow = 1;
    spores.textureColumn = 1;
    spores.blendMode = 1;
    bake.WriteModel("lev2_mine.avr2", model.Build());
}
