// The boss beam on its own: what each kind of object meets inside its triangle (a player bullet
// absorbed unscored, a rocket exploding with its flashes, a player losing its shield and taking
// the beam's blow), the pure query that finds nothing, its position answer, and its four strips
// with their render states, vertices, colours and scrolling texture coordinates.
#include <cstring>
#include <vector>

#include "engine/core/TextureResource.h"
#include "projects/game/visuals/FlashVisual.h"
#include "tests/unit/game/content/BossScene.h"
#include "tests/unit/game/visuals/VisualTestSupport.h"

namespace {

using bosstest::BossScene;
using visualtest::Corner;
using visualtest::CornersOf;

// A fixture on the boss scene that works with beams alone: no test here starts the boss wave.
// Tests that need the stage's own collision walk put a beam in play through `ListedBeam`; the
// others use a local or freshly built beam.
class BossBeamTest : public BossScene {
protected:
    // Set in the constructor because googletest runs it before `SetUp`. The drawing tests read
    // vertex contents back through `CornersOf`, not just the draw calls.
    BossBeamTest() { recordVertexData = true; }

    // A listed beam whose triangle is (-100, 0), (100, 0), (0, 200).
    BossBeam* ListedBeam() {
        // The beam goes into the stage's enemy list and no test deletes it, so the returned
        // pointer is only for looking at it or querying it.
        auto* beam = new BossBeam;
        beam->Place(-100, 0, 100, 0, 0, 200);
        stage->AppendObject(beam);
        return beam;
    }
    const D3D9Recording& Recording() { return *D3D9GetRecording(GetDevice()); }
};

TEST_F(BossBeamTest, StartsOffTheFieldWithItsTextureAndGivesItBackOnDeletion) {
    auto* beam = new BossBeam;
    ASSERT_NE(beam->texture, nullptr);
    // Kept apart from the beam because `beam->texture` can't be read once the beam is deleted,
    // while the count is checked after that.
    ArchiveEntry* entry = beam->texture->entry;
    const std::int32_t held = entry->refCount;  // the beam's reference, and the stage's preload's
    ASSERT_GE(held, 1);
    EXPECT_EQ(beam->Owner(), nullptr);
    EXPECT_EQ(beam->GetGroup(), ObjectGroup::Beam);
    EXPECT_EQ(beam->GetListIndex(), ObjectList::Enemies);
    EXPECT_EQ(beam->shape->count, 4);
    Bullet shot(1, 0, 0, 0, 1, 300, 1);
    EXPECT_FALSE(beam->TestPoint(0, 0, 1, &shot));  // nothing in play reaches (0, 600)..(100, 700)
    // A hit far outside the field shows that a new beam already has a real triangle parked out of
    // reach, not an empty one that rejects every point.
    EXPECT_TRUE(beam->TestPoint(10, 690, 1, &shot));
    delete beam;
    EXPECT_EQ(entry->refCount, held - 1);
}

TEST_F(BossBeamTest, APlayerBulletIsAbsorbedWithTheHitSoundAndScoresNothing) {
    ListedBeam();
    struct Case {
        std::uint8_t kind;
        float x, z;
        bool absorbed;
        int hitSounds;
    };
    // The triangle narrows as z grows: its half width is 100 * (1 - z / 200). At z = 20 that is
    // 90, so x = 40 is inside; at z = 150 it is 25, so x = 90 is outside though still within the
    // bounding box.
    const Case cases[] = {
        {1, 0, 50, true, 1},     // the player's bullet inside the triangle
        {3, 40, 20, true, 1},    //
        {1, 0, -50, false, 0},   // below the line A-B
        {1, 90, 150, false, 0},  // beside the triangle, inside its box
        {12, 0, 50, false, 0},   // an enemy's bullet does not test the enemies at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " at " << c.x << ", " << c.z);
        // Both shot lists are emptied for each case, since a bullet that survived an earlier one
        // would keep its list non-empty and make the next look unabsorbed.
        stage->ClearList(ObjectList::PlayerShots);
        stage->ClearList(ObjectList::EnemyShots);
        // Sounds add up over the whole test, so each case compares the count before and after its
        // own update.
        const int hitsBefore = Sounds(StageSound::EnemyHit);
        auto* bullet = new Bullet(c.kind, c.x, c.z, 0, 1, 1, 1);
        // Read before the update, which may remove the bullet; afterwards only the list is looked
        // at, not the bullet.
        const std::int32_t list = bullet->GetListIndex();
        stage->AddObject(bullet);
        stage->UpdateList(1.0 / 60, &input, list);
        EXPECT_EQ(stage->lists[list] == nullptr, c.absorbed);
        EXPECT_EQ(Sounds(StageSound::EnemyHit) - hitsBefore, c.hitSounds);
        EXPECT_EQ(player->score, 0);
        EXPECT_EQ(stage->gunHits, 0);
        EXPECT_EQ(stage->kills, 0);
    }
}

TEST_F(BossBeamTest, ARocketExplodesInTheBeamWithAWhiteToBlueFlashAndAScreenFlash) {
    ListedBeam();
    auto* rocket =
        new Enemy(new StraightMover(20, 60, 0, 100), nullptr, nullptr, new Collider, 1, ObjectList::PlayerSide, 0);
    // Nothing is drawn in this test, so the rocket is switched on by hand.
    rocket->active = 1;
    stage->AddObject(rocket);
    stage->UpdateList(1.0 / 60, &input, ObjectList::PlayerSide);
    EXPECT_EQ(rocket->hp, 0);
    EXPECT_EQ(Sounds(StageSound::Explode), 1);
    EXPECT_EQ(Sounds(StageSound::Shockwave), 1);
    // Must stop the test on failure, because the next line takes the head of this list as the
    // flash.
    ASSERT_EQ(CountList(ObjectList::Effects), 1);
    auto* flash = static_cast<Enemy*>(stage->lists[ObjectList::Effects]);
    D3DXVECTOR3 at;
    flash->mover->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 20);
    EXPECT_FLOAT_EQ(at.z, 60);
    auto* look = static_cast<FlashVisual*>(flash->visual.get());
    // The fourth component falls from 1 to 0 along with the change of colour, so the flash also
    // fades out.
    const float from[4] = {1, 1, 1, 1}, to[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(look->fromColour[i], from[i]) << i;
        EXPECT_EQ(look->toColour[i], to[i]) << i;
    }
    // Duration and size are held to ranges, not to exact values.
    EXPECT_GE(look->duration, 0.5f);
    EXPECT_LE(look->duration, 1.1f);
    EXPECT_GE(look->size, 200.0f);
    EXPECT_LE(look->size, 300.0f);
    EXPECT_EQ(fader->mode, FaderMode::Flash);
    EXPECT_EQ(fader->flashColour, 1);
    EXPECT_FLOAT_EQ(fader->duration, 0.5f);
    // The screen flash starts 0.35 into its 0.5, so only the last 0.15 of the fade is left to
    // show.
    EXPECT_FLOAT_EQ(fader->elapsed, 0.35f);
    EXPECT_EQ(player->score, 0);
}

TEST_F(BossBeamTest, APointQueryWithoutAnotherObjectFindsNothing) {
    BossBeam* beam = ListedBeam();
    // The point is well inside the triangle, so the answer comes from the missing object and not
    // from the geometry.
    EXPECT_FALSE(beam->TestPoint(0, 50, 1, nullptr));
    EXPECT_FALSE(stage->TestPointList(ObjectList::Enemies, 0, 50, 0, nullptr));
    // Another enemy inside is hit, with no effect.
    Enemy other(new FixedMover(0, 0, 50), nullptr, nullptr, new Collider, 5, ObjectList::Enemies, 0);
    // True reports only that the point lies in the beam; the checks below show that a hit needn't
    // cause damage or sound.
    EXPECT_TRUE(beam->TestPoint(0, 50, 1, &other));
    EXPECT_EQ(other.hp, 5);
    EXPECT_EQ(Sounds(StageSound::EnemyHit) + Sounds(StageSound::Explode), 0);
}

TEST_F(BossBeamTest, APlayerInTheBeamLosesItsShieldAndTakesTheBlowInThatFrame) {
    struct Case {
        int difficulty;
        float shield;
        float px, pz;  // centre of the player's outline
        bool inside;
        std::int32_t damage;
    };
    // The expected blow is 22 + 11 * difficulty: 22 at 0, 33 at 1 and 55 at 3. A shield of -1
    // means none is running, and the blow is the same with or without one. At (100, 10) the
    // outline spans x 85 to 115 and z -5 to 25, so it covers the beam's corner (100, 0).
    const Case cases[] = {
        {0, 5.0f, 0, 20, true, 22},  {3, 5.0f, 0, 20, true, 55},   {0, -1.0f, 0, 20, true, 22},
        {0, 5.0f, 0, -40, false, 0}, {1, 5.0f, 100, 10, true, 33},  // touching a corner only
    };
    BossBeam* beam = ListedBeam();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.difficulty << " at " << c.px << ", " << c.pz);
        stage->difficulty = c.difficulty;
        // Damage list, health and shield are set afresh for each case, so one recorded blow can
        // only come from this case's query.
        player->damages.clear();
        player->health = 30;
        player->powerUpTimers[PowerUpTimer::Shield] = c.shield;
        // Five points for a square: the last repeats the first to close the outline.
        Polygon outline(5);
        const float corners[5][2] = {{-15, -15}, {15, -15}, {15, 15}, {-15, 15}, {-15, -15}};
        for (int i = 0; i < 5; ++i) outline.SetPoint(i, c.px + corners[i][0], c.pz + corners[i][1]);
        // The query itself strips the shield and deals the blow; no update of the stage is run.
        EXPECT_EQ(stage->TestPolygonList(ObjectList::Enemies, &outline, player), c.inside);
        if (c.inside) {
            EXPECT_EQ(player->powerUpTimers[PowerUpTimer::Shield], -1.0f);
            ASSERT_EQ(player->damages.size(), 1u);
            EXPECT_EQ(player->damages[0], c.damage);
            // Health is not held at 0: the 55 blow takes 30 down to -25.
            EXPECT_FLOAT_EQ(player->health, 30.0f - c.damage);  // the shield was gone before the blow
        } else {
            EXPECT_EQ(player->powerUpTimers[PowerUpTimer::Shield], c.shield);
            EXPECT_TRUE(player->damages.empty());
        }
    }
    // Anything but the player meets the beam without effect; a missing outline meets nothing.
    Enemy other(new FixedMover(0, 0, 50), nullptr, nullptr, new Collider, 5, ObjectList::Enemies, 0);
    Polygon middle(4);
    middle.SetPoint(0, -5, 40);
    middle.SetPoint(1, 5, 40);
    middle.SetPoint(2, 0, 50);
    middle.SetPoint(3, -5, 40);
    EXPECT_TRUE(beam->TestPolygon(&middle, &other));
    EXPECT_EQ(other.hp, 5);
    EXPECT_FALSE(beam->TestPolygon(nullptr, player));
}

TEST_F(BossBeamTest, AnswersPositionQueriesWithTheMiddleOfItsLineAndIgnoresDamage) {
    BossBeam beam;
    beam.Place(-100, 40, 60, 80, 0, 300);
    // Filled with 7 so that a component the beam failed to write would show, above all the height,
    // which must come back as 0.
    float flat[2] = {7, 7};
    float full[3] = {7, 7, 7};
    EXPECT_EQ(beam.OnMessage(GameMessage::GetPosition2D, 0, flat), 0);
    EXPECT_EQ(beam.OnMessage(GameMessage::GetPosition3D, 0, full), 0);
    // The middle of A (-100, 40) and B (60, 80) is (-20, 60); the third corner (0, 300) has no
    // part in it.
    EXPECT_FLOAT_EQ(flat[0], -20);
    EXPECT_FLOAT_EQ(flat[1], 60);
    EXPECT_FLOAT_EQ(full[0], -20);
    EXPECT_FLOAT_EQ(full[1], 0);
    EXPECT_FLOAT_EQ(full[2], 60);
    EXPECT_EQ(beam.OnMessage(GameMessage::Damage, 100000, nullptr), 0);
    EXPECT_EQ(beam.OnMessage(GameMessage::GetHp, 0, nullptr), 0);
    EXPECT_EQ(beam.OnMessage(GameMessage::GetPosition3D, 0, nullptr), 0);  // no buffer: nothing written
    Bullet shot(1, 0, 0, 0, 1, 300, 1);
    // Half a unit from the middle of A-B towards the third corner, so just inside the triangle.
    EXPECT_TRUE(beam.TestPoint(-20, 60.5f, 1, &shot));  // damage left the beam in place
}

TEST_F(BossBeamTest, DrawsFourStripsOfGlowAndCoreWithTheirStatesAndScroll) {
    BossBeam beam;
    beam.Place(30, 40, -30, -40, 0, 0);  // A - B = (60, 80): n = (0.6, 0.8), side q = (0.8, -0.6)
    EXPECT_TRUE(beam.Update(1.0 / 16, &input));
    // A sixteenth of a second gives 0.25, so the scroll runs at 4 per second; both numbers are
    // exact in binary.
    ASSERT_FLOAT_EQ(beam.scroll, 0.25f);
    D3DXMATRIX skewed;
    // The world matrix and the states below are deliberately set to the opposite of what the beam
    // needs, so the checks pass only if `Draw` sets them itself.
    D3DXMatrixTranslation(&skewed, 5, 6, 7);
    GetDevice()->SetTransform(D3DTS_WORLD, &skewed);
    GetDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    GetDevice()->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    D3D9ClearRecording(GetDevice());
    EXPECT_TRUE(beam.Draw());

    // The two glow strips reach 10 q = (8, -6) to either side of the line, fading from red to the
    // same red with zero alpha, and their u moves by -0.25 and +0.25, so they scroll in opposite
    // directions. The two core strips lie 2.5 q = (2, -1.5) to either side. At B their v is the
    // scroll, 0.25, and -1.5 times it, -0.375; at A it is 6 and 2 more.
    const std::uint32_t clear = 0x00FF0000, red = 0xFFFF0000, gold = 0xFFFFCD37;
    // x, z, colour, u, v of each strip's vertices, worked out by hand.
    const Corner want[4][4] = {
        {{38, 0, 34, clear, 0.75f, 1},
         {-22, 0, -46, clear, 0.75f, 0},
         {30, 0, 40, red, -0.25f, 1},
         {-30, 0, -40, red, -0.25f, 0}},
        {{30, 0, 40, red, 1.25f, 1},
         {-30, 0, -40, red, 1.25f, 0},
         {22, 0, 46, clear, 0.25f, 1},
         {-38, 0, -34, clear, 0.25f, 0}},
        {{32, 0, 38.5f, gold, 1, 6.25f},
         {-28, 0, -41.5f, gold, 1, 0.25f},
         {28, 0, 41.5f, gold, 0, 6.25f},
         {-32, 0, -38.5f, gold, 0, 0.25f}},
        {{32, 0, 38.5f, gold, 1, 1.625f},
         {-28, 0, -41.5f, gold, 1, -0.375f},
         {28, 0, 41.5f, gold, 0, 1.625f},
         {-32, 0, -38.5f, gold, 0, -0.375f}},
    };
    const std::vector<D3D9RecordedDraw>& draws = Recording().draws;
    ASSERT_EQ(draws.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(testing::Message() << "strip " << s + 1);
        const D3D9RecordedDraw& draw = draws[s];
        EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_FALSE(draw.userPointer);
        // Position (0x002), diffuse colour (0x040) and one texture coordinate pair (0x100), which
        // take 12 + 4 + 8 = 24 bytes, the stride checked next.
        EXPECT_EQ(draw.fvf, 0x142u);
        EXPECT_EQ(draw.streams[0].stride, 24u);
        EXPECT_EQ(draw.textures[0], beam.texture->texture);
        EXPECT_EQ(draw.renderStates[D3DRS_SRCBLEND], D3DBLEND_SRCALPHA);
        EXPECT_EQ(draw.renderStates[D3DRS_DESTBLEND], D3DBLEND_ONE);
        EXPECT_EQ(draw.renderStates[D3DRS_LIGHTING], FALSE);
        EXPECT_EQ(draw.renderStates[D3DRS_ZWRITEENABLE], FALSE);
        EXPECT_EQ(draw.renderStates[D3DRS_ALPHATESTENABLE], FALSE);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // A byte comparison, so even a negative zero in the matrix would fail.
        EXPECT_EQ(std::memcmp(&draw.world, &identity, sizeof identity), 0);
        const std::vector<Corner> corners = CornersOf(draw);
        ASSERT_EQ(corners.size(), 4u);
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(corners[v].x, want[s][v].x, 1e-4f) << "vertex " << v;
            EXPECT_EQ(corners[v].y, 0.0f) << "vertex " << v;
            EXPECT_NEAR(corners[v].z, want[s][v].z, 1e-4f) << "vertex " << v;
            EXPECT_EQ(corners[v].colour, want[s][v].colour) << "vertex " << v;
            EXPECT_FLOAT_EQ(corners[v].u, want[s][v].u) << "vertex " << v;
            EXPECT_FLOAT_EQ(corners[v].v, want[s][v].v) << "vertex " << v;
        }
    }
    // The states stay set for whatever the list draws next.
    DWORD lighting = TRUE;
    // The variable starts as TRUE, so a read that wrote nothing would fail the check below.
    GetDevice()->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
}

TEST_F(BossBeamTest, ABeamWhoseEndsMeetCollapsesToItsPoint) {
    BossBeam beam;
    // A - B is (0, 0) here and has no direction to normalise.
    beam.Place(10, 10, 10, 10, 0, 0);
    D3D9ClearRecording(GetDevice());
    EXPECT_TRUE(beam.Draw());
    // All four strips are still submitted, with no width or length, rather than skipped.
    ASSERT_EQ(Recording().draws.size(), 4u);
    for (const D3D9RecordedDraw& draw : Recording().draws) {
        for (const Corner& c : CornersOf(draw)) {
            // Exact equality also catches a NaN from dividing by the zero length, since NaN equals
            // nothing.
            EXPECT_EQ(c.x, 10.0f);
            EXPECT_EQ(c.z, 10.0f);
        }
    }
}

}  // namespace
