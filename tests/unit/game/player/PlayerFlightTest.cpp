// Flight from the keyboard: speed and bank limits, key pairs, slowing down, the field edges, the
// wing sound, and regeneration by level.
#include <cmath>

#include "tests/unit/game/player/PlayerTestSupport.h"

namespace {

// A power of two, so the step is exact in binary and 64 of them add up to exactly one second, with
// no rounding in the clock.
constexpr double kStep = 1.0 / 64.0;

// Gives each test a new player with the models mounted first; the first test checks that no asset
// problems result.
class PlayerFlight : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MountModels();
        player = MakePlayer();
    }
    Player* player = nullptr;
};

TEST_F(PlayerFlight, StartsAtItsPlaceWithFullHealthAndShield) {
    EXPECT_TRUE(player->assetProblems.empty());
    EXPECT_FLOAT_EQ(player->x, 0.0f);
    EXPECT_FLOAT_EQ(player->z, -300.0f);
    EXPECT_FLOAT_EQ(player->health, 30.0f);
    EXPECT_FLOAT_EQ(player->energy, 30.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 5.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::UnlimitedEnergy], -1.0f);
    EXPECT_FLOAT_EQ(player->powerUpTimers[PowerUpTimer::FreeRockets], -1.0f);
    EXPECT_EQ(player->GetGroup(), ObjectGroup::Player);
    EXPECT_EQ(player->GetListIndex(), ObjectList::PlayerSide);
    // Masks out the three flags that must all be set; other bits of instanceFlags may hold
    // anything.
    EXPECT_EQ(player->creature->instanceFlags & (InstanceEmit | InstanceDrawParticles | InstanceRegistered),
              InstanceEmit | InstanceDrawParticles | InstanceRegistered);
}

// The speed limit is 500 on each axis separately, so flying diagonally keeps 500 on both. Bank
// follows the sideways keys alone, negative to the left.
TEST_F(PlayerFlight, SpeedAndBankStopAtTheirLimits) {
    struct Case {
        std::initializer_list<BYTE> keys;
        float velocityX, velocityZ, bank;
    } cases[] = {
        {{DIK_UP}, 0, 500, 0},
        {{DIK_W}, 0, 500, 0},
        {{DIK_DOWN}, 0, -500, 0},
        {{DIK_S}, 0, -500, 0},
        {{DIK_LEFT}, -500, 0, -0.6f},
        {{DIK_A}, -500, 0, -0.6f},
        {{DIK_RIGHT}, 500, 0, 0.6f},
        {{DIK_D}, 500, 0, 0.6f},
        {{DIK_UP, DIK_DOWN}, 0, 500, 0},          // up wins
        {{DIK_LEFT, DIK_RIGHT}, -500, 0, -0.6f},  // left wins
        {{DIK_W, DIK_D}, 500, 500, 0.6f},
    };
    for (const Case& c : cases) {
        // A new player for each case, so no speed or bank carries over from the one before.
        owned.reset();
        player = MakePlayer();
        // Releases everything first, so the keys of the case count as newly pressed even if the
        // previous case held them too.
        Keys({});
        Keys(c.keys);
        Run(player, 64, kStep);  // a second: far past both limits
        EXPECT_FLOAT_EQ(player->velocityX, c.velocityX);
        EXPECT_FLOAT_EQ(player->velocityZ, c.velocityZ);
        EXPECT_NEAR(player->bank, c.bank, 1e-6f);
    }
}

TEST_F(PlayerFlight, ReleasedKeysStopThePlayerAndLevelTheBank) {
    player->velocityX = 100.0f;
    player->velocityZ = -100.0f;
    player->bank = 0.6f;
    player->Update(0.05, &input);  // 2000 x 0.05 = 100: exactly to rest, not past it
    EXPECT_FLOAT_EQ(player->velocityX, 0.0f);
    EXPECT_FLOAT_EQ(player->velocityZ, 0.0f);
    EXPECT_NEAR(player->bank, 0.57f, 1e-6f);
    // Half a second could take off 1000, yet the speed stays at 0 and does not swing the other
    // way. The bank levels at 0.6 a second: 0.57 - 0.3 = 0.27.
    player->Update(0.5, &input);
    EXPECT_FLOAT_EQ(player->velocityX, 0.0f);
    EXPECT_NEAR(player->bank, 0.27f, 1e-6f);
    player->bank = 0.6f;
    player->Update(1.0, &input);  // from full bank to level in one second, not past it
    EXPECT_FLOAT_EQ(player->bank, 0.0f);
    // The same from the other side: a full second could add 0.6 and tip the bank to 0.3, but it
    // stops at level.
    player->bank = -0.3f;
    player->Update(1.0, &input);
    EXPECT_FLOAT_EQ(player->bank, 0.0f);
}

TEST_F(PlayerFlight, ThePlayerStaysInsideTheField) {
    struct Case {
        std::initializer_list<BYTE> keys;
        float x, z;
    } cases[] = {
        {{DIK_UP, DIK_LEFT}, -350, 360},
        {{DIK_DOWN, DIK_RIGHT}, 350, -360},
    };
    for (const Case& c : cases) {
        owned.reset();
        player = MakePlayer();
        Keys({});
        Keys(c.keys);
        // Five seconds at 500 cover over 2400 units, far more than the 660 from the start at z =
        // -300 to the upper edge at 360, so the player must have been held at the edges.
        Run(player, 5 * 64, kStep);
        EXPECT_FLOAT_EQ(player->x, c.x);
        EXPECT_FLOAT_EQ(player->z, c.z);
    }
}

TEST_F(PlayerFlight, PositionFollowsTheVelocity) {
    player->velocityX = 100.0f;
    player->velocityZ = 300.0f;
    Keys({DIK_RIGHT, DIK_UP});
    player->Update(0.1, &input);  // velocities first reach 300 and 500, then move the player
    EXPECT_FLOAT_EQ(player->velocityX, 300.0f);
    EXPECT_FLOAT_EQ(player->velocityZ, 500.0f);
    // Moving by the new velocity gives 300 x 0.1 = 30 and -300 + 50 = -250; the old velocity would
    // have given 10 and -270.
    EXPECT_NEAR(player->x, 30.0f, 1e-4f);
    EXPECT_NEAR(player->z, -250.0f, 1e-4f);
}

TEST_F(PlayerFlight, HoldingWPlaysTheWingSoundOnceAndClimbs) {
    Keys({DIK_W});
    for (int i = 0; i < 10; ++i) {
        player->Update(kStep, &input);
        // Passing the same key again turns the press into a held key, so the later updates must
        // not ask for the sound again.
        Keys({DIK_W});
    }
    EXPECT_EQ(stage->soundRequests[StageSound::Wings], 1);
    EXPECT_GT(player->z, -300.0f);
    // W is let go first, so the second request comes from a new climb and not from the one still
    // going on.
    Keys({});
    Keys({DIK_UP});  // a fresh press of the other climb key
    player->Update(kStep, &input);
    EXPECT_EQ(stage->soundRequests[StageSound::Wings], 2);
}

TEST_F(PlayerFlight, ClimbingSwitchesTheTrailsOnAndTheCreatureToItsClimbPose) {
    const int up = player->creatureModel->FindAnimation("UP");
    const int down = player->creatureModel->FindAnimation("DOWN");
    // Switched on by hand, so the last check can show that descending leaves it alone.
    player->creature->emitterStates[2].enabled = 1;
    Keys({DIK_UP});
    player->Update(kStep, &input);
    EXPECT_EQ(player->creature->nextAnimation, up);
    EXPECT_EQ(player->creature->emitterStates[0].enabled, 1u);
    EXPECT_EQ(player->creature->emitterStates[1].enabled, 1u);
    // Keys replaces the whole set of held keys. Up wins over Down, so the DOWN pose could not
    // appear if Up were still held.
    Keys({DIK_DOWN});
    player->Update(kStep, &input);
    EXPECT_EQ(player->creature->nextAnimation, down);
    EXPECT_EQ(player->creature->emitterStates[0].enabled, 0u);
    EXPECT_EQ(player->creature->emitterStates[1].enabled, 0u);
    EXPECT_EQ(player->creature->emitterStates[2].enabled, 1u);  // only the two trails are switched
}

TEST_F(PlayerFlight, RegenerationFollowsTheLevels) {
    struct Case {
        std::int32_t healthRegen, energyRegen;
        bool firing;
        float health, energy;  // one second from 10 and 10
    } cases[] = {
        {1, 1, false, 10.25f, 11.0f}, {4, 5, false, 11.0f, 15.0f}, {9, 9, false, 12.25f, 19.0f},
        {9, 9, true, 12.25f, 10.0f},  {1, 1, true, 10.25f, 10.0f},
    };
    for (const Case& c : cases) {
        // The cases share one player, so health and energy go back to 10 before each.
        player->health = player->energy = 10.0f;
        player->healthRegen = c.healthRegen;
        player->energyRegen = c.energyRegen;
        input.mouseButtons[MouseLeft] = c.firing ? KeyHeld : 0;
        Run(player, 64, kStep);
        EXPECT_NEAR(player->health, c.health, 1e-4f) << c.healthRegen;
        EXPECT_NEAR(player->energy, c.energy, 1e-4f) << c.energyRegen << " firing " << c.firing;
    }
    // The last case was firing, which would keep energy at 29. The levels are still 1 and 1 from
    // that case, so health would reach 30.15 and is cut to 30, while energy arrives at exactly 30.
    input.mouseButtons[MouseLeft] = 0;
    player->health = 29.9f;
    player->energy = 29.0f;
    Run(player, 64, kStep);
    EXPECT_FLOAT_EQ(player->health, 30.0f);
    EXPECT_FLOAT_EQ(player->energy, 30.0f);
}

}  // namespace
