// The snake, drawn at scale 2, its pieces about 30 units apart in play: "snake_head.avr2" 12 x 18,
// "snake_mid_1.avr2" .. "snake_mid_3.avr2" 10 x 14 each, "snake_tail.avr2" 8 x 18, all facing +Z. Bile-green
// scaled backs over pale ribbed bellies; each piece fires from its origin, so at twice the size every top
// stays below y 5.
//
// Head tags, round the jaws in order (f1-f4): f1 the snout, f2 the left jaw hinge, f3 the nape, f4 the right
// jaw hinge; IDLE flicks the forked tongue. The middles differ on the back: a row of bony plates (1), a pair
// of side spines over violet gill frills (2), a glowing pustule (3); IDLE squeezes them as if the body pushed
// through. Tail tags in order: f1 the front, f2 the left side, f3 the stinger, f4 the right side; IDLE swings
// the stinger. Every piece: DEATH (collapsed hold at 100) opens its explosion.
#include <cmath>
#include <string>
#include <vector>

#include "data/enemies/EnemyAtlas.h"
#include "data/stage2/BioKit.h"
#include "tools/baker/Recipe.h"

namespace {
using namespace biokit;
namespace atlas = enemy_atlas;

// The scaled back: decal 0 of the atlas.
baker::UvRect Scales() { return atlas::Decal(0); }

// A body piece: a scaled back over a flatter belly, `halfWidth` across and from z0 to z1.
void AddSegment(Mesh& mesh, float halfWidth, float z0, float z1, float top) {
    const float cz = (z0 + z1) * 0.5f, halfLength = (z1 - z0) * 0.5f;
    AddBlob(mesh, {0, 0, cz}, {halfWidth, top, halfLength}, 14, 8, Scales(),
            [](Vec3 d) { return 1.0f - 0.45f * std::max(0.0f, -d.y); });
    AddBlob(mesh, {0, -0.4f, cz}, {halfWidth * 0.82f, top * 0.45f, halfLength * 0.9f}, 12, 4, atlas::Belly());
}

// A middle piece: `variant` 1 to 3 picks what grows on its back.
void BakeMiddle(baker::Bakery& bake, int variant) {
    Mesh mesh;
    mesh.BeginGroup("segment");
    AddSegment(mesh, 5, -7, 7, 3.4f);
    if (variant == 1)
        for (float z : {-4.0f, 0.0f, 4.0f}) AddBlob(mesh, {0, 2.9f, z}, {1.5f, 1.2f, 1.6f}, 6, 4, atlas::Trim());
    if (variant == 2)
        for (float side : {-1.0f, 1.0f}) {
            AddBlob(mesh, {side * 3.6f, 2.3f, -0.5f}, {1.1f, 0.6f, 4.2f}, 8, 4, atlas::Membrane());  // a gill frill
            AddTube(
                mesh,
                {{{side * 3.4f, 1.2f, 1}, 1.2f}, {{side * 4.2f, 1.4f, -1.5f}, 0.6f}, {{side * 4.4f, 1.5f, -3.5f}, 0}},
                5, 0.9f, atlas::Trim());
        }
    if (variant == 3) AddBlob(mesh, {0, 2.6f, 0}, {2.6f, 1.6f, 2.6f}, 8, 5, atlas::Glow());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(60.0f);

    baker::ModelBuilder model(mesh);
    if (variant == 3) model.AddTag("pustule", {0, 5, 0});  // f1: its glow
    const int rest = model.AddFrame("rest");
    const int squeezed =
        model.AddFrame("squeezed", {{"segment", Transform::Scaling({0, 0, 0}, {1.06f, 0.96f, 0.95f})}});
    AddIdleAndDeath(model, {rest, squeezed}, 0.3f, 7, 1);
    if (variant == 3) AddPinkGlow(model, "pustule_glow", "pustule", 5, 3);
    bake.WriteModel("snake_mid_" + std::to_string(variant) + ".avr2", model.Build());
}

}  // namespace

SKYVORN_RECIPE(SnakeHead) {
    Mesh mesh;
    // The wedge of the skull, a viper's: narrow at the snout, widest at the jaw hinges.
    AddTube(mesh,
            {{{0, 0.4f, 9.2f}, 0},
             {{0, 0.4f, 8.6f}, 2.2f},
             {{0, 0.5f, 6.5f}, 3.8f},
             {{0, 0.6f, 3}, 5.2f},
             {{0, 0.6f, -1}, 6.0f},
             {{0, 0.5f, -4.5f}, 5.2f},
             {{0, 0.4f, -7.5f}, 3.6f},
             {{0, 0.3f, -8.8f}, 0}},
            14, 0.55f, Scales(), 2);
    AddBlob(mesh, {0, -0.8f, 0}, {5, 1.4f, 7.5f}, 12, 4, atlas::Belly());
    for (float side : {-1.0f, 1.0f}) {
        AddBlob(mesh, {side * 3.0f, 2.8f, 3.2f}, {1.3f, 1.1f, 1.6f}, 8, 4, atlas::Eye());
        AddTube(mesh, {{{side * 1.6f, 3.3f, 6}, 0.9f}, {{side * 3.3f, 3.7f, 3.5f}, 0.8f}, {{side * 4.1f, 3.2f, 1}, 0}},
                5, 0.8f, atlas::Trim());
    }
    mesh.BeginGroup("tongue");
    for (float side : {-1.0f, 1.0f})
        AddTube(mesh, {{{0, 0.2f, 6.5f}, 0.5f}, {{0, 0.2f, 7.6f}, 0.4f}, {{side * 0.8f, 0.2f, 8.6f}, 0}}, 4, 0.7f,
                atlas::Accent());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(60.0f);

    baker::ModelBuilder model(mesh);
    model.AddTag("snout", {0, 1, 8});          // f1
    model.AddTag("left_jaw", {-5.2f, 1, -1});  // f2
    model.AddTag("nape", {0, 1, -8});          // f3
    model.AddTag("right_jaw", {5.2f, 1, -1});  // f4
    const int in = model.AddFrame("tongue_in");
    const int out = model.AddFrame("tongue_out", {{"tongue", Transform::Translation({0, 0, 1.2f})}});
    AddIdleAndDeath(model, {in, in, out, in}, 0.25f, 9, 1);
    bake.WriteModel("snake_head.avr2", model.Build());
}

SKYVORN_RECIPE(SnakeMiddles) {
    for (int variant = 1; variant <= 3; ++variant) BakeMiddle(bake, variant);
}

SKYVORN_RECIPE(SnakeTail) {
    Mesh mesh;
    AddSegment(mesh, 4, -5, 7, 3.0f);
    mesh.BeginGroup("tip");
    AddTube(mesh, {{{0, 0.3f, -3}, 2.6f}, {{0, 0.3f, -6}, 1.8f}, {{0, 0.3f, -8.5f}, 1.0f}, {{0, 0.3f, -11}, 0}}, 8,
            0.8f, Scales());
    AddTube(mesh, {{{0, 0.5f, -8}, 1.2f}, {{0, 0.6f, -9.8f}, 0.7f}, {{0, 0.6f, -11}, 0}}, 6, 1.0f, atlas::Trim());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(60.0f);

    baker::ModelBuilder model(mesh);
    model.AddTag("front", {0, 1, 6});         // f1
    model.AddTag("left_side", {-3, 1, 0});    // f2
    model.AddTag("stinger", {0, 0.5f, -10});  // f3
    model.AddTag("right_side", {3, 1, 0});    // f4
    model.AttachTag("stinger", "tip");
    std::vector<int> frames;
    for (float swing : {0.0f, 0.22f, 0.0f, -0.22f})
        frames.push_back(model.AddFrame("swing", {{"tip", Swing({0, 0, -3}, swing)}}));
    AddIdleAndDeath(model, frames, 0.22f, 8, 1);
    bake.WriteModel("snake_tail.avr2", model.Build());
}
