// "lev2_para.avr2": the swamp's vapour while a boss is on the field, an effect of particles only. The
// background draws it before its opaque ground, so it has no triangles (a single vertex under the ground
// keeps the model well formed): amber steam rolling over the whole field and red spores drifting up through
// it. IDLE holds the one frame; DEATH, at clock 100, lies beyond both windows, so the vapour stops rising
// when the boss phase ends and the last of it thins away within three seconds.
#include <vector>

#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

SKYVORN_RECIPE(Lev2Para) {
    baker::Mesh mesh;
    mesh.AddTriangle({0, -20, 0}, {1, -20, 0}, {0, -20, 1}, {0, -1, 0}, {});
    baker::ModelBuilder model(mesh);
    const int frame = model.AddFrame("vapour");
    model.AddAnimation("IDLE", 0, 0).keyframes.push_back({static_cast<std::uint16_t>(frame), -1.0f});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(frame), -1.0f});

    baker::EmitterData& steam = model.AddEmitter("amber_steam");
    steam.windowStart = -1;
    steam.windowEnd = 50;
    steam.rate = 40;
    steam.lifeBase = 3.0f;
    steam.lifeRange = 0.0f;
    steam.positionRange = {420, 2, 400};
    steam.velocityRange = {12, 3, 12};
    steam.velocityBase = {0, 0, -15};  // the ground scrolls down the screen; the steam drifts with it
    steam.colour0Base = {1.0f, 0.72f, 0.32f, 0.12f};
    steam.colour0Range = {0.0f, 0.08f, 0.08f, 0.0f};
    steam.colour1Base = {0.85f, 0.5f, 0.2f, 0.0f};
    steam.size0Base = 25;
    steam.size0Range = 4;
    steam.size1Base = 60;
    steam.size1Range = 8;
    steam.textureRow = 1;
    steam.textureColumn = 0;
    steam.blendMode = 0;  // alpha blending: the steam veils, it does not light

    baker::EmitterData& spores = model.AddEmitter("red_spores");
    spores.windowStart = -1;
    spores.windowEnd = 50;
    spores.rate = 24;
    spores.lifeBase = 2.2f;
    spores.lifeRange = 0.5f;
    spores.positionRange = {400, 2, 380};
    spores.velocityBase = {0, 8, -20};
    spores.velocityRange = {10, 4, 10};
    spores.colour0Base = {1.0f, 0.28f, 0.22f, 0.6f};
    spores.colour0Range = {0.0f, 0.08f, 0.08f, 0.15f};
    spores.colour1Base = {0.6f, 0.08f, 0.06f, 0.0f};
    spores.size0Base = 4;
    spores.size0Range = 1;
    spores.size1Base = 2;
    spores.textureRow = 1;
    spores.textureColumn = 1;
    spores.blendMode = 1;

    baker::ModelData data = model.Build();
    // Only the vertex stays: the effect draws no triangles.
    data.indices.clear();
    data.texCoords.clear();
    for (baker::ModelFrameData& f : data.frames) f.vertices.resize(1);
    bake.WriteModel("lev2_para.avr2", data);
}
