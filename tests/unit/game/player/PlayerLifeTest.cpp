// Damage, death, respawn and the shield's timing with a fixed 1/64 s step; the power-up timers at
// exactly 0; the messages the player answers; profile values brought into range; the death
// penalty; the gun's spread and the energy a shot costs.
#include <cmath>
#include <limits>

#include "tests/unit/game/player/PlayerTestSupport.h"

namespace {

// Drives a Player directly through OnMessage, Update and its setters, then reads its public fields
// back. A player from MakePlayer belongs to the test, while MakeListedPlayer also registers it
// with the stage, as the tests that act through the stage need. A new player starts shielded, so a
// test that wants a hit to count first sets that timer to -1. The step of 1/64 is a power of two:
// its sums are exact in binary, which lets a timer land on exactly 0 and the tests compare it
// without tolerance.
constexpr double kStep = 1.0 / 64.0;

class PlayerLife : public PlayerTest {
protected:
    // The base SetUp runs first because it creates the device and discards the old archive
    // manager; models mounted before it would be lost. They must be in place before a Player is
    // constructed, since that is when missing models are noticed.
    void SetUp() override {
        PlayerTest::SetUp();
        MountModels();
    }
    // The answer is 0 whether or not the damage is taken, so the tests look at health and lives
    // for the effect.
    void Hit(Player* player, std::int32_t damage) {
        EXPECT_EQ(player->OnMessage(GameMessage::Damage, damage, nullptr), 0);
    }
};

// One player takes four hits: shielded (30 stays 30), unshielded (30 to 20), fatal (1.5 to 0.5,
// which is below one) and with no health left. Of these, the third alone costs a life.
TEST_F(PlayerLife, DamageKillsBelowOneHealthAndIsIgnoredWhenDeadOrShielded) {
    Player* player = MakePlayer();
    Hit(player, 10);
    EXPECT_FLOAT_EQ(player->health, 30.0f);  // shielded from the start
    player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
    Hit(player, 10);
    EXPECT_FLOAT_EQ(player->health, 20.0f);
    EXPECT_EQ(player->dying, 0);
    player->health = 1.5f;
    Hit(player, 1);  // 0.5 left: a death
    EXPECT_EQ(player->dying, 1);
    EXPECT_EQ(player->lives, 2);
    EXPECT_FLOAT_EQ(player->deathTime, 0.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 5.0f);
    // The death has just started a new shield. It is switched off again so that the next hit is
    // ignored for lack of health and not because of the shield.
    player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
    player->health = 0.0f;
    Hit(player, 5);  // nothing left to lose
    EXPECT_FLOAT_EQ(player->health, 0.0f);
    EXPECT_EQ(player->lives, 2);
}

// Damage of 40 exceeds the full 30 health, so a single hit kills; the first timer, the shield, has
// to be -1 for it to land. The death then stops the other two timers with -1 and starts the shield
// at 5.
TEST_F(PlayerLife, ADeathEndsTheRunningPowerUps) {
    Player* player = MakePlayer();
    player->powerUpTimers = {-1.0f, 8.0f, 9.0f};
    Hit(player, 40);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 5.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::UnlimitedEnergy], -1.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::FreeRockets], -1.0f);
}

// Death and shield timers run side by side from the hit. Respawn needs deathTime above 0.5, so 32
// steps (32/64 = 0.5) are not enough and the 33rd brings the player back to (0, -300) at rest with
// full health and energy.
TEST_F(PlayerLife, RespawnAfterHalfASecondThenTheShieldRunsOutExactlyAtZero) {
    Player* player = MakePlayer();
    player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
    player->x = 120.0f;
    player->velocityX = 300.0f;
    Hit(player, 30);
    ASSERT_EQ(player->dying, 1);
    // A held direction key makes the check on x meaningful: a dying player that still obeyed input
    // would drift away from 120.
    Keys({DIK_LEFT});
    Run(player, 32, kStep);  // deathTime 0.5 exactly: still dying, and not moving
    EXPECT_EQ(player->dying, 1);
    EXPECT_FLOAT_EQ(player->x, 120.0f);
    player->Update(kStep, &input);  // above 0.5
    EXPECT_EQ(player->dying, 0);
    EXPECT_FLOAT_EQ(player->x, 0.0f);
    EXPECT_FLOAT_EQ(player->z, -300.0f);
    EXPECT_FLOAT_EQ(player->velocityX, 0.0f);
    EXPECT_FLOAT_EQ(player->health, 30.0f);
    EXPECT_FLOAT_EQ(player->energy, 30.0f);

    // The shield of 5 s counted down in steps of 1/64 s: 33 steps gone, 287 more land on 0.
    Keys({});
    // The shield lasts 5 x 64 = 320 steps. With 33 used, 286 more make 319 and leave 1/64 s, so
    // the following hit must still be absorbed; one further step reaches 0.
    Run(player, 286, kStep);
    EXPECT_GT(player->powerUpTimers[PowerUpTimer::Shield], 0.0f);
    Hit(player, 4);
    EXPECT_FLOAT_EQ(player->health, 30.0f);  // still invulnerable
    player->Update(kStep, &input);
    EXPECT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 0.0f);
    // Extra steps show that a timer at 0 stays there instead of running below it. Both 0 and
    // negative values therefore mean that the power-up is off.
    Run(player, 10, kStep);
    EXPECT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 0.0f);  // not counted past its end
    Hit(player, 4);                                                // at 0 the shield has expired
    EXPECT_FLOAT_EQ(player->health, 26.0f);
}

// Lives may stand at 0 while the player is still in play; the next death makes them -1, and that
// is what ends the game. The list update then moves the stage to PlayerDead, restarts its state
// time and clears the dying flag, so no respawn follows.
TEST_F(PlayerLife, TheLastLifeLostSwitchesTheStageToPlayerDead) {
    Player* player = MakeListedPlayer();
    player->lives = 0;
    player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
    stage->state = StageState::Play;
    // A nonzero time makes the reset to 0 at the state change visible.
    stage->stateTime = 7.0f;
    Hit(player, 30);
    EXPECT_EQ(player->lives, -1);
    EXPECT_LT(player->powerUpTimers[PowerUpTimer::Shield], 0.0f);  // no shield without lives
    stage->UpdateList(kStep, &input, ObjectList::PlayerSide);
    EXPECT_EQ(stage->state, StageState::PlayerDead);
    EXPECT_FLOAT_EQ(stage->stateTime, 0.0f);
    EXPECT_EQ(player->dying, 0);

    // Out of lives: the death pose is held, nothing moves or regenerates.
    player->health = 3.0f;
    Keys({DIK_RIGHT});
    // 64 steps are a full second, longer than the half second after which a player with lives left
    // would respawn.
    Run(player, 64, kStep);
    EXPECT_FLOAT_EQ(player->x, 0.0f);
    EXPECT_FLOAT_EQ(player->health, 3.0f);
    EXPECT_EQ(player->creature->nextAnimation, player->creatureModel->FindAnimation("DEATH"));
    EXPECT_EQ(stage->lists[ObjectList::PlayerSide], player);  // the update keeps it
}

// Both timers start at 0.25 and reach 0 after 16 steps. The same rocket message and the same drain
// are sent before and after, so the difference in rockets (4, then 3) and energy (30, then 25)
// comes from the expiry alone.
TEST_F(PlayerLife, PowerUpTimersThatLandOnZeroHaveExpired) {
    Player* player = MakePlayer();
    player->powerUpTimers = {-1.0f, 0.25f, 0.25f};
    player->rockets = 4;
    player->OnMessage(GameMessage::RocketFired, 0, nullptr);
    EXPECT_EQ(player->rockets, 4);  // free rockets run
    player->DrainEnergy(5.0f);
    EXPECT_FLOAT_EQ(player->energy, 30.0f);  // unlimited energy runs
    Run(player, 16, kStep);                  // 0.25 in steps of 1/64: exactly 0
    ASSERT_EQ(player->powerUpTimers[PowerUpTimer::FreeRockets], 0.0f);
    player->OnMessage(GameMessage::RocketFired, 0, nullptr);
    EXPECT_EQ(player->rockets, 3);
    player->DrainEnergy(5.0f);
    EXPECT_FLOAT_EQ(player->energy, 25.0f);
    EXPECT_FALSE(player->IsPowerUpVisible(PowerUpTimer::FreeRockets, true));
    EXPECT_FALSE(player->IsPowerUpVisible(PowerUpTimer::UnlimitedEnergy, true));
    EXPECT_EQ(stage->soundRequests[StageSound::Poing], 0);
}

// Above three seconds a running power-up is shown steadily; below that, visibility depends on the
// time left, so 0.05 is shown and 0.2 is hidden. Timers at 0 or below are hidden. The second
// argument allows the sound request, which is made when a blinking power-up is in its visible
// phase.
TEST_F(PlayerLife, PowerUpsBlinkInTheirLastThreeSeconds) {
    Player* player = MakePlayer();
    struct Case {
        float timer;
        bool visible;
    } cases[] = {{10.0f, true}, {3.01f, true}, {-1.0f, false}, {0.0f, false}, {0.05f, true}, {0.2f, false}};
    for (const Case& c : cases) {
        player->powerUpTimers[PowerUpTimer::Shield] = c.timer;
        EXPECT_EQ(player->IsPowerUpVisible(PowerUpTimer::Shield, false), c.visible) << c.timer;
    }
    // There are three timers, so index 7 lies outside them and must answer false without reading
    // the array.
    EXPECT_FALSE(player->IsPowerUpVisible(7, true));
    EXPECT_EQ(stage->soundRequests[StageSound::Poing], 0);
    player->powerUpTimers[PowerUpTimer::Shield] = 0.05f;
    EXPECT_TRUE(player->IsPowerUpVisible(PowerUpTimer::Shield, true));
    EXPECT_EQ(stage->soundRequests[StageSound::Poing], 1);
    player->powerUpTimers[PowerUpTimer::Shield] = 10.0f;  // shown without blinking: no sound
    EXPECT_TRUE(player->IsPowerUpVisible(PowerUpTimer::Shield, true));
    EXPECT_EQ(stage->soundRequests[StageSound::Poing], 1);
}

TEST_F(PlayerLife, MessagesChangeWhatTheTableSays) {
    Player* player = MakePlayer();
    // Both entries start at a value the player does not have, so an answer that left one unwritten
    // would be noticed. The message fills in x and z, not the height.
    float position[2] = {-1.0f, -1.0f};
    player->x = 12.0f;
    EXPECT_EQ(player->OnMessage(GameMessage::GetPosition2D, 0, position), 0);
    EXPECT_FLOAT_EQ(position[0], 12.0f);
    EXPECT_FLOAT_EQ(position[1], -300.0f);

    player->OnMessage(GameMessage::AddRockets, 10, nullptr);
    EXPECT_EQ(player->rockets, 20);
    player->OnMessage(GameMessage::RocketFired, 0, nullptr);
    EXPECT_EQ(player->rockets, 19);

    player->health = player->energy = 5.0f;
    player->healthRegen = 8;
    player->energyRegen = 8;
    player->lives = 8;
    // The first pass raises each value from 8 to its ceiling of 9. The second finds it there: the
    // numbers stay at 9, and the regeneration messages refill health and energy instead.
    for (int i = 0; i < 2; ++i) {
        player->OnMessage(GameMessage::HealthRegenUp, 0, nullptr);
        player->OnMessage(GameMessage::EnergyRegenUp, 0, nullptr);
        player->OnMessage(GameMessage::ExtraLife, 0, nullptr);
    }
    EXPECT_EQ(player->healthRegen, 9);
    EXPECT_EQ(player->energyRegen, 9);
    EXPECT_EQ(player->lives, 9);
    EXPECT_FLOAT_EQ(player->health, 30.0f);  // the second of each, at the top level, fills up
    EXPECT_FLOAT_EQ(player->energy, 30.0f);

    // Numbers outside the player's row change nothing and answer 0.
    const std::int32_t before[] = {player->rockets, player->lives, player->score};
    for (std::int32_t message : {2, 3, 5, 6, 7, 9, 10, 11, 12, 14, 15, 16, 20, 21, 99})
        EXPECT_EQ(player->OnMessage(message, 5, position), 0) << message;
    EXPECT_EQ(player->rockets, before[0]);
    EXPECT_EQ(player->lives, before[1]);
    EXPECT_EQ(player->score, before[2]);
}

// Gun level has a floor of 1 and rockets a floor of 0, with no ceiling met at 30 and 99. The
// regeneration levels are held between 1 and 9, so -2 becomes 1 and 12 becomes 9.
TEST_F(PlayerLife, ProfileValuesOutOfRangeAreBroughtIntoIt) {
    struct Case {
        std::int32_t gunLevel, rockets, healthRegen, energyRegen;
        std::int32_t wantGun, wantRockets, wantHealthRegen, wantEnergyRegen;
    } cases[] = {
        {1, 10, 1, 1, 1, 10, 1, 1},   {0, 3, 0, 0, 1, 3, 1, 1},      {-7, -4, -2, 12, 1, 0, 1, 9},
        {30, 99, 9, 9, 30, 99, 9, 9}, {5, 0, 100, -100, 5, 0, 9, 1},
    };
    for (const Case& c : cases) {
        ProfileRecord record;
        record.score = 1234;
        record.gunLevel = c.gunLevel;
        record.rockets = c.rockets;
        record.healthRegen = c.healthRegen;
        record.energyRegen = c.energyRegen;
        record.lives = 2;
        // Replaces the player of the previous pass, which is deleted here; its pointer must not be
        // used afterwards.
        Player* player = MakePlayer(record);
        EXPECT_EQ(player->gunLevel, c.wantGun) << c.gunLevel;
        EXPECT_EQ(player->rockets, c.wantRockets) << c.rockets;
        EXPECT_EQ(player->healthRegen, c.wantHealthRegen) << c.healthRegen;
        EXPECT_EQ(player->energyRegen, c.wantEnergyRegen) << c.energyRegen;
        // A fresh record receives the progress, so the corrected values can be seen to come from
        // the player and not from the input record.
        ProfileRecord back;
        player->StoreProgress(back);
        EXPECT_EQ(back.score, 1234);
        EXPECT_EQ(back.gunLevel, c.wantGun);
        EXPECT_EQ(back.rockets, c.wantRockets);
        EXPECT_EQ(back.healthRegen, c.wantHealthRegen);
        EXPECT_EQ(back.energyRegen, c.wantEnergyRegen);
        EXPECT_EQ(back.lives, 2);
    }
}

// Rockets are halved with integer division, 5 to 2 and then 2 to 1, while gun and regeneration
// levels drop by one but not below 1. The first penalty is applied during construction and also
// restores the lives to 3; the second is called directly.
TEST_F(PlayerLife, DeathPenaltyLowersTheLevelsAndHalvesTheRockets) {
    ProfileRecord record;
    record.gunLevel = 4;
    record.rockets = 5;
    record.healthRegen = 1;
    record.energyRegen = 6;
    record.lives = -1;  // a profile out of lives starts with the penalty
    Player* player = MakePlayer(record);
    EXPECT_EQ(player->gunLevel, 3);
    EXPECT_EQ(player->rockets, 2);
    EXPECT_EQ(player->healthRegen, 1);
    EXPECT_EQ(player->energyRegen, 5);
    EXPECT_EQ(player->lives, 3);
    player->health = player->energy = 2.0f;
    player->dying = 1;
    player->gunLevel = 1;
    player->ApplyDeathPenalty();
    EXPECT_EQ(player->gunLevel, 1);
    EXPECT_EQ(player->rockets, 1);
    EXPECT_EQ(player->dying, 0);
    EXPECT_FLOAT_EQ(player->health, 30.0f);
    EXPECT_FLOAT_EQ(player->energy, 30.0f);
}

// The angles fan out symmetrically around 0, with a straight middle barrel when their number is
// odd. Levels below 1 behave like level 1, and levels above 5 keep the five-barrel fan.
TEST_F(PlayerLife, SpreadAnglesByGunLevel) {
    Player* player = MakePlayer();
    struct Case {
        std::int32_t gunLevel;
        float angles[6];  // barrels 0 to 5
    } cases[] = {
        {-3, {0, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0}},
        {2, {0.02f, -0.02f, 0, 0, 0, 0}},
        {3, {0.03f, 0, -0.03f, 0, 0, 0}},
        {4, {0.05f, 0.02f, -0.02f, -0.05f, 0, 0}},
        {5, {0.07f, 0.03f, 0, -0.03f, -0.07f, 0}},
        {40, {0.07f, 0.03f, 0, -0.03f, -0.07f, 0}},
    };
    for (const Case& c : cases) {
        player->gunLevel = c.gunLevel;
        // Barrel 5 is one past the widest fan, so each level is also asked for a barrel it does
        // not have; that answers 0, as does -1 below.
        for (int barrel = 0; barrel < 6; ++barrel)
            EXPECT_FLOAT_EQ(player->GetSpreadAngle(barrel), c.angles[barrel]) << c.gunLevel << " " << barrel;
        EXPECT_FLOAT_EQ(player->GetSpreadAngle(-1), 0.0f);
    }
}

// The stage's gun costs 30 / ((20.7 - 0.9 x gun level) x barrels x 20) energy a shot; the divisor
// would reach 0 at level 23 and turn negative beyond, so the level it uses is held at 22.
TEST_F(PlayerLife, TheShotCostStaysPositiveAtEveryGunLevel) {
    Player* player = MakeListedPlayer();
    struct Case {
        // Worked by hand, level 3 gives 30 / (18 x 3 x 20) = 0.0278, and level 22 and above give
        // 30 / (0.9 x 5 x 20) = 0.333, because barrels stop at five. Levels below 1 cost the same
        // as level 1.
        std::int32_t gunLevel;
        float cost;
    } cases[] = {
        {1, 30.0f / (19.8f * 1 * 20.0f)},   {3, 30.0f / (18.0f * 3 * 20.0f)}, {5, 30.0f / (16.2f * 5 * 20.0f)},
        {22, 30.0f / (0.9f * 5 * 20.0f)},   {23, 30.0f / (0.9f * 5 * 20.0f)}, {24, 30.0f / (0.9f * 5 * 20.0f)},
        {1000, 30.0f / (0.9f * 5 * 20.0f)}, {0, 30.0f / (19.8f * 1 * 20.0f)}, {-4, 30.0f / (19.8f * 1 * 20.0f)},
    };
    input.mouseButtons[MouseLeft] = KeyHeld;
    for (const Case& c : cases) {
        player->gunLevel = c.gunLevel;
        player->energy = 10.0f;
        // A negative cooldown makes the gun ready on every pass; otherwise the previous shot could
        // hold back the next one and no energy would be spent.
        stage->gunCooldown = -1.0f;
        stage->FireWeapons(kStep, &input);
        EXPECT_NEAR(10.0f - player->energy, c.cost, 1e-5f) << c.gunLevel;
    }
    // A drain larger than what is left stops at 0. The empty player then has the slow gun interval
    // of 0.4, while 1.01 energy is enough for 0.05.
    player->energy = 0.1f;
    player->DrainEnergy(5.0f);
    EXPECT_FLOAT_EQ(player->energy, 0.0f);
    EXPECT_FLOAT_EQ(player->GetGunInterval(), 0.4f);
    player->energy = 1.01f;
    EXPECT_FLOAT_EQ(player->GetGunInterval(), 0.05f);
    // Adding one to the largest 32-bit value would be signed overflow, so raising the level has to
    // leave it unchanged there.
    player->gunLevel = std::numeric_limits<std::int32_t>::max();
    player->RaiseGunLevel();
    EXPECT_EQ(player->gunLevel, std::numeric_limits<std::int32_t>::max());
}

// Both awards count, giving 100 + 5 + 25 = 130 in total and 30 for the stage, but the 5 produces
// no popup. The popup list is a global, so the null check relies on TearDown having cleared it
// after earlier tests.
TEST_F(PlayerLife, ScoreAddsToTheTotalAndTheStagePointsWithAPopupFromTenUp) {
    ProfileRecord record;
    record.score = 100;
    Player* player = MakePlayer(record);
    player->AddScore(5, 0, 0, 0);
    EXPECT_EQ(g_ScorePopups, nullptr);
    player->AddScore(25, 10.0f, 12.5f, 20.0f);
    EXPECT_EQ(player->score, 130);
    EXPECT_EQ(player->stagePoints, 30);
    ASSERT_NE(g_ScorePopups, nullptr);
    EXPECT_EQ(g_ScorePopups->text, "25");
    EXPECT_EQ(g_ScorePopups->next, nullptr);
}

// Position, health, a timer and the stage points are first moved off their starting values, so
// that the stage's reset has something to undo in each of them.
TEST_F(PlayerLife, TheStageSetsAndReadsThePlayerThroughItsInterface) {
    Player* player = MakeListedPlayer();
    ASSERT_EQ(stage->GetStagePlayer(), player);
    player->SetPosition(50.0f, 60.0f);
    player->SetHealth(3.0f);
    player->SetPowerUpTimer(PowerUpTimer::FreeRockets, 4.0f);
    player->SetPowerUpTimer(5, 4.0f);  // no such timer: ignored
    player->SetStagePoints(70);
    stage->ResetPlayerAndStats();  // the stage start: place, health, energy, timers, points
    EXPECT_FLOAT_EQ(player->x, 0.0f);
    EXPECT_FLOAT_EQ(player->z, -300.0f);
    EXPECT_FLOAT_EQ(player->Health(), 30.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 5.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::FreeRockets], -1.0f);
    EXPECT_EQ(player->stagePoints, 0);
    player->RaiseGunLevel();
    EXPECT_EQ(player->GunLevel(), 2);
    player->velocityX = 7.0f;
    // vz starts at 1 so that the 0 expected later must have been written by the call.
    float vx = 0.0f, vz = 1.0f;
    player->GetVelocity(&vx, &vz);
    EXPECT_FLOAT_EQ(vx, 7.0f);
    EXPECT_FLOAT_EQ(vz, 0.0f);
    EXPECT_FALSE(player->IsDying());
}

}  // namespace
