// "gun1.avr2": the rider's swivel gun, drawn at the muzzle point (10 above and 10 behind the seat) turned to
// the aim. It points along +Z from its origin: twin barrels ending at z 21 with brass muzzle rings (the
// muzzle flash comes out 20 units along +Z), a plated breech behind the origin with an ammunition drum on its
// right, and a post down to the creature's back. IDLE holds one pose: the gun does not move by itself.
#include "data/player/PlayerAtlas.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {
namespace atlas = player_atlas;

baker::Mesh BuildGun() {
    baker::Mesh mesh;
    // Post and swivel ring.
    mesh.AddBox({0, -6.5f, -0.5f}, {1.4f, 11.0f, 1.4f}, atlas::Dark());
    mesh.AddLathe({0, -1.6f, 0}, {{-2.2f, 0.0f}, {-2.2f, 2.0f}, {0.6f, 2.0f}, {0.6f, 0.0f}}, 8, 0.5f, atlas::Brass());
    // Breech housing, a rounded block from z -7 to 4.
    mesh.AddLathe({0, 0.2f, 0}, {{-7.5f, 0.0f}, {-7.0f, 1.9f}, {-5.0f, 2.7f}, {2.5f, 2.7f}, {4.0f, 1.8f}, {4.5f, 0.0f}},
                  8, 0.8f, atlas::GunPlate());
    // Twin barrels with cooling sleeves and muzzle rings.
    for (float side : {-1.0f, 1.0f}) {
        mesh.AddLathe({side * 0.95f, 0.2f, 0}, {{3.5f, 0.0f}, {3.5f, 0.75f}, {21.0f, 0.75f}, {21.0f, 0.0f}}, 6, 1.0f,
                      atlas::Metal());
        mesh.AddLathe({side * 0.95f, 0.2f, 0}, {{6.0f, 0.0f}, {6.0f, 1.05f}, {11.0f, 1.05f}, {11.0f, 0.0f}}, 6, 1.0f,
                      atlas::GunPlate());
        mesh.AddLathe({side * 0.95f, 0.2f, 0}, {{18.5f, 0.0f}, {18.5f, 1.1f}, {21.0f, 1.0f}, {21.0f, 0.0f}}, 6, 1.0f,
                      atlas::Brass());
    }
    // Ammunition drum on the right and a sight on top.
    mesh.AddEllipsoid({3.1f, 0.0f, -2.0f}, {1.3f, 2.0f, 2.4f}, 8, 5, atlas::Brass());
    mesh.AddBox({0, 2.7f, -1.0f}, {0.8f, 1.0f, 3.0f}, atlas::Dark());
    mesh.SmoothNormals(40.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(Gun) {
    const baker::Mesh mesh = BuildGun();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    model.AddAnimation("IDLE", 0, 0).keyframes.push_back({static_cast<std::uint16_t>(rest), -1.0f});
    bake.WriteModel("gun1.avr2", model.Build());
}
