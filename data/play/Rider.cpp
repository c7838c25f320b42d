// "stand1.avr2": the rider, drawn at the pteranodon's seat tag with the creature's bank. The origin is the
// seat; +Z forward, +Y up towards the camera. A crouched flyer in blue cloth with a bone helmet, goggles and
// an ochre scarf streaming back. The head stays below y 8.5 so that the gun, mounted 10 above and 10 behind
// the seat, swings over it. IDLE: a slow bob of the upper body with the scarf fluttering. No emitters.
#include "data/player/PlayerAtlas.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {
using baker::Transform;
using baker::Vec3;
namespace atlas = player_atlas;

baker::Mesh BuildRider() {
    baker::Mesh mesh;
    // Legs astride the saddle, boots tucked forward.
    for (float side : {-1.0f, 1.0f}) {
        mesh.AddBox({side * 3.4f, 0.4f, 1.5f}, {1.8f, 1.8f, 5.0f}, atlas::Cloth());
        mesh.AddBox({side * 3.6f, -0.6f, 4.4f}, {1.6f, 1.8f, 2.2f}, atlas::Saddle());
    }
    mesh.BeginGroup("upper");
    // Torso leaning forward: a flattened lathe from the hips to the shoulders.
    mesh.AddLathe({0, 3.0f, 0}, {{-3.0f, 0.0f}, {-2.6f, 2.4f}, {0.0f, 3.2f}, {2.0f, 3.0f}, {3.2f, 1.6f}, {3.6f, 0.0f}},
                  8, 0.85f, atlas::Cloth());
    // Arms reaching forward to the reins, gloved hands.
    for (float side : {-1.0f, 1.0f}) {
        mesh.AddBox({side * 3.1f, 3.6f, 2.6f}, {1.4f, 1.4f, 4.2f}, atlas::Cloth());
        mesh.AddBox({side * 2.3f, 3.0f, 5.2f}, {1.4f, 1.3f, 1.4f}, atlas::Saddle());
    }
    // Head: face under a bone helmet with a brass crest; goggles in front.
    mesh.AddEllipsoid({0, 5.7f, 2.6f}, {1.8f, 1.8f, 1.9f}, 8, 5, atlas::Skin());
    mesh.AddEllipsoid({0, 6.4f, 2.2f}, {2.3f, 2.0f, 2.6f}, 10, 6, atlas::Bone());
    mesh.AddExtrusion({{0, 4.6f}, {0.5f, 2.5f}, {0.4f, -0.6f}, {-0.4f, -0.6f}, {-0.5f, 2.5f}}, 7.6f, 8.4f,
                      atlas::Brass());
    for (float side : {-1.0f, 1.0f})
        mesh.AddEllipsoid({side * 0.95f, 6.1f, 4.4f}, {0.8f, 0.65f, 0.5f}, 6, 4, atlas::Glass());
    mesh.BeginGroup("scarf");
    // Two tails of the scarf streaming back from the neck: flat tapering ribbons.
    mesh.AddExtrusion({{-0.2f, 0.8f}, {-2.2f, 0.8f}, {-3.2f, -5.0f}, {-2.6f, -8.0f}, {-1.6f, -4.5f}}, 4.5f, 4.9f,
                      atlas::Scarf());
    mesh.AddExtrusion({{0.2f, 0.8f}, {2.0f, 0.8f}, {2.4f, -4.0f}, {1.6f, -6.5f}, {1.0f, -3.5f}}, 4.3f, 4.7f,
                      atlas::Scarf());
    mesh.AddBox({0, 4.9f, 0.9f}, {3.4f, 1.0f, 1.6f}, atlas::Scarf());
    mesh.BeginGroup("body");
    mesh.SmoothNormals(45.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Rider) {
    const baker::Mesh mesh = BuildRider();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int low = model.AddFrame("low", {{"upper", Transform::Translation({0, -0.35f, 0.15f})},
                                           {"scarf", Transform::RotationAbout({0, 4.8f, 0.6f}, {0, 1, 0}, 0.18f)}});
    const int sway = model.AddFrame("sway", {{"upper", Transform::RotationAbout({0, 0, 0}, {0, 0, 1}, 0.05f)},
                                             {"scarf", Transform::RotationAbout({0, 4.8f, 0.6f}, {0, 1, 0}, -0.16f)}});
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (int frame : {rest, low, rest, sway}) idle.keyframes.push_back({static_cast<std::uint16_t>(frame), 0.3f});
    bake.WriteModel("stand1.avr2", model.Build());
}
