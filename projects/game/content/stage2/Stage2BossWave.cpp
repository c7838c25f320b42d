#include "projects/game/content/stage2/Stage2BossWave.h"

#include <cmath>
#include <new>
#include <numbers>

#include "projects/game/content/BossParts.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage2/Stage2Enemies.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float TrunkSpacing = 2.0944f;  // 120 degrees
constexpr float BodyRadius = 80.0f;
// The hit circle that stands in for a trunk's outline when its model cannot give one.
constexpr float TrunkRadius = 60.0f;

Enemy* BuildBody(std::int32_t d) {
    Enemy* body = content::BuildBossPart(content::BossPartVisual("lev2_boss_pig.avr2", "enemies_2_boss.png", 0.0f),
                                         new RotatorController(0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f),
                                         new CircleCollider(BodyRadius), (d + 1) * 500, 2);
    const float interval = 7.0f - 0.2f * d;
    const float step = 2.0f * Pi / 15.0f;
    body->SetWeapon(0, 0, 21, interval, 20.0f * d + 250.0f, AimMode::AlongMount, 0.0f, step, 15,
                    content::CapDamage(d + 3), 3.5f);
    body->SetWeapon(1, 0, 20, interval, 15.0f * d + 400.0f, AimMode::AlongMount, Pi / 15.0f, step, 15,
                    content::CapDamage(d / 2 + 4), 3.5f);
    return body;
}

Enemy* BuildTrunk(std::int32_t d, std::int32_t index) {
    ModelVisual* visual = content::BossPartVisual("lev2_boss_traba.avr2", nullptr, static_cast<float>(index));
    return content::BuildBossPart(visual, new RotatorController(index * TrunkSpacing, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f),
                                  content::OutlineCollider(*visual, 1, 4, TrunkRadius), (d + 2) * 150, 0);
}

float TrunkYaw(Enemy* trunk) { return static_cast<RotatorController*>(trunk->controller.get())->yaw; }

}  // namespace

Wave* Stage2BossWave::Create() { return new (std::nothrow) Stage2BossWave; }

Stage2BossWave::Stage2BossWave() {
    if (!g_Stage) return;
    const std::int32_t d = content::StageDifficulty();
    body = BuildBody(d);
    content::SpawnAtTail(body, this);
    // The trunks have no texture of their own: appended right behind the pig, they draw with its
    // boss texture still bound.
    for (std::int32_t i = 0; i < TrunkCount; ++i) {
        trunks[i] = BuildTrunk(d, i);
        content::SpawnAtTail(trunks[i], this);
        trunkTimers[i] = static_cast<float>(i);
    }
    g_CurrentBoss = body;
    mover = std::make_unique<WanderMover>(0.0f, 600.0f, -1, 200.0f, (5.0f * d + 50.0f) * 2.0f, 0.0f, 0.0f);
}

Stage2BossWave::~Stage2BossWave() = default;

WaveResult* Stage2BossWave::Update(WaveResult* out, float dt) {
    D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
    if (mover) {
        mover->Update(dt, nullptr);
        mover->GetPosition(&p);
    }
    if (body) {
        // Nothing outlives the pig.
        if (body->hp < 1) content::FinishBossParts(trunks.data(), trunks.size());
        content::MoveBossPart(body, p.x, p.y, p.z);
    }
    // The trunks follow the pig and shoot only while it lives: from the frame of its death they
    // stand where they are until they are gone.
    const bool pigAlive = body && body->hp > 0;
    for (std::int32_t i = 0; i < TrunkCount && pigAlive; ++i) {
        Enemy* trunk = trunks[i];
        if (!trunk) continue;
        trunkTimers[i] += dt;
        // A trunk that has been shot down stays in play while its death plays out (and goes on
        // following the pig), but shoots no more larvae.
        if (trunkTimers[i] > TrunkShotTime && trunk->hp > 0) {
            trunkTimers[i] -= TrunkReload;
            // The mouth points away from the way the trunk's yaw faces.
            const float yaw = TrunkYaw(trunk);
            const float sx = std::sin(yaw), sz = std::cos(yaw);
            content::Spawn(CreateTrunkKiewkaEnemy(p.x - TrunkReach * sx, p.z - TrunkReach * sz, -LarvaSpeed * sx,
                                                  -LarvaSpeed * sz));
        }
        content::MoveBossPart(trunk, p.x, p.y, p.z);
    }

    return content::BossWaveResult(out, content::BossPartsLeft(body, trunks.data(), trunks.size()));
}

void Stage2BossWave::OnMemberRemoved(GameObject* member) {
    content::ForgetBossPart(member, body, trunks.data(), trunks.size());
}
