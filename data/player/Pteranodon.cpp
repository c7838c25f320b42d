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

#include "data/player/PlayerAtlas.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Point2;
using baker::Transform;
using baker::Vec3;
namespace atlas = player_atlas;
constexpr float kDegrees = 3.14159265f / 180.0f;

baker::Mesh BuildMesh()
{
    baker::Mesh mesh;
    // Body: a flattened lathe from tail to neck.
    mesh.AddLathe({0, 2, 0}, {{-30, 0}, {-24, 1.5f}, {-14, 4.5f}, {-2, 7.0f}, {8, 6.5f}, {14, 4.5f}, {19, 3.5f}}, 10, 0.75f,
                  atlas::Hide());
    // Head, beak and crest.
    mesh.AddEllipsoid({0, 4, 22}, {4.0f, 3.5f, 5.0f}, 8, 5, atlas::Hide());
    mesh.AddLathe({0, 3.5f, 0}, {{25, 2.6f}, {31, 1.6f}, {38, 0.0f}}, 6, 0.7f, atlas::Bone());
    mesh.AddTriangle({0, 6.5f, 20}, {-0.8f, 5, 25}, {0, 7.5f, 9}, {-1, 0.3f, 0}, atlas::Bone());
    mesh.AddTriangle({0, 6.5f, 20}, {0.8f, 5, 25}, {0, 7.5f, 9}, {1, 0.3f, 0}, atlas::Bone());
    mesh.AddTriangle({-0.8f, 5, 25}, {0.8f, 5, 25}, {0, 7.5f, 9}, {0, 1, 0.2f}, atlas::Bone());
    mesh.AddEllipsoid({-3.2f, 5.2f, 23.5f}, {0.9f, 0.9f, 0.9f}, 5, 3, atlas::Dark());
    mesh.AddEllipsoid({3.2f, 5.2f, 23.5f}, {0.9f, 0.9f, 0.9f}, 5, 3, atlas::Dark());
    // Saddle on the back.
    mesh.AddBox({0, 8.2f, 4}, {7, 1.6f, 9}, atlas::Saddle());
    // Legs folded under the tail.
    mesh.AddBox({-3, -1.5f, -16}, {1.6f, 1.6f, 8}, atlas::Hide());
    mesh.AddBox({3, -1.5f, -16}, {1.6f, 1.6f, 8}, atlas::Hide());
    // Left wing: membrane, an arm bone along the leading edge and a claw; mirrored for the right wing.
    mesh.BeginGroup("wingR");  // declared first so that the mirrored copy of "wingL" finds it
    mesh.BeginGroup("wingL");
    const std::size_t wingStart = mesh.VertexCount();
    mesh.AddWing({-5, 2.5f, 2}, {-46, 2.0f, -2}, 24, 7, 1.2f, atlas::Membrane());
    mesh.AddBox({-20, 3.2f, 9.5f}, {30, 1.8f, 2.2f}, atlas::Hide());
    mesh.AddTriangle({-36, 3, 8}, {-39, 3, 12}, {-37, 4.5f, 9}, {0, 1, 0.5f}, atlas::Dark());
    mesh.MirrorX(wingStart);
    mesh.BeginGroup("body");
    mesh.SmoothNormals(50.0f);
    return mesh;
}

Transform WingRoll(bool left, float degrees)
{
    // Positive degrees raise the wing tip towards the camera.
    const float a = (left ? -degrees : degrees) * kDegrees;
    return Transform::RotationAbout({left ? -5.0f : 5.0f, 2.5f, 0}, {0, 0, 1}, a);
}

Transform WingSweep(bool left, float degrees)
{
    const float a = (left ? degrees : -degrees) * kDegrees;
    return Transform::RotationAbout({left ? -5.0f : 5.0f, 2.5f, 2}, {0, 1, 0}, a);
}

Transform Combine(const Transform& first, const Transform& second)
{
    Transform t;
    for (int i = 0; i < 3; ++i) t.row[i] = second.Direction(first.row[i]);
    t.translation = second.Point(first.translation);
    return t;
}

}  // namespace

SKYVORN_RECIPE(Pteranodon)
{
    const baker::Mesh mesh = BuildMesh();
    baker::ModelBuilder model(mesh);

    // Model tags 0..14 are tag frames 1..15; the outline runs 4 5 6 7 1 8 9 10 11 12 2 13 14 15.
    struct TagSpec {
        const char* name;
        Vec3 position;
        const char* group;
    };
    const TagSpec tags[] = {
        {"outline_left_trailing", {-22, 2, -10}, "wingL"},  // frame 1
        {"outline_right_tip", {46, 2, -2}, "wingR"},        // frame 2
        {"rider_seat", {0, 9, 4}, nullptr},                 // frame 3
        {"outline_left_shoulder", {-8, 3, 12}, nullptr},    // frame 4
        {"outline_left_front", {-18, 3, 10}, "wingL"},      // frame 5
        {"rocket_pod_left", {-28, 1, 6}, "wingL"},          // frame 6
        {"outline_left_tip", {-46, 2, -2}, "wingL"},        // frame 7
        {"outline_left_hip", {-6, 2, -14}, nullptr},        // frame 8
        {"outline_tail_left", {-3, 2, -32}, nullptr},       // frame 9
        {"outline_tail_right", {3, 2, -32}, nullptr},       // frame 10
        {"outline_right_hip", {6, 2, -14}, nullptr},        // frame 11
        {"outline_right_trailing", {22, 2, -10}, "wingR"},  // frame 12
        {"outline_right_front", {38, 2.5f, 2}, "wingR"},    // frame 13
        {"rocket_pod_right", {28, 1, 6}, "wingR"},          // frame 14
        {"outline_beak", {0, 3.5f, 38}, nullptr},           // frame 15
    };
    for (const TagSpec& t : tags) {
        model.AddTag(t.name, t.position);
        if (t.group) model.AttachTag(t.name, t.group);
    }

    const int rest = model.AddFrame("rest");
    const int up = model.AddFrame("wings_up", {{"wingL", WingRoll(true, 28)}, {"wingR", WingRoll(false, 28)}});
    const int down = model.AddFrame("wings_down", {{"wingL", WingRoll(true, -24)}, {"wingR", WingRoll(false, -24)}});
    const int glide = model.AddFrame(
        "glide", {{"wingL", Combine(WingSweep(true, 18), WingRoll(true, -8))}, {"wingR", Combine(WingSweep(false, 18), WingRoll(false, -8))}});
    const int dead = model.AddCollapsedFrame("dead", {0, 2, 0}, 0.05f);

    auto flap = [&](baker::AnimationData& a, float step) {
        for (int frame : {rest, up, rest, down})
            a.keyframes.push_back({static_cast<std::uint16_t>(frame), step});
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
