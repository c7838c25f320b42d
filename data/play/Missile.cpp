// "missile.avr2": the player's homing rocket, the same rocket as in the pods, seen in flight. +Z forward;
// the heading controller rolls it about Z, so it is round in section with a cross of four fins whose turning
// shows the roll. 25 units long from the red-and-white nose to the scorched nozzle.
//
// Tag frame 1 is the nozzle. Emitters: a hot flame and a grey smoke trail from the nozzle (windows -1 to 50,
// closed long before DEATH), and the explosion bursts that open with DEATH (clock 100): sparks, fire blobs
// and a glow. DEATH holds a collapsed frame; the visual is removed once the explosion has died out.
#include <vector>

#include "data/play/ModelParts.h"
#include "data/player/PlayerAtlas.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Vec3;
namespace atlas = player_atlas;

// A thin fin in the plane x = 0: outline points (y, z), `halfThickness` to either side.
void AddVerticalFin(baker::Mesh& mesh, const std::vector<Point2>& outline, float halfThickness,
                    const baker::UvRect& uv) {
    Point2 c{};
    for (auto p : outline) {
        c.x += p.x / outline.size();
        c.y += p.y / outline.size();
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const Vec3 a{-halfThickness, p.x, p.y}, b{-halfThickness, q.x, q.y}, d{halfThickness, p.x, p.y},
            e{halfThickness, q.x, q.y};
        mesh.AddQuad(a, b, e, d, {0, (p.x + q.x) * 0.5f - c.x, (p.y + q.y) * 0.5f - c.y}, uv);
        mesh.AddTriangle({-halfThickness, c.x, c.y}, a, b, {-1, 0, 0}, uv);
        mesh.AddTriangle({halfThickness, c.x, c.y}, d, e, {1, 0, 0}, uv);
    }
}

baker::Mesh BuildMissile() {
    baker::Mesh mesh;
    mesh.AddLathe({0, 0, 0}, {{13.0f, 0.0f}, {11.0f, 1.0f}, {8.5f, 1.9f}, {6.5f, 2.2f}, {6.5f, 0.0f}}, 10, 1.0f,
                  atlas::RocketStripe());
    mesh.AddLathe({0, 0, 0}, {{6.5f, 0.0f}, {6.5f, 2.2f}, {-8.0f, 2.2f}, {-9.5f, 1.8f}, {-9.5f, 0.0f}}, 10, 1.0f,
                  atlas::RocketBody());
    mesh.AddLathe({0, 0, 0}, {{-9.5f, 0.0f}, {-9.5f, 1.8f}, {-12.0f, 1.4f}, {-12.0f, 0.0f}}, 8, 1.0f,
                  atlas::Scorched());
    // A brass guidance band behind the nose.
    mesh.AddLathe({0, 0, 0}, {{6.0f, 0.0f}, {6.0f, 2.35f}, {4.5f, 2.35f}, {4.5f, 0.0f}}, 10, 1.0f, atlas::Brass());
    // Four tail fins in a cross, and four small canards behind the nose.
    const std::vector<Point2> tailRight = {{1.5f, -4.0f}, {5.6f, -9.0f}, {5.6f, -11.0f}, {1.5f, -10.0f}};
    std::vector<Point2> tailLeft, canardRight = {{1.8f, 3.5f}, {3.4f, 1.6f}, {3.4f, 0.6f}, {1.8f, 0.6f}}, canardLeft;
    for (auto p : tailRight) tailLeft.push_back({-p.x, p.y});
    for (auto p : canardRight) canardLeft.push_back({-p.x, p.y});
    mesh.AddExtrusion(tailRight, -0.25f, 0.25f, atlas::RocketStripe());
    mesh.AddExtrusion(tailLeft, -0.25f, 0.25f, atlas::RocketStripe());
    AddVerticalFin(mesh, tailRight, 0.25f, atlas::RocketStripe());
    AddVerticalFin(mesh, tailLeft, 0.25f, atlas::RocketStripe());
    mesh.AddExtrusion(canardRight, -0.2f, 0.2f, atlas::Metal());
    mesh.AddExtrusion(canardLeft, -0.2f, 0.2f, atlas::Metal());
    AddVerticalFin(mesh, canardRight, 0.2f, atlas::Metal());
    AddVerticalFin(mesh, canardLeft, 0.2f, atlas::Metal());
    mesh.SmoothNormals(40.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Missile) {
    const baker::Mesh mesh = BuildMissile();
    baker::ModelBuilder model(mesh);
    model.AddTag("nozzle", {0, 0, -12.5f});
    const auto nozzle = static_cast<std::uint8_t>(model.TagFrameIndex("nozzle"));

    const int rest = model.AddFrame("rest");
    const int dead = model.AddCollapsedFrame("dead", {0, 0, 0}, 0.05f);
    model.AddAnimation("IDLE", 0, 0).keyframes.push_back({static_cast<std::uint16_t>(rest), -1.0f});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    baker::EmitterData& flame = model.AddEmitter("flame");
    flame.originTag = nozzle;
    flame.windowStart = -1;
    flame.windowEnd = 50;
    flame.rate = 70;
    flame.lifeBase = 0.16f;
    flame.lifeRange = 0.05f;
    flame.velocityBase = {0, 0, -140};
    flame.velocityRange = {12, 12, 30};
    flame.positionRange = {0.5f, 0.5f, 0.5f};
    flame.colour0Base = {1.0f, 0.85f, 0.55f, 1.0f};
    flame.colour0Range = {0.0f, 0.1f, 0.1f, 0.0f};
    flame.colour1Base = {0.9f, 0.3f, 0.05f, 0.0f};
    flame.size0Base = 6;
    flame.size0Range = 1;
    flame.size1Base = 2;
    flame.textureRow = 0;
    flame.textureColumn = 1;
    flame.blendMode = 1;

    baker::EmitterData& smoke = model.AddEmitter("smoke");
    smoke.originTag = nozzle;
    smoke.windowStart = -1;
    smoke.windowEnd = 50;
    smoke.rate = 35;
    smoke.lifeBase = 0.6f;
    smoke.lifeRange = 0.15f;
    smoke.positionOffset = {0, 0, -3};
    smoke.velocityBase = {0, 0, -40};
    smoke.velocityRange = {10, 10, 10};
    smoke.colour0Base = {0.55f, 0.5f, 0.48f, 0.35f};
    smoke.colour0Range = {0.05f, 0.05f, 0.05f, 0.1f};
    smoke.colour1Base = {0.25f, 0.24f, 0.24f, 0.0f};
    smoke.size0Base = 3;
    smoke.size1Base = 9;
    smoke.size1Range = 2;
    smoke.textureRow = 1;
    smoke.textureColumn = 0;
    smoke.blendMode = 1;

    baker::EmitterData& sparks = model_parts::AddDeathBurst(model, "explosion_sparks", 22, 1, 3);
    sparks.velocityRange = {160, 60, 160};
    sparks.lifeBase = 0.5f;
    sparks.lifeRange = 0.15f;
    sparks.colour0Base = {1.0f, 0.9f, 0.6f, 1.0f};
    sparks.colour1Base = {1.0f, 0.35f, 0.05f, 0.0f};
    sparks.size0Base = 4;
    sparks.size0Range = 1;
    sparks.size1Base = 1;

    baker::EmitterData& fire = model_parts::AddDeathBurst(model, "explosion_fire", 7, 2, 0);
    fire.velocityRange = {45, 20, 45};
    fire.positionRange = {3, 1, 3};
    fire.lifeBase = 0.6f;
    fire.lifeRange = 0.15f;
    fire.colour0Base = {1.0f, 0.7f, 0.3f, 1.0f};
    fire.colour0Range = {0.0f, 0.1f, 0.1f, 0.0f};
    fire.colour1Base = {0.5f, 0.1f, 0.02f, 0.0f};
    fire.size0Base = 9;
    fire.size0Range = 2;
    fire.size1Base = 16;
    fire.size1Range = 3;

    baker::EmitterData& glow = model_parts::AddDeathBurst(model, "explosion_glow", 2, 1, 1);
    glow.lifeBase = 0.4f;
    glow.lifeRange = 0.05f;
    glow.colour0Base = {1.0f, 0.85f, 0.6f, 0.9f};
    glow.colour1Base = {1.0f, 0.4f, 0.1f, 0.0f};
    glow.size0Base = 16;
    glow.size1Base = 30;

    bake.WriteModel("missile.avr2", model.Build());
}
