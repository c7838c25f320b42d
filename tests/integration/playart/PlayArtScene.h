// Draws the shared play assets the way a stage draws them, from the game's camera, for the play-art checks:
// the player assembled from its four models, homing rockets, every bullet kind, every pickup kind and a
// flash. Each Draw call makes one frame (begin, clear, draw, end) that the caller then reads back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Model;
class ModelInstance;
struct TextureResource;

namespace playart {

// One model with its own instance, from the model cache.
struct LoadedModel {
    Model* model = nullptr;
    std::unique_ptr<ModelInstance> instance;
    bool Load(const char* name);
    void Release();
    // Starts an animation by name; false when the model has none of that name.
    bool Start(const char* animation);
};

class PlayArtScene {
public:
    PlayArtScene();
    ~PlayArtScene();
    bool Loaded() const;
    std::string Missing() const;

    // Frame 1, play size: the player, two rockets in flight, the bullet kinds in a row, the pickups in a row
    // and a flash, over the dark space of the first stage.
    void DrawPlaySheet(float time);
    // Frame 2, enlarged: rider, gun, pod and rocket, each drawn at `scale`, without particles.
    void DrawCloseUps(float scale);
    // The screen position of a point of the play plane (y = height).
    void ToScreen(float x, float y, float z, float* sx, float* sy) const;

    // Where DrawCloseUps puts each model (play-plane x, z).
    static constexpr float kCloseUpZ = 0.0f;
    static constexpr float kRiderX = -300.0f, kGunX = -100.0f, kPodX = 100.0f, kMissileX = 300.0f;
    // Where DrawPlaySheet puts things (play-plane positions).
    static constexpr float kPlayerX = -250.0f, kPlayerZ = -220.0f;
    static constexpr float kBulletZ = 120.0f, kPickupZ = 300.0f;
    static float BulletX(int index) { return -380.0f + 40.0f * index; }
    static float PickupX(int kind) { return -360.0f + 60.0f * kind; }

    LoadedModel creature, rider, gun, pod, missile, missileDying;

private:
    void SetUpFrame(std::uint32_t clear);
    void DrawPlayer(float x, float z, float aim);
    void DrawBullets();
    void DrawPickups(float phase);
    void DrawFlash(float x, float z, float t);
    TextureResource* skin = nullptr;
    TextureResource* shots = nullptr;
    TextureResource* gui = nullptr;
    TextureResource* shock = nullptr;
};

}  // namespace playart
