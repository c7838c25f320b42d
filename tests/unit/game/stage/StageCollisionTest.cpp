// The collision rules, the shockwave, statistics, score and drops on a stage built on the
// recording device.
#include "projects/game/visuals/FlashVisual.h"
#include "tests/unit/game/stage/StageScene.h"

namespace stagetest {
namespace {

// The helpers differ in who hands the object to the stage. PlayerShot, EnemyShot and Rocket call
// AddObject themselves, while the results of StandingEnemy and StandingPickup have to be added by
// the test.
class StageCollisionTest : public StageScene {
protected:
    // The kind is passed twice, first as the bullet's kind and last as its damage, so a shot of
    // kind 2 takes 2 hit points and the default shot takes 1.
    Bullet* PlayerShot(float x, float z, std::uint8_t kind = 1) {
        auto* shot = new Bullet(kind, x, z, 0.0f, 1.0f, 800.0f, kind);
        stage->AddObject(shot);
        return shot;
    }
    // Here the damage is separate from the kind, which is fixed at 12. A damage of 6 reaches the
    // player as one damage message of 6.
    Bullet* EnemyShot(float x, float z, std::int32_t damage) {
        auto* shot = new Bullet(12, x, z, 0.0f, -1.0f, 300.0f, damage);
        stage->AddObject(shot);
        return shot;
    }
    // A rocket is an Enemy with one hit point on the player's side list, not a Bullet, so updating
    // PlayerSide moves it and updating PlayerShots does not.
    Enemy* Rocket(float x, float z) {
        Enemy* rocket = StandingEnemy(x, z, 1.0f, 1, ObjectList::PlayerSide);
        stage->AddObject(rocket);
        return rocket;
    }
    // Returns the kinds in list order from the head. AddObject puts new objects at the head, so
    // the newest pickup comes first, which matters to tests that compare the whole vector.
    std::vector<std::uint8_t> PickupKinds() {
        std::vector<std::uint8_t> kinds;
        for (GameObject* o = stage->lists[ObjectList::Pickups]; o; o = o->next) {
            // The static_cast is unchecked and relies on this list holding nothing but Enemy
            // objects. The dynamic_cast then leaves out those whose visual is not a BonusVisual.
            auto* bonus = dynamic_cast<BonusVisual*>(static_cast<Enemy*>(o)->visual.get());
            if (bonus) kinds.push_back(bonus->kind);
        }
        return kinds;
    }
    // A director in its boss phase.
    void EnterBossPhase() {
        // The old pointer is overwritten and not deleted here, so a test that enters the phase
        // repeatedly deletes the previous director first.
        stage->director = new WaveDirector(10.0f);
        stage->director->bossPhase = 1;
    }
};

TEST_F(StageCollisionTest, RulesInTheirOrder) {
    // Each row: what hits what, and what comes of it (owner's hit points after, the player's
    // damage messages, the sound, the statistics).
    enum Tester { ThePlayer, AShot, ARocket, AnEnemyShotAsTester };
    enum Owner { AnEnemy, APickup, AnEnemyShot, APlayerShot };
    // The losses in the rows come from the damage rules. A ram takes (difficulty + 2) × 11, so 22
    // at difficulty 0; the player's bullet is of kind 2 and takes 2; a rocket takes 50.
    struct Case {
        const char* name;
        Tester tester;
        Owner owner;
        std::int32_t ownerHpAfter;  // -1000: not an enemy
        std::vector<std::int32_t> playerDamage;
        std::int32_t sound;  // -1: none
        std::int32_t gunHits, missileHits;
    } cases[] = {
        {"ram", ThePlayer, AnEnemy, 100 - 22, {9}, -1, 0, 0},
        {"collect", ThePlayer, APickup, -1000, {}, StageSound::Collect, 0, 0},
        {"enemy shot", ThePlayer, AnEnemyShot, -1000, {6}, StageSound::PlayerHit, 0, 0},
        {"bullet", AShot, AnEnemy, 100 - 2, {}, StageSound::EnemyHit, 1, 0},
        {"rocket", ARocket, AnEnemy, 100 - 50, {}, StageSound::Shockwave, 0, 1},
        {"bullet on a pickup", AShot, APickup, -1000, {}, -1, 0, 0},
        {"player shot on the player", ThePlayer, APlayerShot, -1000, {}, -1, 0, 0},
        {"enemy shot on an enemy", AnEnemyShotAsTester, AnEnemy, 100, {}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 1, so list 0 is left as it is. The player has to survive this clearing,
        // because every row reads its damage messages.
        for (int list = 1; list < ObjectList::Count; ++list) stage->ClearList(list);
        stage->soundRequests = {};
        stage->gunHits = stage->missileHits = 0;
        player->damages.clear();
        // A running shield would take the ordinary ram and hide the 9 points of damage, so the
        // timer is put to -1, its off value.
        player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
        GameObject* tester = player;
        if (c.tester == AShot) tester = PlayerShot(0.0f, 0.0f, 2);
        if (c.tester == ARocket) tester = Rocket(0.0f, 0.0f);
        if (c.tester == AnEnemyShotAsTester) tester = EnemyShot(0.0f, 0.0f, 6);
        GameObject* owner = nullptr;
        Enemy* enemy = nullptr;
        if (c.owner == AnEnemy) owner = enemy = StandingEnemy(0.0f, 0.0f, 10.0f, 100);
        if (c.owner == APickup) owner = StandingPickup(0.0f, 0.0f, BonusKind::Health);
        if (c.owner == AnEnemyShot) owner = EnemyShot(0.0f, 0.0f, 6);
        if (c.owner == APlayerShot) owner = PlayerShot(0.0f, 0.0f);
        // The shot helpers have already added their objects. Adding one again would link the same
        // object into a list twice.
        if (c.owner != AnEnemyShot && c.owner != APlayerShot) stage->AddObject(owner);
        // The pair is handed over directly, without any search for overlaps, so the row tests just
        // the rule for these two kinds of object.
        stage->OnCollision(tester, owner);
        if (enemy) EXPECT_EQ(enemy->hp, c.ownerHpAfter);
        EXPECT_EQ(player->damages, c.playerDamage);
        // The total serves the silent rows, where no slot at all may hold a request. The ram row
        // is exempt from that check, so its -1 means that the sound is not looked at.
        int soundsPlayed = 0;
        for (int s = 0; s < StageSound::Count; ++s) soundsPlayed += stage->soundRequests[s];
        if (c.sound >= 0) {
            EXPECT_GE(stage->soundRequests[c.sound], 1);
        } else if (c.owner != AnEnemy || c.tester != ThePlayer) {
            EXPECT_EQ(soundsPlayed, 0);
        }
        EXPECT_EQ(stage->gunHits, c.gunHits);
        EXPECT_EQ(stage->missileHits, c.missileHits);
    }
}

TEST_F(StageCollisionTest, CollectedPickupIsCollected) {
    Enemy* pickup = StandingPickup(0.0f, 0.0f, BonusKind::Health);
    stage->AddObject(pickup);
    // Starts below 30 so that the effect of the pickup can be seen.
    player->health = 10.0f;
    stage->OnCollision(player, pickup);
    // The removal is checked after the collision and an update of the pickup list together; the
    // collision alone is not expected to empty the list.
    stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
    EXPECT_EQ(CountList(ObjectList::Pickups), 0);
    EXPECT_FLOAT_EQ(player->health, 30.0f);
}

TEST_F(StageCollisionTest, GunHitsScoreOneAndKillsScoreTheValue) {
    // With 3 hit points and shots of 2, the enemy goes 3, 1, -1. The first shot is a plain hit and
    // the second is the kill.
    Enemy* enemy = StandingEnemy(10.0f, 20.0f, 10.0f, 3);
    stage->AddObject(enemy);
    stage->OnCollision(PlayerShot(10.0f, 20.0f, 2), enemy);
    EXPECT_EQ(enemy->hp, 1);
    ASSERT_EQ(player->scores.size(), 1u);
    EXPECT_EQ(player->scores[0].points, 1);
    EXPECT_FLOAT_EQ(player->scores[0].x, 10.0f);
    EXPECT_FLOAT_EQ(player->scores[0].z, 20.0f);
    EXPECT_FLOAT_EQ(stage->scoreFlash, 1.0f);
    EXPECT_EQ(stage->kills, 0);
    // Cleared so that the later check shows the kill setting the flash again, not the value left
    // by the first hit.
    stage->scoreFlash = 0.0f;
    stage->OnCollision(PlayerShot(10.0f, 20.0f, 2), enemy);
    EXPECT_EQ(stage->kills, 1);
    // The 1 is from the first hit and the 6 is 2 × 3 for the kill. The killing shot adds no hit
    // point of its own, or the total would be 8.
    EXPECT_EQ(player->score, 1 + 6) << "score value: twice the starting hit points";
    EXPECT_EQ(Sounds(StageSound::Explode), 1);
    EXPECT_FLOAT_EQ(stage->scoreFlash, 1.0f);
    EXPECT_EQ(stage->gunHits, 2);
    // No list has been updated since the kill, so the dead enemy still exists and can be hit a
    // third time.
    stage->OnCollision(PlayerShot(10.0f, 20.0f, 2), enemy);
    EXPECT_EQ(stage->kills, 1) << "a dead enemy is not killed again";
}

TEST_F(StageCollisionTest, RocketHitsScoreAHundredAndHalveOnTheBoss) {
    Enemy* enemy = StandingEnemy(0.0f, 0.0f, 10.0f, 120);
    Enemy* boss = StandingEnemy(50.0f, 0.0f, 10.0f, 120);
    stage->AddObject(enemy);
    stage->AddObject(boss);
    // The two enemies are built alike except for their position. This pointer alone makes one of
    // them the boss, so it must be set before the rockets hit.
    g_CurrentBoss = boss;
    stage->OnCollision(Rocket(0.0f, 0.0f), enemy);
    stage->OnCollision(Rocket(50.0f, 0.0f), boss);
    EXPECT_EQ(enemy->hp, 70);
    // The boss loses 25 where the other enemy loses 50, yet both hits score the full 100.
    EXPECT_EQ(boss->hp, 95);
    EXPECT_EQ(player->score, 200);
    EXPECT_EQ(fader->mode, FaderMode::Flash);
    EXPECT_EQ(fader->flashColour, 1);
    EXPECT_EQ(CountList(ObjectList::Effects), 2) << "a rocket flash each";
    // 40 hit points are fewer than the rocket's 50, so this hit kills and scores 2 × 40 = 80.
    Enemy* weak = StandingEnemy(100.0f, 0.0f, 10.0f, 40);
    stage->AddObject(weak);
    // Emptied so that the last entry can only come from the next collision. The kill and hit
    // counters are not reset and keep adding up.
    player->scores.clear();
    stage->OnCollision(Rocket(100.0f, 0.0f), weak);
    EXPECT_EQ(stage->kills, 1);
    ASSERT_FALSE(player->scores.empty());
    EXPECT_EQ(player->scores.back().points, 80);
    EXPECT_EQ(stage->missileHits, 3);
}

TEST_F(StageCollisionTest, RammingCostsNineButTheShieldHoldsExceptAgainstTheBoss) {
    player->powerUpTimers[PowerUpTimer::Shield] = 4.0f;
    Enemy* enemy = StandingEnemy(0.0f, 0.0f, 10.0f, 100);
    stage->AddObject(enemy);
    stage->OnCollision(player, enemy);
    EXPECT_FLOAT_EQ(player->health, 30.0f) << "the shield takes an ordinary ram";
    Enemy* boss = StandingEnemy(0.0f, 0.0f, 10.0f, 1000);
    stage->AddObject(boss);
    // Set after the ordinary ram, so the same shield is first seen holding and then being ended by
    // the boss. The 9 points then take the health from 30 to 21.
    g_CurrentBoss = boss;
    stage->OnCollision(player, boss);
    EXPECT_EQ(player->powerUpTimers[PowerUpTimer::Shield], -1.0f);
    EXPECT_FLOAT_EQ(player->health, 21.0f) << "the boss ends the shield first";
    // Difficulty 0 would take only 22 of the next enemy's 40 hit points and leave it alive.
    // Difficulty 2 takes 44 and kills it, for a score of 2 × 40.
    stage->difficulty = 2;
    Enemy* small = StandingEnemy(0.0f, 0.0f, 10.0f, 40);
    stage->AddObject(small);
    stage->OnCollision(player, small);
    EXPECT_EQ(stage->kills, 1) << "(2 + 2) × 11 kills 40 hit points";
    EXPECT_EQ(player->score, 80);
    EXPECT_EQ(CountList(ObjectList::Pickups), 0) << "ramming kills drop nothing";
}

TEST_F(StageCollisionTest, AShotThatHitsSeveralEnemiesCountsOneHit) {
    Enemy* enemies[3];
    // The loop variable is a reference to the pointer, so each assignment fills the array that the
    // checks below read.
    for (Enemy*& e : enemies) {
        e = StandingEnemy(0.0f, 0.0f, 20.0f, 10);
        stage->AddObject(e);
    }
    PlayerShot(0.0f, 0.0f, 1);
    // Unlike the direct OnCollision calls, this lets the stage find the overlaps itself, which is
    // what makes one shot meet three enemies in a single update.
    stage->UpdateList(0.01, nullptr, ObjectList::PlayerShots);
    for (Enemy* e : enemies) EXPECT_EQ(e->hp, 9) << "every enemy under the point is damaged";
    EXPECT_EQ(stage->gunHits, 1);
    // The shot came from the helper and not from FireWeapons, so it was never counted as fired. It
    // is counted by hand before hits are compared with shots.
    stage->gunShots = 1;
    EXPECT_LE(stage->gunHits, stage->gunShots);

    Enemy* rocket = Rocket(0.0f, 0.0f);
    // Each enemy has 9 hit points left and the rocket takes 50, so one rocket makes three kills
    // but still counts as a single missile hit.
    stage->UpdateList(0.01, nullptr, ObjectList::PlayerSide);
    for (Enemy* e : enemies) EXPECT_LT(e->hp, 1);
    EXPECT_EQ(stage->missileHits, 1);
    EXPECT_EQ(stage->kills, 3);
    (void)rocket;
}

TEST_F(StageCollisionTest, ShockwaveDamagesEveryEnemyOutsideTheBossPhase) {
    // The wave takes 500 from each enemy, so 900 becomes 400 and 300 becomes -200. The score of
    // 600 is 2 × 300 for the kill; the damage to the survivor scores nothing.
    Enemy* strong = StandingEnemy(0.0f, 0.0f, 10.0f, 900);
    Enemy* weak = StandingEnemy(100.0f, 0.0f, 10.0f, 300);
    stage->AddObject(strong);
    stage->AddObject(weak);
    player->health = 30.0f;
    player->energy = 30.0f;
    stage->Shockwave();
    EXPECT_EQ(strong->hp, 400);
    EXPECT_LT(weak->hp, 1);
    EXPECT_EQ(stage->kills, 1);
    EXPECT_EQ(player->score, 600);
    EXPECT_EQ(CountList(ObjectList::Effects), 1 + 4) << "one flash per kill and four at the player";
    EXPECT_EQ(Sounds(StageSound::Shockwave), 1);
    EXPECT_EQ(Sounds(StageSound::Explode), 1);
    EXPECT_EQ(fader->mode, FaderMode::Flash);

    // The effects and sound requests of the first wave are still there, so the counts below go on
    // from 5 effects and 1 sound. Exactly four more effects means that no kill flash was added.
    EnterBossPhase();
    stage->Shockwave();
    EXPECT_EQ(strong->hp, 400) << "nothing is damaged in the boss phase";
    EXPECT_EQ(CountList(ObjectList::Effects), 5 + 4);
    EXPECT_EQ(Sounds(StageSound::Shockwave), 2);
}

TEST_F(StageCollisionTest, BossKilledInTheBossPhaseDropsTheRingAndKillsEveryone) {
    EnterBossPhase();
    // The shot of kind 3 takes the boss from 2 to -1, which sets off the damage to everyone else.
    // The score is 2 × 2 for the boss and 2 × 5000 for the other enemy.
    Enemy* boss = StandingEnemy(0.0f, 200.0f, 10.0f, 2);
    Enemy* other = StandingEnemy(100.0f, 200.0f, 10.0f, 5000);
    stage->AddObject(other);
    stage->AddObject(boss);
    g_CurrentBoss = boss;
    stage->OnCollision(PlayerShot(0.0f, 200.0f, 3), boss);
    EXPECT_LT(other->hp, 1) << "10000 for everyone";
    EXPECT_EQ(stage->kills, 2) << "the boss is not scored twice";
    EXPECT_EQ(player->score, 4 + 10000);
    const std::vector<std::uint8_t> kinds = PickupKinds();
    // The ring alone brings 15 score pickups among its 16. The other enemy's drops may add to
    // them, so the check is a lower bound.
    const auto scores = std::count(kinds.begin(), kinds.end(), BonusKind::Score);
    EXPECT_GE(scores, 15) << "the ring, and the other enemy's kill drops";
}

TEST_F(StageCollisionTest, KillDropsInTheBossPhaseByStageAndWeapon) {
    // Of these combinations only the gun on stage index 1 falls back to the normal kill drop; the
    // others give unlimited energy.
    struct Case {
        std::int32_t stageIndex;
        bool rocket;
        bool unlimitedEnergy;
    } cases[] = {{0, false, true}, {1, false, false}, {0, true, true}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stageIndex << " " << c.rocket);
        // A pickup left by the row before would spoil the count of one, and a waiting pickup can
        // also hold back the health rescue.
        stage->ClearList(ObjectList::Pickups);
        delete stage->director;
        EnterBossPhase();
        stage->stageIndex = c.stageIndex;
        player->health = 3.0f;  // a normal kill drop would be the health rescue
        // A default shot takes exactly this one hit point. The enemy ends at 0, which already
        // counts as killed.
        Enemy* enemy = StandingEnemy(0.0f, 0.0f, 10.0f, 1);
        stage->AddObject(enemy);
        // The branches return Enemy* and Bullet*, so one is cast to the common base to give the
        // expression a type. Only the chosen branch runs, so a single projectile joins the stage.
        stage->OnCollision(c.rocket ? static_cast<GameObject*>(Rocket(0.0f, 0.0f)) : PlayerShot(0.0f, 0.0f), enemy);
        const std::vector<std::uint8_t> kinds = PickupKinds();
        ASSERT_EQ(kinds.size(), 1u);
        EXPECT_EQ(kinds[0], c.unlimitedEnergy ? BonusKind::UnlimitedEnergy : BonusKind::Health);
    }
}

TEST_F(StageCollisionTest, RescueDropsComeOnlyWhenNoneIsWaiting) {
    player->health = 3.0f;
    stage->SpawnKillDrops(0.0f, 0.0f);
    EXPECT_EQ(PickupKinds(), std::vector<std::uint8_t>{BonusKind::Health});
    stage->ClearList(ObjectList::Pickups);
    // Added before the drop, so it comes last in the expected vector.
    stage->AddObject(StandingPickup(0.0f, 0.0f, BonusKind::Shield));
    player->energy = 0.0f;
    stage->SpawnKillDrops(0.0f, 0.0f);
    EXPECT_EQ(PickupKinds(), (std::vector<std::uint8_t>{BonusKind::Energy, BonusKind::Shield}))
        << "a waiting shield stops the health rescue; the energy rescue follows";
    stage->ClearList(ObjectList::Pickups);
    player->health = 30.0f;
    player->energy = 0.01f;
    // A fixed seed makes the 200 random drops the same on each run.
    crt::srand(5);
    int dropped = 0;
    for (int i = 0; i < 200; ++i) {
        stage->SpawnKillDrops(0.0f, 0.0f);
        for (std::uint8_t kind : PickupKinds()) {
            EXPECT_NE(kind, BonusKind::GunUpgrade);
            EXPECT_NE(kind, BonusKind::ExtraLife);
        }
        // Counts the drops because a kill may leave nothing. With no drops at all, the inner loop
        // would never run and its checks would pass without testing anything.
        dropped += static_cast<int>(PickupKinds().size());
        stage->ClearList(ObjectList::Pickups);
    }
    EXPECT_GT(dropped, 0);
}

TEST_F(StageCollisionTest, BonusRingAndMidBossDrops) {
    player->gunLevel = 1;
    stage->SpawnMidBossDrops(0.0f, 0.0f);
    EXPECT_EQ(PickupKinds(), std::vector<std::uint8_t>{BonusKind::GunUpgrade});
    stage->ClearList(ObjectList::Pickups);
    player->healthRegen = 5;
    player->energyRegen = 2;
    // The sixteenth pickup is chosen by chance when the two regeneration levels are close. Several
    // seeds show that a lead of 3 levels, 5 against 2, overrides that chance.
    for (int seed = 1; seed < 30; ++seed) {
        crt::srand(seed);
        stage->SpawnBonusRing(0.0f, 0.0f);
        const std::vector<std::uint8_t> kinds = PickupKinds();
        ASSERT_EQ(kinds.size(), 16u);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), BonusKind::Score), 15);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), BonusKind::HealthRegen), 0)
            << "health regeneration 3 levels ahead: always the energy one";
        stage->ClearList(ObjectList::Pickups);
    }
}

}  // namespace
}  // namespace stagetest
