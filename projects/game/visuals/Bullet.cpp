#include "projects/game/visuals/Bullet.h"

#include "engine/base/FastMath.h"
#include "engine/model/ParticleSystem.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/stage/Stage.h"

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

bool Bullet::Draw() { return true; }

std::uint8_t Bullet::GetGroup() { return ObjectGroup::Shot; }

std::int32_t Bullet::GetListIndex() { return kind < 10 ? ObjectList::PlayerShots : ObjectList::EnemyShots; }

bool Bullet::TestPolygon(Polygon* shape, GameObject* other) {
    if (!shape || !shape->ContainsPoint(x, z)) return false;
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
