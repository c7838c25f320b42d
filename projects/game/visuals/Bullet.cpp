#include "projects/game/visuals/Bullet.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/WorldQuad.h"

namespace {

// The spark burst of a hit, at a height drawn once.
void Burst(float x, float z, bool playerShot) {
    const float height = 3.0f + 5.0f * RandomSigned();
    ParticleSystem* particles = ParticleSystem::Instance();
    if (!particles) return;
    if (playerShot) {
        particles->Emit(x, height, z, 200.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.7f, 0.1f, 0.0f, 6.0f, 1.0f, 13, 0.6f);
    } else {
        particles->Emit(x, height, z, 150.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 8.0f, 2.0f, 23, 0.6f);
    }
}

enum class BulletShape : std::uint8_t { None, Streak, Square, Spark };

// The look of one kind: its shape with two sizes (streak: half-width w and length L; square:
// half-side h; spark: base half-extent and its random spread), its colour and the (u, v) of the
// corners A, B, C, D in the shot atlas.
struct BulletLook {
    BulletShape shape;
    float size1, size2;
    std::uint32_t colour;
    float uv[8];
};

constexpr BulletLook Streak(float w, float length, std::uint32_t rgb, float u0, float v0, float u1, float v1, float u2,
                            float v2, float u3, float v3) {
    return {BulletShape::Streak, w, length, 0xFF000000u | rgb, {u0, v0, u1, v1, u2, v2, u3, v3}};
}
constexpr BulletLook Square(float h, std::uint32_t rgb, float uLeft, float uRight) {
    return {BulletShape::Square, h, 0, 0xFF000000u | rgb, {uRight, 0.875f, uLeft, 0.875f, uRight, 1, uLeft, 1}};
}
constexpr BulletLook Spark(float base, float spread, std::uint32_t rgb, float vTop, float vBottom) {
    return {
        BulletShape::Spark, base, spread, 0xFF000000u | rgb, {0.5f, vBottom, 0.5f, vTop, 0.25f, vBottom, 0.25f, vTop}};
}
constexpr BulletLook PlayerStreak(float w, float length, std::uint32_t rgb) {
    return Streak(w, length, rgb, 0.25f, 0.5f, 0.25f, 0, 0, 0.5f, 0, 0);
}
constexpr BulletLook ShortStreak(std::uint32_t rgb) {
    return Streak(5, 40, rgb, 0.125f, 0.75f, 0.125f, 0.5f, 0, 0.75f, 0, 0.5f);
}
constexpr BulletLook LongStreak(std::uint32_t rgb) { return Streak(5, 60, rgb, 1, 0, 1, 1, 0.875f, 0, 0.875f, 1); }
constexpr BulletLook Drop(float w, float length) {
    return Streak(w, length, 0xFFFFFF, 0.5f, 0, 0.5f, 0.5f, 0.25f, 0, 0.25f, 0.5f);
}
constexpr BulletLook NoLook() { return {BulletShape::None, 0, 0, 0, {}}; }

constexpr int LastKind = 27;

// Kinds 1 to 3 (the player's gun) and 10 to 27 (enemy weapons); every other kind has no look.
constexpr BulletLook g_BulletLooks[LastKind + 1] = {
    NoLook(),
    PlayerStreak(5, 40, 0x96C8FA),
    PlayerStreak(5.5f, 42, 0xFAC896),
    PlayerStreak(6, 44, 0x96FAC8),
    NoLook(),
    NoLook(),
    NoLook(),
    NoLook(),
    NoLook(),
    NoLook(),
    Square(10, 0x32CD64, 0, 0.125f),
    Square(13, 0x0AFF14, 0, 0.125f),
    Square(10, 0xF5780A, 0, 0.125f),
    ShortStreak(0xFFB950),
    LongStreak(0x32FF96),
    LongStreak(0xFF7D19),
    ShortStreak(0xB469DC),
    Streak(7, 43, 0xFFFFFF, 0.25f, 0.5f, 0.25f, 0.75f, 0.125f, 0.5f, 0.125f, 0.75f),
    Drop(8, 20),
    Spark(15.5f, 4, 0x37FF7D, 0.5f, 0.75f),
    Spark(15.5f, 4, 0xFFAFAF, 0.5f, 0.75f),
    Spark(15.5f, 4, 0xFFAF14, 0.5f, 0.75f),
    Drop(4, 10),
    Square(9, 0xFFFFFF, 0.125f, 0.25f),
    Streak(8, 40, 0xFFFFFF, 0.75f, 0, 0.75f, 0.5f, 0.5f, 0, 0.5f, 0.5f),
    ShortStreak(0x377DFF),
    Streak(4, 45, 0xFFFFFF, 0.625f, 0.5f, 0.625f, 0.75f, 0.5f, 0.5f, 0.5f, 0.75f),
    Spark(13.5f, 3, 0xFFFFFF, 0.75f, 1),
};

// The four corners (x, z) of the kind's shape for a bullet at (x, z) flying along (dx, dz).
void ShapeCorners(const BulletLook& look, float x, float z, float dx, float dz, float (&corner)[4][2]) {
    switch (look.shape) {
    case BulletShape::Streak: {
        // p is d turned a quarter turn to its right on screen; the head edge passes through the
        // bullet and the band trails L behind it.
        const float w = look.size1, length = look.size2;
        const float px = dz, pz = -dx;
        corner[0][0] = x + w * px, corner[0][1] = z + w * pz;
        corner[1][0] = corner[0][0] - length * dx, corner[1][1] = corner[0][1] - length * dz;
        corner[2][0] = x - w * px, corner[2][1] = z - w * pz;
        corner[3][0] = corner[2][0] - length * dx, corner[3][1] = corner[2][1] - length * dz;
        break;
    }
    case BulletShape::Square: {
        const float h = look.size1;
        corner[0][0] = x + h, corner[0][1] = z - h;
        corner[1][0] = x - h, corner[1][1] = z - h;
        corner[2][0] = x + h, corner[2][1] = z + h;
        corner[3][0] = x - h, corner[3][1] = z + h;
        break;
    }
    case BulletShape::Spark: {
        // A rectangle turned and sized anew at every drawing, so sparks flicker.
        const float r1 = RandomSigned();
        const float r2 = RandomSigned();
        const float r3 = RandomSigned();
        const float angle = 5.0f * r1;
        const float h1 = look.size1 + look.size2 * r2;
        const float h2 = look.size1 + look.size2 * r3;
        const float mx = std::cos(angle), mz = -std::sin(angle);
        const float nx = std::sin(angle), nz = std::cos(angle);
        corner[0][0] = x + h2 * mx + h1 * nx, corner[0][1] = z + h2 * mz + h1 * nz;
        corner[1][0] = x + h2 * mx - h1 * nx, corner[1][1] = z + h2 * mz - h1 * nz;
        corner[2][0] = x - h2 * mx + h1 * nx, corner[2][1] = z - h2 * mz + h1 * nz;
        corner[3][0] = x - h2 * mx - h1 * nx, corner[3][1] = z - h2 * mz - h1 * nz;
        break;
    }
    case BulletShape::None:
        break;
    }
}

}  // namespace

bool Bullet::Update(double dt, const InputState*) {
    if (kind <= 3) {
        if (g_Stage && g_Stage->TestPointList(ObjectList::Enemies, x, z, 1, this)) {
            Burst(x, z, true);
            return false;
        }
    } else if (dead) {
        Burst(x, z, false);
        return false;
    }
    const float step = static_cast<float>(dt);
    x += speed * dirX * step;
    z += speed * dirZ * step;
    return !(x < -FieldEdge || x > FieldEdge || z < -FieldEdge || z > FieldEdge);
}

bool Bullet::Draw() {
    if (kind > LastKind) return true;
    const BulletLook& look = g_BulletLooks[kind];
    if (look.shape == BulletShape::None) return true;
    float corner[4][2];
    ShapeCorners(look, x, z, dirX, dirZ, corner);
    WorldVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = {corner[i][0], FlightHeight, corner[i][1], look.colour, look.uv[2 * i], look.uv[2 * i + 1]};
    }
    DynamicVertexBuffer::Instance()->Bind();
    DrawWorldStrip(vertices);
    return true;
}

std::uint8_t Bullet::GetGroup() { return ObjectGroup::Shot; }

std::int32_t Bullet::GetListIndex() { return kind < 10 ? ObjectList::PlayerShots : ObjectList::EnemyShots; }

bool Bullet::TestPolygon(Polygon* shape, GameObject* other) {
    if (!shape) return false;
    // The outline's own box check, made here first: most shots are far from the outline, and this
    // spares them the call (ContainsPoint repeats it, so the answer is the same).
    if (shape->count <= 0 || x < shape->minX || x > shape->maxX || z < shape->minZ || z > shape->maxZ) return false;
    if (!shape->ContainsPoint(x, z)) return false;
    if (g_Stage) g_Stage->OnCollision(other, this);
    dead = 1;
    return true;
}

std::int32_t Bullet::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (message == GameMessage::GetDamage) return damage;
    if (message == GameMessage::GetPosition3D && data) {
        float* out = static_cast<float*>(data);
        out[0] = x;
        out[1] = FlightHeight;
        out[2] = z;
    }
    return 0;
}
