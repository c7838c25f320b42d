// The hit outline from the creature's tags and its tests against enemies, enemy shots and pickups;
// the drawing of the four models; the muzzle flash; and a player whose data lacks a piece.
#include <cmath>

#include "engine/core/RenderDevice.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/visuals/Bullet.h"
#include "tests/unit/game/player/PlayerTestSupport.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

// Checks where the player's outline and models end up in the world, by comparing hit points,
// reported collisions and recorded draw calls with positions worked out from the creature's tag
// table. Draw places the tags and the next Update builds the outline from them and reports what it
// touches, so most tests depend on that order. Others leave the drawing out, or mount archives
// with pieces missing, to reach the fallback positions. The stage and the collision list live for
// a whole test, so tests with several passes clear them by hand.
constexpr double kStep = 1.0 / 64.0;
constexpr float kPi = 3.14159265f;

// The world position of creature tag frame k for a level player at (x, z).
D3DXVECTOR3 TagAt(int frame, float x, float z) {
    // Tag frames count from 1 and the table from 0. Height is taken unchanged because the player
    // flies at y = 0, and no rotation is applied, so this does not hold for a banked player.
    const float* t = playertest::kCreatureTags[frame - 1];
    return D3DXVECTOR3(t[0] + x, t[1], t[2] + z);
}

class PlayerShape : public PlayerTest {
protected:
    // An active enemy with a circle of radius r at (x, z) in the given list.
    Enemy* AddEnemy(float x, float z, float r, std::int32_t list) {
        // The radius is used for both the visual and the collider. The list passed here decides
        // whether the player meets the object as an enemy or as a pickup.
        auto* enemy =
            new Enemy(new StraightMover(x, z, 0, 0), new TestVisual(r), nullptr, new CircleCollider(r), 5, list, 0);
        stage->AddObject(enemy);
        enemy->Draw();  // switches it on
        return enemy;
    }
    // Unlike an enemy, a shot is found by the outline test without having been drawn first.
    Bullet* AddShot(float x, float z) {
        auto* shot = new Bullet(10, x, z, 0.0f, -1.0f, 0.0f, 2);
        stage->AddObject(shot);
        return shot;
    }
    // Returns a reference to the live recording, so its contents change with the next clear or
    // draw.
    const std::vector<D3D9RecordedDraw>& Draws() { return Recording().draws; }
    // Direct3D matrices for row vectors keep the translation in the fourth row.
    static D3DXVECTOR3 Translation(const D3D9RecordedDraw& d) {
        return D3DXVECTOR3(d.world._41, d.world._42, d.world._43);
    }
    static void ExpectNear(const D3DXVECTOR3& v, const D3DXVECTOR3& want, const char* what) {
        EXPECT_NEAR(v.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(v.y, want.y, 1e-3f) << what;
        EXPECT_NEAR(v.z, want.z, 1e-3f) << what;
    }
    // Searches for part of a message, so tests need not repeat the full wording. It reads the
    // player held in owned and therefore works after MakePlayer, not after MakeListedPlayer.
    bool Reports(const std::string& piece) {
        for (const std::string& line : owned->assetProblems)
            if (line.find(piece) != std::string::npos) return true;
        return false;
    }
};

// With the player at (40, -300), the tags' x range of -50 to 50 becomes -10 to 90, and their z
// range of -27 to 40 becomes -327 to -260. The position is set before Draw, since the tags are
// placed by it.
TEST_F(PlayerShape, TheOutlineIsRebuiltFromTheTagsOfTheLastDrawing) {
    MountModels();
    Player* player = MakePlayer();
    player->x = 40.0f;
    player->Draw();
    player->Update(kStep, &input);
    ASSERT_EQ(player->hitShape->count, 15);
    for (int i = 0; i < 15; ++i) {
        const D3DXVECTOR3 want = TagAt(Player::OutlineTags[i], 40.0f, -300.0f);
        EXPECT_NEAR(player->hitShape->points[i].x, want.x, 1e-3f) << i;
        EXPECT_NEAR(player->hitShape->points[i].z, want.z, 1e-3f) << i;
    }
    // First and last point come from the same tag, so they must be equal to the bit.
    EXPECT_EQ(player->hitShape->points[14].x, player->hitShape->points[0].x);  // closed by tag 4
    EXPECT_NEAR(player->hitShape->minX, -10.0f, 1e-3f);
    EXPECT_NEAR(player->hitShape->maxX, 90.0f, 1e-3f);
    EXPECT_NEAR(player->hitShape->minZ, -327.0f, 1e-3f);
    EXPECT_NEAR(player->hitShape->maxZ, -260.0f, 1e-3f);
}

TEST_F(PlayerShape, TheOutlineFindsEnemiesShotsAndPickupsInThatOrder) {
    MountModels();
    Player* player = MakeListedPlayer();
    // Objects are added in the reverse of the expected order, so the order of the reports cannot
    // simply follow that of creation.
    Enemy* pickup = AddEnemy(-20.0f, -300.0f, 3.0f, ObjectList::Pickups);
    Bullet* shot = AddShot(0.0f, -295.0f);
    Enemy* enemy = AddEnemy(0.0f, -290.0f, 5.0f, ObjectList::Enemies);
    AddEnemy(200.0f, 200.0f, 5.0f, ObjectList::Enemies);  // far away
    AddShot(0.0f, -200.0f);                               // in front of the beak
    player->Draw();
    player->Update(kStep, &input);
    ASSERT_EQ(collisions.size(), 3u);
    EXPECT_EQ(collisions[0], std::make_pair(static_cast<GameObject*>(player), static_cast<GameObject*>(enemy)));
    EXPECT_EQ(collisions[1], std::make_pair(static_cast<GameObject*>(player), static_cast<GameObject*>(shot)));
    EXPECT_EQ(collisions[2], std::make_pair(static_cast<GameObject*>(player), static_cast<GameObject*>(pickup)));
}

// Before the first drawing, and for as long as nothing draws (a lost device), the creature's
// tags have not been placed; the outline is then taken at the player's own position, not at
// the origin where frames of no drawing would put it.
TEST_F(PlayerShape, UpdatesWithoutADrawingTestTheOutlineAtThePlayer) {
    MountModels();
    Player* player = MakeListedPlayer();
    // An outline wrongly left around the origin would touch this circle; the player itself is 300
    // away.
    AddEnemy(0.0f, 0.0f, 20.0f, ObjectList::Enemies);
    Run(player, 100, kStep);
    EXPECT_TRUE(collisions.empty());
    // Without placed tags, all the corners fall together on one point, the player's position.
    for (int i = 0; i < 15; ++i) {
        EXPECT_FLOAT_EQ(player->hitShape->points[i].x, 0.0f);
        EXPECT_FLOAT_EQ(player->hitShape->points[i].z, -300.0f);
    }
    // The circle's centre is 5 from that point and its radius is 10, so even an outline shrunk to
    // a point is still hit.
    Enemy* near = AddEnemy(0.0f, -295.0f, 10.0f, ObjectList::Enemies);
    player->Update(kStep, &input);
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].second, near);
    float mx, my, mz;
    // The fallback muzzle uses the player's position in place of the seat and adds the usual 10 up
    // and 10 back.
    player->GetMuzzlePosition(&mx, &my, &mz);
    ExpectNear(D3DXVECTOR3(mx, my, mz), D3DXVECTOR3(0.0f, 10.0f, -310.0f), "muzzle before a drawing");
}

// The models are recorded in a fixed order that the indices below rely on. The seat tag (0, 8, 3)
// puts the rider at (0, 8, -297) and the gun, offset by 10 up and 10 back, at (0, 18, -307);
// turning the aim does not move that point.
TEST_F(PlayerShape, FourModelsAreDrawnAtTheirTags) {
    MountModels();
    Player* player = MakePlayer();
    player->aimAngle = kPi / 2;
    D3D9ClearRecording(GetDevice());
    player->Draw();
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 5u);  // creature, rider, two pods, gun
    for (const D3D9RecordedDraw& d : draws) EXPECT_EQ(d.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
    ExpectNear(Translation(draws[0]), D3DXVECTOR3(0, 0, -300), "creature");
    ExpectNear(Translation(draws[1]), TagAt(Player::SeatTag, 0, -300), "rider");
    ExpectNear(Translation(draws[2]), TagAt(Player::LeftPodTag, 0, -300), "left pod");
    ExpectNear(Translation(draws[3]), TagAt(Player::RightPodTag, 0, -300), "right pod");
    const D3DXVECTOR3 seat = TagAt(Player::SeatTag, 0, -300);
    ExpectNear(Translation(draws[4]), D3DXVECTOR3(seat.x, seat.y + 10, seat.z - 10), "gun at the muzzle");
    // For a yaw by angle a, _11 is cos a and _13 is -sin a, which makes 0 and -1 at a quarter
    // turn.
    EXPECT_NEAR(draws[4].world._11, 0.0f, 1e-5f);  // yawed a quarter turn by the aim angle
    EXPECT_NEAR(draws[4].world._13, -1.0f, 1e-5f);

    float px, pz;
    player->GetRocketPodPosition(&px, &pz, 0);
    EXPECT_NEAR(px, -26.0f, 1e-3f);
    // Index 0 means the left pod; a number as far out as 7 answers with the right one.
    player->GetRocketPodPosition(&px, &pz, 7);
    EXPECT_NEAR(px, 26.0f, 1e-3f);
    EXPECT_NEAR(pz, -295.0f, 1e-3f);
}

// Five draws are the full set and three are creature, rider and gun. Pods appear with rockets in
// stock or with the free-rockets timer above 0; a timer at exactly 0 does not count. Dying or
// having negative lives leaves the creature alone.
TEST_F(PlayerShape, PodsOnlyWithRocketsAndOnlyTheCreatureWhileDead) {
    MountModels();
    Player* player = MakePlayer();
    struct Case {
        std::int32_t rockets;
        float freeRockets;
        std::uint8_t dying;
        std::int32_t lives;
        std::size_t draws;
    } cases[] = {
        {3, -1, 0, 3, 5}, {0, -1, 0, 3, 3}, {0, 2.0f, 0, 3, 5}, {0, 0.0f, 0, 3, 3}, {3, -1, 1, 2, 1}, {3, -1, 0, -1, 1},
    };
    for (const Case& c : cases) {
        player->rockets = c.rockets;
        player->powerUpTimers[PowerUpTimer::FreeRockets] = c.freeRockets;
        player->dying = c.dying;
        player->lives = c.lives;
        D3D9ClearRecording(GetDevice());
        player->Draw();
        EXPECT_EQ(Draws().size(), c.draws)
            << c.rockets << " " << c.freeRockets << " " << int(c.dying) << " " << c.lives;
    }
}

// The roll is opposite in sign to the bank and follows a cosine curve up to 0.6. With t = bank /
// 0.6 it is -0.6 x (1 - cos(pi x t)) / 2, so a bank of 0.15 gives t = 0.25 and a roll of about
// -0.088, less than a linear roll would be.
TEST_F(PlayerShape, TheBankRollsTheCreatureEased) {
    MountModels();
    Player* player = MakePlayer();
    struct Case {
        float bank, roll;
    } cases[] = {
        {0.0f, 0.0f}, {0.6f, -0.6f}, {-0.6f, 0.6f}, {0.3f, -0.3f}, {0.15f, -0.6f * (1.0f - std::cos(kPi / 4)) / 2},
    };
    for (const Case& c : cases) {
        player->bank = c.bank;
        D3D9ClearRecording(GetDevice());
        player->Draw();
        const D3D9RecordedDraw& creature = Draws().at(0);
        // A roll about z puts its cosine in _11 and its sine in _12, so atan2 recovers the angle
        // with its sign.
        EXPECT_NEAR(std::atan2(creature.world._12, creature.world._11), c.roll, 1e-5f) << c.bank;
        const D3D9RecordedDraw& rider = Draws().at(1);  // the rider leans with it
        EXPECT_NEAR(std::atan2(rider.world._12, rider.world._11), c.roll, 1e-5f) << c.bank;
    }
}

TEST_F(PlayerShape, TheMuzzleFlashBurstsAheadOfTheGun) {
    MountModels();
    Player* player = MakePlayer();
    player->Draw();
    ParticleSystem* particles = ParticleSystem::Instance();
    // The five particles expected below are the count at full quality, so the test stops here if
    // the factor differs.
    ASSERT_FLOAT_EQ(GetParticleQualityFactor(), 1.0f);
    const std::uint16_t before = particles->activeCount;
    EXPECT_EQ(player->OnMessage(GameMessage::MuzzleFlash, 0, nullptr), 0);
    EXPECT_EQ(particles->activeCount, before + 5);
    const D3DXVECTOR3 seat = TagAt(Player::SeatTag, 0, -300);
    // The burst appears 20 ahead of the muzzle in z, at (0, 18, -287). The head of the active list
    // is taken to be one of the new particles.
    ExpectNear(particles->active->position, D3DXVECTOR3(seat.x, seat.y + 10, seat.z - 10 + 20), "burst");
}

// Each of the four models left out or damaged: the problem is named at construction, and the
// player flies, is hit, draws the rest and fires without the piece.
TEST_F(PlayerShape, AMissingOrDamagedModelGivesAPlayerWithoutThatPiece) {
    struct Case {
        const char* file;
        bool damaged;
        // A complete player makes five draws. Losing the creature, rider or gun leaves four, while
        // the rocket model serves both pods and its loss leaves three.
        std::size_t draws;
    } cases[] = {
        {"pteranodon.avr2", false, 4}, {"stand1.avr2", false, 4},    {"gun1.avr2", false, 4},
        {"rocket1.avr2", false, 3},    {"pteranodon.avr2", true, 4}, {"gun1.avr2", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.damaged ? " damaged" : " missing"));
        // The player goes before the cached resources and the archive manager, the same order as
        // in TearDown. A model still cached from the previous pass could otherwise hide the one
        // that is now missing.
        owned.reset();
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        if (c.damaged) {
            // Three bytes are too few for a model, so the file is found in the archive but cannot
            // be loaded.
            MountModels({{c.file, archive_fixtures::Bytes{1, 2, 3}}});
        } else {
            MountModels({}, {c.file});
        }
        Player* player = MakePlayer();
        ASSERT_EQ(player->assetProblems.size(), 1u);
        EXPECT_TRUE(Reports(c.file));
        player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
        Keys({DIK_UP, DIK_LEFT});
        for (int i = 0; i < 8; ++i) {
            player->Update(kStep, &input);
            // Cleared before each drawing, so the count after the loop covers the last frame
            // alone.
            D3D9ClearRecording(GetDevice());
            player->Draw();
            // Naming the same keys again drops their pressed bit, so later frames see them as held
            // and not as newly pressed.
            Keys({DIK_UP, DIK_LEFT});
        }
        EXPECT_EQ(Draws().size(), c.draws);
        EXPECT_GT(player->z, -300.0f);
        player->OnMessage(GameMessage::MuzzleFlash, 0, nullptr);
        float mx, my, mz;
        player->GetMuzzlePosition(&mx, &my, &mz);
        EXPECT_TRUE(std::isfinite(mx) && std::isfinite(my) && std::isfinite(mz));
        Enemy* enemy = AddEnemy(player->x, player->z, 8.0f, ObjectList::Enemies);
        // Reports from the flight above are dropped, so the single entry expected next belongs to
        // the enemy just placed on the player.
        collisions.clear();
        Keys({});
        player->Update(kStep, &input);
        ASSERT_EQ(collisions.size(), 1u);  // still hittable
        EXPECT_EQ(collisions[0].second, enemy);
        player->OnMessage(GameMessage::Damage, 40, nullptr);
        // 40 steps are 0.625 s, past the half second a death lasts.
        Run(player, 40, kStep);
        EXPECT_EQ(player->dying, 0);  // died and came back
        // The stage outlives the pass, and an enemy left in its list could be reported against the
        // next player.
        stage->ClearList(ObjectList::Enemies);
    }
}

// Here the creature does load but lacks parts. Each absent animation is a problem of its own,
// whereas too few tags or emitters give one problem stating the number found, hence the comparison
// of list sizes.
TEST_F(PlayerShape, ACreatureWithoutAnimationsTagsOrEmittersIsReportedAndStillFlies) {
    struct Case {
        ModelFileData data;
        std::vector<std::string> named;
    } cases[] = {
        {playertest::CreatureData(15, 3, {"IDLE"}), {"\"UP\"", "\"DOWN\"", "\"DEATH\""}},
        {playertest::CreatureData(15, 3, {"UP", "DEATH"}), {"\"IDLE\"", "\"DOWN\""}},
        {playertest::CreatureData(15, 3, {}), {"\"IDLE\"", "\"UP\"", "\"DOWN\"", "\"DEATH\""}},
        {playertest::CreatureData(5, 3), {"5 tags"}},
        {playertest::CreatureData(0, 3), {"0 tags"}},
        {playertest::CreatureData(15, 1), {"1 emitters"}},
        {playertest::CreatureData(15, 0), {"0 emitters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.front());
        owned.reset();
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        MountModels({{"pteranodon.avr2", playertest::FileBytes(c.data)}});
        Player* player = MakePlayer();
        ASSERT_NE(player->creature, nullptr);
        EXPECT_EQ(player->assetProblems.size(), c.named.size());
        for (const std::string& piece : c.named) EXPECT_TRUE(Reports(piece)) << piece;
        player->powerUpTimers[PowerUpTimer::Shield] = -1.0f;
        // Climbing, diving and level flight are each updated and drawn, so that the animations a
        // case leaves out are asked for as well.
        for (auto keys : {std::initializer_list<BYTE>{DIK_UP}, {DIK_DOWN}, {}}) {
            Keys(keys);
            player->Update(kStep, &input);
            player->Draw();
        }
        player->OnMessage(GameMessage::Damage, 40, nullptr);
        Run(player, 40, kStep);
        player->Draw();
        EXPECT_EQ(player->dying, 0);
        EXPECT_TRUE(std::isfinite(player->hitShape->minX));
        // The short cases have 5 and 0 tags, so tag 7 is absent in both and its corner must fall
        // back to the player's position.
        if (c.data.header.tagCount < 15) {
            // The outline corners without a tag are taken at the player.
            EXPECT_FLOAT_EQ(player->hitShape->points[3].x, player->x);  // tag 7
            EXPECT_FLOAT_EQ(player->hitShape->points[3].z, player->z);
        }
    }
}

}  // namespace
