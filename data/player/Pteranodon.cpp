// "pteranodon.avr2": the player's creature. Faces +Z, wings along X, back towards the camera (+Y).
//
// Tags (tag frame k = model tag k - 1; the game reads frames 1 to 15):
//   frame 3        rider seat and gun mount
//   frames 6, 14   rocket pods (left and right wing)
//   frames 4 5 6 7 1 8 9 10 11 12 2 13 14 15 (closed by 4): the hit outline, a simple polygon around the
//                  wings, tail and beak
// Animations: IDLE (slow flap), UP (fast flap), DOWN (glide hold), DEATH (collapsed hold, clock far above
// the others so every continuous emitter window has closed).
// Emitters: 0 and 1 wingtip trails (the game enables them only while climbing), 2 motes from the tail.
#include <cmath>

#include "data/play/ModelParts.h"
#include "data/player/PlayerAtlas.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = player_atlas;
constexpr float kDegrees = 3.14159265f / 180.0f;

baker::Mesh BuildMesh() {
    baker::Mesh mesh;
    // Body: a short, flattened lathe from the stubby tail to the neck.
    mesh.AddLathe({0, 2, 0}, {{-20, 0}, {-16, 2.0f}, {-9, 4.8f}, {0, 6.2f}, {8, 5.2f}, {13, 3.4f}, {18, 2.4f}}, 10,
                  0.75f, atlas::Hide());
    // Head with the long beak in front and the crest sweeping back over the neck.
    mesh.AddEllipsoid({0, 3.8f, 21}, {3.4f, 3.0f, 4.6f}, 8, 5, atlas::Hide());
    mesh.AddLathe({0, 3.4f, 0}, {{24, 2.3f}, {30, 1.5f}, {40, 0.0f}}, 6, 0.65f, atlas::Bone());
    mesh.AddExtrusion({{0, 23}, {1.6f, 19}, {0.6f, 8}, {-0.6f, 8}, {-1.6f, 19}}, 5.6f, 6.8f, atlas::Bone());
    mesh.AddEllipsoid({-2.9f, 4.9f, 22.6f}, {0.8f, 0.8f, 0.8f}, 5, 3, atlas::Dark());
    mesh.AddEllipsoid({2.9f, 4.9f, 22.6f}, {0.8f, 0.8f, 0.8f}, 5, 3, atlas::Dark());
    // Saddle on the back.
    mesh.AddBox({0, 7.6f, 3}, {6.5f, 1.4f, 8}, atlas::Saddle());
    // Legs trailing under the tail, with the feet spread.
    mesh.AddBox({-2.6f, 0.5f, -19}, {1.4f, 1.4f, 9}, atlas::Hide());
    mesh.AddBox({2.6f, 0.5f, -19}, {1.4f, 1.4f, 9}, atlas::Hide());
    mesh.AddTriangle({-2.6f, 0.5f, -23}, {-4.6f, 0.5f, -27}, {-1.2f, 0.5f, -27}, {0, 1, 0}, atlas::Dark());
    mesh.AddTriangle({2.6f, 0.5f, -23}, {4.6f, 0.5f, -27}, {1.2f, 0.5f, -27}, {0, 1, 0}, atlas::Dark());
    // Left wing: a thin membrane from the shoulder to the pointed tip, its trailing edge curving back to the
    // hip; the arm bone and the claw along the leading edge. The right wing is its mirror image.
    mesh.BeginGroup("wingR");  // declared first so that the mirrored copy of "wingL" finds it
    mesh.BeginGroup("wingL");
    const std::size_t wingStart = mesh.VertexCount();
    const std::vector<Point2> membrane = {{-4, 11},  {-16, 11.5f}, {-30, 9},   {-40, 3}, {-50, -7},
                                          {-38, -6}, {-26, -8},    {-14, -12}, {-4, -10}};
    mesh.AddExtrusion(membrane, 1.6f, 2.6f, atlas::Membrane());
    mesh.AddBox({-16, 3.0f, 10.6f}, {24, 1.4f, 1.6f}, atlas::Hide());
    mesh.AddLathe({-30, 3.0f, 9}, {{0, 0.8f}, {0.01f, 0.8f}}, 4, 1.0f, atlas::Hide());
    mesh.AddTriangle({-30, 3.4f, 9.5f}, {-32, 3.4f, 13}, {-29, 3.6f, 10.5f}, {0, 1, 0}, atlas::Dark());
    mesh.MirrorX(wingStart);
    mesh.BeginGroup("body");
    mesh.SmoothNormals(50.0f);
    return mesh;
}

Transform WingRoll(bool left, float degrees) {
    // Positive degrees raise the wing tip towards the camera.
    const float a = (left ? -degrees : degrees) * kDegrees;
    return Transform::RotationAbout({left ? -5.0f : 5.0f, 2.5f, 0}, {0, 0, 1}, a);
}

Transform WingSweep(bool left, float degrees) {
    const float a = (left ? degrees : -degrees) * kDegrees;
    return Transform::RotationAbout({left ? -5.0f : 5.0f, 2.5f, 2}, {0, 1, 0}, a);
}

Transform Combine(const Transform& first, const Transform& second) {
    Transform t;
    for (int i = 0; i < 3; ++i) t.row[i] = second.Direction(first.row[i]);
    t.translation = second.Point(first.translation);
    return t;
}

}  // namespace

SKYVORN_RECIPE(Pteranodon) {
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);

    // Model tags 0..14 are tag frames 1..15; the outline runs 4 5 6 7 1 8 9 10 11 12 2 13 14 15.
    const model_parts::TagSpec tags[] = {
        {"outline_left_trailing", {-26, 2, -8}, "wingL"},  // frame 1
        {"outline_right_tip", {50, 2, -7}, "wingR"},       // frame 2
        {"rider_seat", {0, 8.4f, 3}, nullptr},             // frame 3
        {"outline_left_shoulder", {-6, 3, 12}, nullptr},   // frame 4
        {"outline_left_front", {-18, 3, 11}, "wingL"},     // frame 5
        {"rocket_pod_left", {-26, 1, 5}, "wingL"},         // frame 6
        {"outline_left_tip", {-50, 2, -7}, "wingL"},       // frame 7
        {"outline_left_hip", {-6, 2, -12}, nullptr},       // frame 8
        {"outline_tail_left", {-4, 1, -27}, nullptr},      // frame 9
        {"outline_tail_right", {4, 1, -27}, nullptr},      // frame 10
        {"outline_right_hip", {6, 2, -12}, nullptr},       // frame 11
        {"outline_right_trailing", {26, 2, -8}, "wingR"},  // frame 12
        {"outline_right_front", {40, 2.5f, 3}, "wingR"},   // frame 13
        {"rocket_pod_right", {26, 1, 5}, "wingR"},         // frame 14
        {"outline_beak", {0, 3.4f, 40}, nullptr},          // frame 15
    };
    model_parts::AddTags(model, tags);

    const int rest = model.AddFrame("rest");
    const int up = model.AddFrame("wings_up", {{"wingL", WingRoll(true, 28)}, {"wingR", WingRoll(false, 28)}});
    const int down = model.AddFrame("wings_down", {{"wingL", WingRoll(true, -24)}, {"wingR", WingRoll(false, -24)}});
    const int glide = model.AddFrame("glide", {{"wingL", Combine(WingSweep(true, 18), WingRoll(true, -8))},
                                               {"wingR", Combine(WingSweep(false, 18), WingRoll(false, -8))}});
    const int dead = model.AddCollapsedFrame("dead", {0, 2, 0}, 0.05f);

    auto flap = [&](baker::AnimationData& a, float step) {
        for (int frame : {rest, up, rest, down}) a.keyframes.push_back({static_cast<std::uint16_t>(frame), step});
    };
    flap(model.AddAnimation("IDLE", 0, 0), 0.22f);
    flap(model.AddAnimation("UP", 0, 0), 0.11f);
    model.AddAnimation("DOWN", 0, 0).keyframes.push_back({static_cast<std::uint16_t>(glide), -1.0f});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});

    auto trail = [&](const char* name, const char* tip) {
        baker::EmitterData& e = model.AddEmitter(name);
        e.originTag = static_cast<std::uint8_t>(model.TagFrameIndex(tip));
        e.directionTag = 0;
        e.windowStart = -1;
        e.windowEnd = 50;  // the flight clocks stay near 0; DEATH starts at 100
        e.rate = 40;
        e.lifeBase = 0.45f;
        e.lifeRange = 0.1f;
        e.velocityBase = {0, 0, -60};
        e.velocityRange = {6, 2, 10};
        e.positionRange = {1.5f, 0.5f, 1.5f};
        e.colour0Base = {0.55f, 0.85f, 1.0f, 0.9f};
        e.colour0Range = {0.1f, 0.1f, 0.0f, 0.1f};
        e.colour1Base = {0.1f, 0.3f, 0.9f, 0.0f};
        e.size0Base = 5;
        e.size0Range = 1;
        e.size1Base = 1;
        e.textureRow = 1;
        e.textureColumn = 1;
        e.blendMode = 1;
    };
    trail("trail_left", "outline_left_tip");
    trail("trail_right", "outline_right_tip");

    baker::EmitterData& motes = model.AddEmitter("tail_motes");
    motes.originTag = static_cast<std::uint8_t>(model.TagFrameIndex("outline_tail_left"));
    motes.windowStart = -1;
    motes.windowEnd = 50;
    motes.rate = 14;
    motes.lifeBase = 0.7f;
    motes.lifeRange = 0.2f;
    motes.positionOffset = {3, 0, 0};
    motes.positionRange = {3, 1, 2};
    motes.velocityBase = {0, 4, -35};
    motes.velocityRange = {8, 3, 8};
    motes.colour0Base = {1.0f, 0.75f, 0.35f, 0.8f};
    motes.colour0Range = {0.0f, 0.15f, 0.1f, 0.2f};
    motes.colour1Base = {0.8f, 0.25f, 0.05f, 0.0f};
    motes.size0Base = 3.5f;
    motes.size0Range = 1;
    motes.size1Base = 0.5f;
    motes.textureRow = 0;
    motes.textureColumn = 1;
    motes.blendMode = 1;
    baker::AffectorData drag;
    drag.type = baker::AffectorType::Drag;
    drag.start = 0;
    drag.end = 10;
    drag.factor = -1.5f;  // negative: slows the motes down
    motes.affectors.push_back(drag);

    bake.WriteModel("pteranodon.avr2", model.Build());
}
