#include "projects/game/content/stage3/Stage3BossWave.h"

#include <new>
#include <numbers>

#include "projects/game/content/BossParts.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float CoreRadius = 40.0f;
// The hit circle that stands in for a claw's outline when its outline model cannot give one.
constexpr float ClawRadius = 60.0f;
// The claws' muzzle: the tip, tag 2 of both claw models.
constexpr std::uint8_t ClawTipTag = 2;

Enemy* BuildCore(std::int32_t d) {
    Enemy* core = content::BuildBossPart(content::BossPartVisual("lev3_core.avr2", "enemies_3_boss.jpg", 0.0f),
                                         new RotatorController(0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f),
                                         new CircleCollider(CoreRadius), (d + 2) * 300, 2);
    const float interval = 7.0f - 0.2f * d;
    const float step = 2.0f * Pi / 15.0f;
    core->SetWeapon(0, 0, 24, interval, (d + 10) * 25.0f, AimMode::AlongMount, 0.0f, step, 15,
                    content::CapDamage(d + 3), 3.5f);
    core->SetWeapon(1, 0, 23, interval, (5.0f * d + 100.0f) * 4.0f, AimMode::AlongMount, Pi / 15.0f, step, 15,
                    content::CapDamage(d / 2 + 4), 3.5f);
    return core;
}

Enemy* BuildClaw(std::int32_t d, std::int32_t index) {
    // No texture of its own: appended behind the core, it draws with the core's boss texture.
    auto* visual = new TwinModelVisual("lev3_szczypiec.avr2", "lev3_szczypiec_points.avr2", nullptr, 1.0f,
                                       static_cast<float>(index));
    Enemy* claw = content::BuildBossPart(visual, new RotatorController(index * Pi / 2.0f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f),
                                         content::OutlineCollider(*visual, 1, 3, ClawRadius), (d + 1) * 300, 1);
    const float interval = 8.0f - 0.3f * d;
    // Claw i of 1 to 3 starts at interval / i: claw 1 fires at its first armed update, claws 2
    // and 3 half and two thirds of an interval later. Claw 0 opens at once like claw 1; its timer
    // is set to the interval itself, as 1/0 of it is no number to start from.
    const float initialTimer = index == 0 ? interval : interval / static_cast<float>(index);
    claw->SetWeapon(0, ClawTipTag, 11, interval, (d + 5) * 30.0f, AimMode::AlongMount, 0.0f, 2.0f * Pi / 15.0f, 15,
                    content::CapDamage(d + 2), initialTimer);
    return claw;
}

}  // namespace

Wave* Stage3BossWave::Create() { return new (std::nothrow) Stage3BossWave; }

Stage3BossWave::Stage3BossWave() {
    if (!g_Stage) return;
    const std::int32_t d = content::StageDifficulty();
    core = BuildCore(d);
    content::SpawnAtTail(core, this);
    for (std::int32_t i = 0; i < ClawCount; ++i) {
        claws[i] = BuildClaw(d, i);
        content::SpawnAtTail(claws[i], this);
    }
    g_CurrentBoss = core;
    mover = std::make_unique<WanderMover>(0.0f, 600.0f, -1, 200.0f, (5.0f * d + 50.0f) * 2.0f, 0.0f, 0.0f);
}

Stage3BossWave::~Stage3BossWave() = default;

WaveResult* Stage3BossWave::Update(WaveResult* out, float dt) {
    D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
    if (mover) {
        mover->Update(dt, nullptr);
        mover->GetPosition(&p);
    }
    if (core) {
        // Nothing outlives the core.
        if (core->hp < 1) content::FinishBossParts(claws.data(), claws.size());
        content::MoveBossPart(core, p.x, p.y, p.z);
    }
    // From the frame of the core's death the claws stand where they are until they are gone.
    if (core && core->hp > 0) {
        for (Enemy* claw : claws) {
            if (claw) content::MoveBossPart(claw, p.x, p.y, p.z);
        }
    }
    return content::BossWaveResult(out, content::BossPartsLeft(core, claws.data(), claws.size()));
}

void Stage3BossWave::OnMemberRemoved(GameObject* member) {
    content::ForgetBossPart(member, core, claws.data(), claws.size());
}
