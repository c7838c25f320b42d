/*
 * Builds three enemies, arms them and lists them on the stage, then each frame steps one mover
 * held by the wave and moves every body still present to its place. Removal notices null the slots
 * of the array, and the wave's result is read from those same slots. The constructor may leave
 * everything null, and Update copes with that.
 */
#include "projects/game/content/stage4/Stage4BossWave.h"

#include <new>
#include <numbers>

#include "projects/game/content/BossParts.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

struct BodyLook {
    float scale;
    float yawSpeed;
    float radius;
    std::int32_t hpPerLevel;  // hit points (d + 1) times this
    std::int32_t weapons;
};

// Each radius is 70 times the scale, so a changed scale needs its radius changed with it. At d = 2
// the hit points come to 2100, 1800 and 1500.
constexpr BodyLook Bodies[Stage4BossWave::BodyCount] = {
    {1.0f, 1.0f, 70.0f, 700, 2},
    {1.5f, -1.0f, 105.0f, 600, 1},
    {2.0f, 0.5f, 140.0f, 500, 1},
};

// Only the yaw speed is non-zero, so a body turns flat on the play plane and its circle fits at
// every angle.
Enemy* BuildBody(std::int32_t body, std::int32_t d) {
    const BodyLook& look = Bodies[body];
    return content::BuildBossPart(content::BossPartVisual("stokrotka.avr2", "enemies_4_boss.jpg", 0.0f, look.scale),
                                  new RotatorController(0.0f, 0.0f, 0.0f, look.yawSpeed, 0.0f, 0.0f),
                                  new CircleCollider(look.radius), (d + 1) * look.hpPerLevel, look.weapons);
}

void ArmBodies(const std::array<Enemy*, Stage4BossWave::BodyCount>& bodies, std::int32_t d) {
    using content::CapDamage;
    // Fifteen steps of 24 degrees close the circle; half a step is 12 degrees, the middle of a
    // gap.
    const float ring = 2.0f * Pi / 15.0f;
    // The top body: two rings of 15, the second set half a step off the first.
    bodies[0]->SetWeapon(0, 0, 26, 7.0f - 0.1f * d, 30.0f * d + 250.0f, AimMode::AlongMount, 0.0f, ring, 15,
                         CapDamage(d / 2 + 5), 3.5f);
    bodies[0]->SetWeapon(1, 0, 27, 3.5f - 0.1f * d, 30.0f * d + 400.0f, AimMode::AlongMount, Pi / 15.0f, ring, 15,
                         CapDamage(d + 4), 3.5f);
    // The middle body: a fan of three at the player.
    bodies[1]->SetWeapon(0, 0, 12, 1.0f - 0.05f * d, (5.0f * d + 200.0f) * 2.0f, AimMode::AtPlayer, -0.1f, 0.1f, 3,
                         CapDamage(d + 2), 0.5f);
    // The bottom body: a fan of three from a random start, the one weapon of the stage whose
    // damage is not capped.
    bodies[2]->SetWeapon(0, 0, 23, 1.0f - 0.05f * d, (5.0f * d + 200.0f) * 2.0f, AimMode::RandomStart, -0.1f, 0.1f, 3,
                         d + 2, 0.5f);
}

}  // namespace

Wave* Stage4BossWave::Create() { return new (std::nothrow) Stage4BossWave; }

Stage4BossWave::Stage4BossWave() {
    if (!g_Stage) return;
    const std::int32_t d = content::StageDifficulty();
    for (std::int32_t i = 0; i < BodyCount; ++i) bodies[i] = BuildBody(i, d);
    ArmBodies(bodies, d);
    for (Enemy* body : bodies) content::SpawnAtTail(body, this);
    g_CurrentBoss = bodies[0];
    mover = std::make_unique<WanderMover>(0.0f, 600.0f, -1, 400.0f, 300.0f, 0.0f, 0.0f);
}

Stage4BossWave::~Stage4BossWave() = default;

WaveResult* Stage4BossWave::Update(WaveResult* out, float dt) {
    D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
    // Null when the constructor stopped for want of a stage; every slot is null then too.
    if (mover) {
        // Stepped once, ahead of the loop, so that all bodies read the same position and stay
        // stacked.
        mover->Update(dt, nullptr);
        mover->GetPosition(&p);
    }
    for (std::int32_t i = 0; i < BodyCount; ++i) {
        if (bodies[i]) content::MoveBossPart(bodies[i], p.x, Heights[i], p.z);
    }
    return content::BossWaveResult(out, content::BossPartsLeft(nullptr, bodies.data(), bodies.size()));
}

void Stage4BossWave::OnMemberRemoved(GameObject* member) {
    for (Enemy*& body : bodies) {
        if (body != member) continue;
        // Tested before the slot is nulled below, and cleared only if the global still points at
        // this body, so a boss set since then is kept.
        if (body == bodies[0] && g_CurrentBoss == body) g_CurrentBoss = nullptr;
        body = nullptr;
    }
}
