// The collision rules: every hit a collider or bullet reports ends here, with the object that
// asked (the tester) and the object whose shape was hit (the owner). The rules apply damage,
// count the statistics, award score, spawn drops and flashes and play sounds. The shockwave and
// the boss's death damage every enemy at once with the same scoring.
#include "engine/base/FastMath.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StagePlayer.h"
#include "projects/game/visuals/BonusVisual.h"
#include "projects/game/visuals/Bullet.h"

namespace {

// Taken by the player per ramming hit whatever the difficulty; only the enemy's share scales.
constexpr std::int32_t PlayerRamDamage = 9;
constexpr std::int32_t RocketDamage = 50;
// Half of RocketDamage, so the current boss or mid-boss takes two rockets for each one an ordinary
// enemy would need.
constexpr std::int32_t RocketBossDamage = 25;
constexpr std::int32_t ShockwaveDamage = 500;
constexpr std::int32_t BossDeathDamage = 10000;

struct Position {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Asks by message, so any kind of object will do; one that writes nothing into the buffer is
// placed at the origin. The rules call this before sending Damage, because damage can push an
// enemy and the score and effects belong where it was hit.
Position PositionOf(GameObject* object) {
    Position p;
    float out[3] = {0.0f, 0.0f, 0.0f};
    object->OnMessage(GameMessage::GetPosition3D, 0, out);
    p.x = out[0];
    p.y = out[1];
    p.z = out[2];
    return p;
}

bool InList(GameObject* object, std::int32_t list) { return object->GetListIndex() == list; }

// Does nothing while no fader exists, so the rules also run without one.
void FaderFlash(float duration, float start, std::uint8_t colour) {
    if (g_ScreenFader) g_ScreenFader->Flash(duration, start, colour);
}

}  // namespace

void Stage::OnCollision(GameObject* tester, GameObject* owner) {
    if (!tester || !owner) return;
    if (collisionHandler) {
        collisionHandler(tester, owner);
    } else {
        ApplyCollisionRules(tester, owner);
    }
    // Runs after the handler as well as after the rules, since either may have moved or ended the
    // objects. An object reported against itself is re-filed once.
    RefreshHitShape(owner);
    if (tester != owner) RefreshHitShape(tester);
}

// The tester's group and list choose the rule: the player, a player's shot or a rocket. A pair
// that matches none of them has no effect. A nonzero reply to Damage is taken as a kill.
void Stage::ApplyCollisionRules(GameObject* tester, GameObject* owner) {
    const std::uint8_t testerGroup = tester->GetGroup();
    const std::uint8_t ownerGroup = owner->GetGroup();
    StagePlayer* pilot = GetStagePlayer();

    if (testerGroup == ObjectGroup::Player) {
        if (ownerGroup == ObjectGroup::Enemy && InList(owner, ObjectList::Enemies)) {
            // Ramming: the enemy takes the difficulty's blow, the player a fixed one; ramming the
            // boss costs the shield first.
            const Position p = PositionOf(owner);
            // The blow grows by 11 per difficulty step: 22 at difficulty 0, 33 at 1, 44 at 2. A
            // kill by ramming scores and counts, but does not go through KillEffects.
            if (owner->OnMessage(GameMessage::Damage, (difficulty + 2) * 11, nullptr)) {
                if (pilot) pilot->AddScore(owner->OnMessage(GameMessage::GetScoreValue, 0, nullptr), p.x, p.y, p.z);
                ++kills;
                PlaySound(StageSound::Explode, -1);
            }
            // Must come before the player's Damage message below, so that the shield's timer is
            // already ended when the blow arrives.
            if (owner == g_CurrentBoss && pilot) pilot->SetPowerUpTimer(PowerUpTimer::Shield, -1.0f);
            tester->OnMessage(GameMessage::Damage, PlayerRamDamage, nullptr);
        } else if (ownerGroup == ObjectGroup::Enemy && InList(owner, ObjectList::Pickups)) {
            owner->OnMessage(GameMessage::Collect, 0, nullptr);
            PlaySound(StageSound::Collect, -1);
        } else if (ownerGroup == ObjectGroup::Shot && InList(owner, ObjectList::EnemyShots)) {
            // The shot itself names its damage, so the amount can differ from shot to shot.
            tester->OnMessage(GameMessage::Damage, owner->OnMessage(GameMessage::GetDamage, 0, nullptr), nullptr);
            PlaySound(StageSound::PlayerHit, -1);
        }
        return;
    }

    if (testerGroup == ObjectGroup::Shot && InList(tester, ObjectList::PlayerShots) &&
        InList(owner, ObjectList::Enemies)) {
        // One point can hit several enemies; the shot counts as one hit however many it damages.
        auto* shot = static_cast<Bullet*>(tester);
        // The cast is unchecked: whatever is in the Shot group and the PlayerShots list has to be
        // a Bullet.
        if (!shot->dead) ++gunHits;
        shot->dead = 1;
        const Position p = PositionOf(owner);
        const std::int32_t damage = tester->OnMessage(GameMessage::GetDamage, 0, nullptr);
        // A survivor gives one point and the hit sound; the kill count, drops and explosion below
        // are for a kill only.
        if (!owner->OnMessage(GameMessage::Damage, damage, nullptr)) {
            if (pilot) pilot->AddScore(1, p.x, p.y, p.z);
            PlaySound(StageSound::EnemyHit, -1);
            scoreFlash = 1.0f;
            return;
        }
        ++kills;
        KillEffects(owner, p.x, p.z, false);
        PlaySound(StageSound::Explode, -1);
        // Passes for remainders 71 to 99, which is 29 of the 100 possible, so only some kills get
        // the extra flash and sound.
        if (RandomInt() % 100 > 70) {
            // Drawn into locals because the order in which call arguments are evaluated is not
            // fixed; this keeps the random sequence the same everywhere. With r1 and r2 both 1 the
            // flash lasts 1.1 and has size 250.
            const float r2 = RandomSigned();
            const float r1 = RandomSigned();
            SpawnFlash(p.x, p.z, 0.8f + 0.3f * r1, 200.0f + 50.0f * r2, 1.0f, 0.9f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
            PlaySound(StageSound::Shockwave, -1);
        }
        if (pilot) pilot->AddScore(owner->OnMessage(GameMessage::GetScoreValue, 0, nullptr), p.x, p.y, p.z);
        scoreFlash = 1.0f;
        return;
    }

    if (testerGroup == ObjectGroup::Enemy && InList(tester, ObjectList::PlayerSide) &&
        InList(owner, ObjectList::Enemies)) {
        // A rocket: counted once (its strike ends it: no hit points left), however many it damages.
        auto* rocket = static_cast<Enemy*>(tester);
        // This cast is unchecked too: an object of the Enemy group in the PlayerSide list has to
        // be an Enemy.
        if (rocket->hp >= 1) ++missileHits;
        rocket->hp = 0;
        const Position p = PositionOf(owner);
        const std::int32_t damage = owner == g_CurrentBoss ? RocketBossDamage : RocketDamage;
        if (owner->OnMessage(GameMessage::Damage, damage, nullptr)) {
            KillEffects(owner, p.x, p.z, true);
            if (pilot) pilot->AddScore(owner->OnMessage(GameMessage::GetScoreValue, 0, nullptr), p.x, p.y, p.z);
            ++kills;
        } else if (pilot) {
            // A rocket that does not kill still earns 100 points, against 1 for a bullet.
            pilot->AddScore(100, p.x, p.y, p.z);
        }
        // From here on the effects play whether or not the enemy died.
        PlaySound(StageSound::Explode, -1);
        PlaySound(StageSound::Shockwave, -1);
        const float r2 = RandomSigned();
        const float r1 = RandomSigned();
        SpawnFlash(p.x, p.z, 0.8f + 0.3f * r1, 250.0f + 50.0f * r2, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        FaderFlash(0.5f, 0.35f, 1);
        scoreFlash = 1.0f;
    }
}

// Effects and drops of a kill by bullet or rocket; the caller does the scoring and counting. The
// boss in its phase takes all other enemies with it, a mid-boss leaves its own drops, and the rest
// leave ordinary ones.
void Stage::KillEffects(GameObject* enemy, float x, float z, bool byRocket) {
    if (enemy == g_CurrentBoss) {
        if (InBossPhase()) {
            SpawnBonusRing(x, z);
            KillAllEnemies();
            return;
        }
        SpawnMidBossDrops(x, z);
        FaderFlash(0.5f, 0.0f, 0);
        const float r2 = RandomSigned();
        const float r1 = RandomSigned();
        SpawnFlash(x, z, 0.8f + 0.3f * r1, 200.0f + 50.0f * r2, 1.0f, 0.9f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        PlaySound(StageSound::Shockwave, -1);
        return;
    }
    // During the boss phase a rocket kill yields unlimited energy on every stage, a bullet kill
    // only on stage index 0. On stage index 2, for example, a bullet kill gets the ordinary drops.
    if (InBossPhase() && (byRocket || stageIndex == 0)) {
        SpawnSinglePickup(x, z, BonusKind::UnlimitedEnergy, 0);
    } else {
        SpawnKillDrops(x, z);
    }
}

void Stage::Shockwave() {
    if (shockwaveHandler) {
        shockwaveHandler();
        return;
    }
    // In the boss phase the wave harms no enemy, yet its flashes and sounds still play.
    if (!InBossPhase()) DamageEveryEnemy(ShockwaveDamage);
    FinishMassDamage();
}

// Has no boss-phase test because KillEffects calls it during that phase, when such a test would
// spare everyone.
void Stage::KillAllEnemies() {
    DamageEveryEnemy(BossDeathDamage);
    FinishMassDamage();
}

// Drops are chosen here and not through KillEffects, whose boss case calls KillAllEnemies and
// would lead back into this loop.
void Stage::DamageEveryEnemy(std::int32_t damage) {
    StagePlayer* pilot = GetStagePlayer();
    // Objects are only damaged here; their own update removes them later.
    for (GameObject* object = lists[ObjectList::Enemies]; object; object = object->next) {
        const Position p = PositionOf(object);
        // Survivors give no points here, unlike those of a bullet or rocket.
        if (!object->OnMessage(GameMessage::Damage, damage, nullptr)) continue;
        if (pilot) pilot->AddScore(object->OnMessage(GameMessage::GetScoreValue, 0, nullptr), p.x, p.y, p.z);
        if (object == g_CurrentBoss) {
            SpawnMidBossDrops(p.x, p.z);
        } else {
            SpawnKillDrops(p.x, p.z);
        }
        const float r2 = RandomSigned();
        const float r1 = RandomSigned();
        SpawnFlash(p.x, p.z, 0.8f + 0.4f * r1, 450.0f + 200.0f * r2, 0.5f, 0.4f, 0.1f, 1.0f, 0.5f, 0.1f, 0.0f, 0.0f);
        ++kills;
    }
    InvalidateHitGrid();  // every enemy was pushed by its damage
}

void Stage::FinishMassDamage() {
    FaderFlash(0.5f, 0.0f, 0);
    float at[2] = {0.0f, 0.0f};
    // Without a player the flashes below appear at the origin.
    if (player) player->OnMessage(GameMessage::GetPosition2D, 0, at);
    // Each flash draws its own duration and size, so the four overlap unevenly: a draw of 1 gives
    // 1.2 and 800, a draw of 0 gives 0.8 and 500.
    for (int i = 0; i < 4; ++i) {
        const float r2 = RandomSigned();
        const float r1 = RandomSigned();
        SpawnFlash(at[0], at[1], 0.8f + 0.4f * r1, 500.0f + 300.0f * r2, 1.0f, 1.0f, 0.4f, 1.0f, 1.0f, 0.7f, 0.2f,
                   0.0f);
    }
    PlaySound(StageSound::Shockwave, -1);
    PlaySound(StageSound::Explode, -1);
}
