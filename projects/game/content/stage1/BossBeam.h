// The deadly beam that the stage-1 boss strings between two neighbouring gonds. The boss wave
// places it every frame: its ends A and B sit on the two gonds and its hit area is the triangle
// that they form with the spine's centre C. A player bullet that flies into the triangle is
// absorbed, a homing rocket explodes in it, and a player inside it loses any shield and takes
// damage every frame. The beam itself cannot be damaged, locked or scored.
#pragma once

#include <cstdint>
#include <memory>

#include "projects/game/objects/GameObject.h"
#include "projects/game/objects/Polygon.h"

struct TextureResource;

class BossBeam : public GameObject {
public:
    // Half-widths of the red glow and of the golden core around the line from A to B.
    static constexpr float GlowHalfWidth = 10.0f;
    static constexpr float CoreHalfWidth = 2.5f;
    static constexpr float ScrollPerSecond = 4.0f;

    TextureResource* texture = nullptr;  // "beam.jpg", one texture-cache reference; null when missing
    float pointA[2] = {0.0f, 600.0f};    // (x, z) of the first end
    float pointB[2] = {0.0f, 600.0f};    // (x, z) of the second end
    float pointC[2] = {0.0f, 600.0f};    // (x, z) of the third corner of the hit triangle
    float scroll = 0.0f;
    std::unique_ptr<Polygon> shape;  // the closed triangle A, B, C, A

    // No owner; an off-field placeholder triangle until the wave places the beam.
    BossBeam();
    ~BossBeam() override;

    // Puts the ends at a and b and the hit triangle's third corner at c.
    void Place(float ax, float az, float bx, float bz, float cx, float cz);

    // Scrolls the texture; a beam never removes itself.
    bool Update(double dt, const InputState* input) override;
    // The four strips of glow and core through the shared dynamic buffer, with their render states.
    bool Draw() override;
    std::uint8_t GetGroup() override;
    // False without another object (a pure query, such as the cursor's target lock) or outside the
    // triangle. Inside: a player bullet is absorbed with the enemy-hit sound, a homing rocket
    // explodes with a flash; anything else just hits.
    bool TestPoint(float x, float z, std::int32_t flag, GameObject* other) override;
    // True when the shape meets the triangle; the player then loses its shield and is damaged.
    bool TestPolygon(Polygon* shape, GameObject* other) override;
    // Damage does nothing. A position query gets the middle of A and B at height 0 (the beam's
    // plane): the stage's mass damage reads every enemy's position. Always 0.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};
