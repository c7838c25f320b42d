#include "tests/support/game/ScriptedPilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/content/stage1/BossBeam.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/objects/HitGrid.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/Bullet.h"

namespace stagerunner {
namespace {

// The player's flight as its update runs it (units, seconds).
constexpr float Acceleration = 2000.0f;
constexpr float MaxSpeed = 500.0f;
constexpr float FieldHalfWidth = 350.0f;
constexpr float FieldHalfHeight = 360.0f;
// What the pilot looks at: the visible field, and how far ahead it plans.
constexpr float VisibleHalfWidth = 420.0f;
constexpr float VisibleHalfHeight = 420.0f;
constexpr float Horizon = 0.6f;
constexpr float PlanStep = 0.05f;
constexpr float BulletSpeed = 1000.0f;
constexpr float ShotRadius = 10.0f;
constexpr float Margin = 14.0f;        // kept between the outline and a threat
constexpr float HomeZ = -240.0f;       // where it waits when nothing threatens
constexpr float PickupReach = 450.0f;  // how far it goes for a pickup
constexpr float PickupFall = 50.0f;    // the speed pickups fall at

// Squared distance from the origin to the triangle p, q, r (0 inside it).
float TriangleDistance2(float px, float pz, float qx, float qz, float rx, float rz) {
    const float cross1 = px * qz - pz * qx, cross2 = qx * rz - qz * rx, cross3 = rx * pz - rz * px;
    if ((cross1 >= 0 && cross2 >= 0 && cross3 >= 0) || (cross1 <= 0 && cross2 <= 0 && cross3 <= 0)) return 0.0f;
    auto segment = [](float ax, float az, float bx, float bz) {
        const float dx = bx - ax, dz = bz - az, length2 = dx * dx + dz * dz;
        const float t = length2 > 0 ? std::clamp(-(ax * dx + az * dz) / length2, 0.0f, 1.0f) : 0.0f;
        const float x = ax + t * dx, z = az + t * dz;
        return x * x + z * z;
    };
    return std::min({segment(px, pz, qx, qz), segment(qx, qz, rx, rz), segment(rx, rz, px, pz)});
}

bool Visible(float x, float z) { return std::fabs(x) < VisibleHalfWidth && std::fabs(z) < VisibleHalfHeight; }

float Approach(float v, int direction, float dt) {
    if (direction > 0) return std::min(v + Acceleration * dt, MaxSpeed);
    if (direction < 0) return std::max(v - Acceleration * dt, -MaxSpeed);
    if (v > 0.0f) return std::max(v - Acceleration * dt, 0.0f);
    return std::min(v + Acceleration * dt, 0.0f);
}

// An enemy the gun can hurt: active, alive and with a hit shape that a point can meet.
bool Hittable(GameObject* object) {
    auto* enemy = dynamic_cast<Enemy*>(object);
    if (!enemy || !enemy->active || enemy->hp < 1) return false;
    HitBox box;
    return ObjectHitExtent(object, &box) != HitExtent::None;
}

bool Position(GameObject* object, float* x, float* z) {
    float p[2] = {0.0f, 0.0f};
    object->OnMessage(GameMessage::GetPosition2D, 0, p);
    *x = p[0], *z = p[1];
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

}  // namespace

void ScriptedPilot::Fly(Stage* stage, FrameInput& input) {
    auto* player = stage ? dynamic_cast<Player*>(stage->player) : nullptr;
    if (!player) {
        lastSeen.clear();
        return;
    }
    CollectThreats(stage);
    Aim(stage, player->x, player->z, input);
    Steer(stage, player->x, player->z, input);
    lastSeen.swap(seen);
}

// Enemy shots with their own velocities; enemies with the velocity of their last frame and the
// reach of their hit box.
void ScriptedPilot::CollectThreats(Stage* stage) {
    threats.clear();
    seen.clear();
    for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next) {
        auto* bullet = dynamic_cast<Bullet*>(o);
        if (!bullet || bullet->dead || !Visible(bullet->x, bullet->z)) continue;
        threats.push_back(
            {bullet->x, bullet->z, bullet->dirX * bullet->speed, bullet->dirZ * bullet->speed, ShotRadius});
    }
    pickups.clear();
    for (GameObject* o = stage->lists[ObjectList::Pickups]; o; o = o->next) {
        float x, z;
        if (Position(o, &x, &z) && Visible(x, z) && z > -FieldHalfHeight)
            pickups.push_back({x, z, 0.0f, -PickupFall, 0});
    }
    beams.clear();
    beamAngle.clear();
    for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) {
        auto* beam = dynamic_cast<BossBeam*>(o);
        if (!beam) continue;
        BeamThreat b{
            beam->pointA[0], beam->pointA[1], beam->pointB[0], beam->pointB[1], beam->pointC[0], beam->pointC[1], 0.0f};
        const float angle = std::atan2(b.az - b.cz, b.ax - b.cx);
        beamAngle[o] = angle;
        if (auto it = lastBeamAngle.find(o); it != lastBeamAngle.end()) {
            float turn = angle - it->second;
            if (turn > 3.14159265f) turn -= 6.2831853f;
            if (turn < -3.14159265f) turn += 6.2831853f;
            b.spin = turn / static_cast<float>(frameTime);
        }
        beams.push_back(b);
    }
    lastBeamAngle.swap(beamAngle);
    for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) {
        auto* enemy = dynamic_cast<Enemy*>(o);
        HitBox box;
        if (!enemy || !enemy->active || ObjectHitExtent(o, &box) != HitExtent::Box) continue;
        float x, z;
        if (!Position(o, &x, &z) || !Visible(x, z)) continue;
        seen[o] = {x, z};
        float vx = 0.0f, vz = 0.0f;
        if (auto it = lastSeen.find(o); it != lastSeen.end()) {
            vx = (x - it->second.first) / static_cast<float>(frameTime);
            vz = (z - it->second.second) / static_cast<float>(frameTime);
        }
        const float radius = 0.5f * std::max(box.maxX - box.minX, box.maxZ - box.minZ);
        threats.push_back({0.5f * (box.minX + box.maxX), 0.5f * (box.minZ + box.maxZ), vx, vz, radius});
    }
}

// The cursor onto the nearest hittable enemy, where it will be when a bullet gets there.
void ScriptedPilot::Aim(Stage* stage, float px, float pz, FrameInput& input) {
    GameObject* target = nullptr;
    float best = 1e30f, tx = 0.0f, tz = 0.0f;
    for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) {
        float x, z;
        if (!Hittable(o) || !Position(o, &x, &z) || !Visible(x, z)) continue;
        const float d = (x - px) * (x - px) + (z - pz) * (z - pz);
        if (d < best) best = d, target = o, tx = x, tz = z;
    }
    input.buttons[MouseLeft] = true;
    if (!target) {
        tx = px, tz = pz + 300.0f;  // straight ahead, where enemies come from
    } else {
        if (auto it = lastSeen.find(target); it != lastSeen.end()) {
            const float lead = std::sqrt(best) / BulletSpeed / static_cast<float>(frameTime);
            tx += (tx - it->second.first) * lead;
            tz += (tz - it->second.second) * lead;
        }
        ++framesAimed;
    }
    // The screen point of the aim plane's (tx, tz), and the mouse movement that puts the cursor there.
    D3DXVECTOR3 world(tx, Stage::AimPlaneHeight, tz), screen;
    D3DXMATRIX view;
    stage->camera.GetViewMatrix(&view);
    D3DXVec3Project(&screen, &world, &stage->viewport, &stage->projection, &view, nullptr);
    const float gain = 0.3f * static_cast<float>(std::clamp(stage->mouseSensitivity, 0, 10)) + 0.5f;
    input.mouseDX = static_cast<int>(std::lround((screen.x - stage->cursorX) / gain));
    input.mouseDY = static_cast<int>(std::lround((screen.y - stage->cursorY) / gain));

    // A rocket at a lock held over two frames; the button is let go in between so each press counts.
    const bool locked = stage->lockedTarget && stage->lockHoldTime > 0.0f;
    if (locked && !rightHeld) {
        input.buttons[MouseRight] = true;
        ++rocketsFired;
    }
    rightHeld = input.buttons[MouseRight];
}

// Tries the nine ways of holding the arrow keys for the planning horizon and keeps the cheapest:
// overlaps of the outline (grown by a margin) with a threat's predicted place, weighted towards
// the near future; the field's walls; and a pull back to the waiting place.
void ScriptedPilot::Steer(Stage* stage, float px, float pz, FrameInput& input) {
    auto* player = dynamic_cast<Player*>(stage->player);
    float hx = 45.0f, hz = 30.0f;  // half the outline's extent about the player
    if (player->hitShape && player->hitShape->maxX > player->hitShape->minX) {
        hx = std::max(player->hitShape->maxX - px, px - player->hitShape->minX);
        hz = std::max(player->hitShape->maxZ - pz, pz - player->hitShape->minZ);
    }
    float bestCost = 1e30f, calmCost = 0.0f;
    int bestX = 0, bestZ = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            float x = px, z = pz, vx = player->velocityX, vz = player->velocityZ, cost = 0.0f;
            for (float t = PlanStep; t <= Horizon + 1e-4f; t += PlanStep) {
                vx = Approach(vx, dx, PlanStep), vz = Approach(vz, dz, PlanStep);
                x = std::clamp(x + vx * PlanStep, -FieldHalfWidth, FieldHalfWidth);
                z = std::clamp(z + vz * PlanStep, -FieldHalfHeight, FieldHalfHeight);
                const float weight = 1.0f / (0.1f + t);
                for (const Threat& k : threats) {
                    const float ex = (k.x + k.vx * t - x) / (hx + k.radius + Margin);
                    const float ez = (k.z + k.vz * t - z) / (hz + k.radius + Margin);
                    const float d2 = ex * ex + ez * ez;
                    if (d2 < 1.0f) cost += weight * (2.0f - d2);
                }
                // A beam's triangle turned on by its spin, in units of the outline's grown half extents.
                for (const BeamThreat& b : beams) {
                    const float turn = b.spin * t, cs = std::cos(turn), sn = std::sin(turn);
                    const float sx = 1.0f / (hx + Margin), sz = 1.0f / (hz + Margin);
                    auto corner = [&](float qx, float qz, float* ox, float* oz) {
                        const float dx = qx - b.cx, dz = qz - b.cz;
                        *ox = (b.cx + dx * cs - dz * sn - x) * sx;
                        *oz = (b.cz + dx * sn + dz * cs - z) * sz;
                    };
                    float ax, az, bx, bz, cx, cz;
                    corner(b.ax, b.az, &ax, &az);
                    corner(b.bx, b.bz, &bx, &bz);
                    corner(b.cx, b.cz, &cx, &cz);
                    const float d2 = TriangleDistance2(ax, az, bx, bz, cx, cz);
                    if (d2 < 1.0f) cost += 3.0f * weight * (2.0f - d2);
                }
                // Walls: a pilot pressed against one has half the ways out.
                const float wall = std::min(FieldHalfWidth - std::fabs(x), FieldHalfHeight - std::fabs(z));
                if (wall < 40.0f) cost += 0.05f * weight * (40.0f - wall) / 40.0f;
            }
            cost += 0.2f * std::fabs(z - HomeZ) / 400.0f + 0.1f * std::fabs(x) / 400.0f;
            // The nearest pickup where it will have fallen to draws the pilot while nothing threatens.
            float nearest = 1e9f;
            for (const Threat& p : pickups) {
                const float dx = p.x + p.vx * Horizon - x, dz = p.z + p.vz * Horizon - z;
                nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
            }
            if (nearest < PickupReach) cost -= 0.6f * (1.0f - nearest / PickupReach);
            if (dx == heldX && dz == heldZ) cost -= 0.02f;  // keep a course rather than jitter
            if (dx == 0 && dz == 0) calmCost = cost;
            if (cost < bestCost) bestCost = cost, bestX = dx, bestZ = dz;
        }
    if (calmCost > 0.5f) ++dodges;
    heldX = bestX, heldZ = bestZ;
    if (bestX < 0) input.keys.insert(DIK_LEFT);
    if (bestX > 0) input.keys.insert(DIK_RIGHT);
    if (bestZ > 0) input.keys.insert(DIK_UP);
    if (bestZ < 0) input.keys.insert(DIK_DOWN);
}

}  // namespace stagerunner
