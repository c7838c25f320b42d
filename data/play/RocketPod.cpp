// "rocket1.avr2": a rocket pod, drawn at each wing's pod tag while the player has rockets. The origin is the
// tag on the wing; the pod sits on a pylon above the membrane so that it shows from the camera: two rockets
// side by side with red-and-white noses, pointing along +Z. IDLE holds one pose. No emitters.
#include "data/player/PlayerAtlas.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {
namespace atlas = player_atlas;

baker::Mesh BuildPod() {
    baker::Mesh mesh;
    mesh.AddBox({0, 1.9f, 0.0f}, {2.6f, 1.4f, 9.0f}, atlas::Metal());
    for (float side : {-1.0f, 1.0f}) {
        const baker::Vec3 axis{side * 1.9f, 3.4f, 0};
        mesh.AddLathe(axis, {{-7.5f, 0.0f}, {-7.5f, 1.3f}, {5.0f, 1.5f}, {5.0f, 0.0f}}, 8, 1.0f, atlas::RocketBody());
        mesh.AddLathe(axis, {{5.0f, 0.0f}, {5.0f, 1.5f}, {7.0f, 1.2f}, {9.0f, 0.0f}}, 8, 1.0f, atlas::RocketStripe());
        mesh.AddLathe(axis, {{-8.6f, 0.0f}, {-8.6f, 1.0f}, {-7.5f, 1.3f}, {-7.5f, 0.0f}}, 6, 1.0f, atlas::Scorched());
        // Tail fins, flat to the sides.
        mesh.AddExtrusion({{side * 1.9f, -4.0f}, {side * 4.6f, -7.8f}, {side * 1.9f, -7.8f}}, 3.2f, 3.6f,
                          atlas::RocketStripe());
    }
    // A clamp band over both rockets.
    mesh.AddBox({0, 3.4f, -1.0f}, {7.4f, 3.4f, 1.6f}, atlas::Brass());
    mesh.SmoothNormals(40.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(RocketPod) {
    const baker::Mesh mesh = BuildPod();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    model.AddAnimation("IDLE", 0, 0).keyframes.push_back({static_cast<std::uint16_t>(rest), -1.0f});
    bake.WriteModel("rocket1.avr2", model.Build());
}
