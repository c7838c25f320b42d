// Bullets as drawn: every kind's shape, size, atlas cell and colour in one table, the direction's
// length scaling streaks, sparks drawn anew each time, kinds without a look, and the spark bursts
// of hits.
#include <cmath>

#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/visuals/Bullet.h"
#include "tests/unit/game/support/GameTestSupport.h"
#include "tests/unit/game/visuals/VisualTestSupport.h"

namespace {

using visualtest::Corner;
using visualtest::CornersOf;

// A Streak trails behind the bullet and turns with its direction, a Square lies along the world
// axes whatever the direction, and a Spark is a rectangle with a random turn and random sides.
enum class Shape { Streak, Square, Spark };

// One row per drawable kind. What a and b mean depends on shape, and a Square leaves b at 0. The
// uv pairs follow the strip's vertex order, so corner i reads uv[2 * i] and uv[2 * i + 1].
struct Look {
    int kind;
    Shape shape;
    float a, b;  // streak: w, L; square: h; spark: base, spread
    std::uint32_t rgb;
    float uv[8];  // corners A, B, C, D
};

#define CELL(u0, v0, u1, v1, u2, v2, u3, v3) \
    { u0, v0, u1, v1, u2, v2, u3, v3 }
// The order of the pairs fixes which way round the picture lies. A streak has corners A and C at
// its head and B and D at its tail, so PLAYER and SHORT put the cell's larger v at the head, while
// LONG and DROP put the smaller v there.
#define PLAYER CELL(0.25f, 0.5f, 0.25f, 0, 0, 0.5f, 0, 0)
#define SQUARE CELL(0.125f, 0.875f, 0, 0.875f, 0.125f, 1, 0, 1)
#define SHORT CELL(0.125f, 0.75f, 0.125f, 0.5f, 0, 0.75f, 0, 0.5f)
#define LONG CELL(1, 0, 1, 1, 0.875f, 0, 0.875f, 1)
#define DROP CELL(0.5f, 0, 0.5f, 0.5f, 0.25f, 0, 0.25f, 0.5f)
#define SPARK CELL(0.5f, 0.75f, 0.5f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f)

// The shot table as the game's look is laid down.
const Look kLooks[] = {
    {1, Shape::Streak, 5, 40, 0x96C8FA, PLAYER},
    {2, Shape::Streak, 5.5f, 42, 0xFAC896, PLAYER},
    {3, Shape::Streak, 6, 44, 0x96FAC8, PLAYER},
    {10, Shape::Square, 10, 0, 0x32CD64, SQUARE},
    {11, Shape::Square, 13, 0, 0x0AFF14, SQUARE},
    {12, Shape::Square, 10, 0, 0xF5780A, SQUARE},
    {13, Shape::Streak, 5, 40, 0xFFB950, SHORT},
    {14, Shape::Streak, 5, 60, 0x32FF96, LONG},
    {15, Shape::Streak, 5, 60, 0xFF7D19, LONG},
    {16, Shape::Streak, 5, 40, 0xB469DC, SHORT},
    {17, Shape::Streak, 7, 43, 0xFFFFFF, CELL(0.25f, 0.5f, 0.25f, 0.75f, 0.125f, 0.5f, 0.125f, 0.75f)},
    {18, Shape::Streak, 8, 20, 0xFFFFFF, DROP},
    {19, Shape::Spark, 15.5f, 4, 0x37FF7D, SPARK},
    {20, Shape::Spark, 15.5f, 4, 0xFFAFAF, SPARK},
    {21, Shape::Spark, 15.5f, 4, 0xFFAF14, SPARK},
    {22, Shape::Streak, 4, 10, 0xFFFFFF, DROP},
    {23, Shape::Square, 9, 0, 0xFFFFFF, CELL(0.25f, 0.875f, 0.125f, 0.875f, 0.25f, 1, 0.125f, 1)},
    {24, Shape::Streak, 8, 40, 0xFFFFFF, CELL(0.75f, 0, 0.75f, 0.5f, 0.5f, 0, 0.5f, 0.5f)},
    {25, Shape::Streak, 5, 40, 0x377DFF, SHORT},
    {26, Shape::Streak, 4, 45, 0xFFFFFF, CELL(0.625f, 0.5f, 0.625f, 0.75f, 0.5f, 0.5f, 0.5f, 0.75f)},
    {27, Shape::Spark, 13.5f, 3, 0xFFFFFF, CELL(0.5f, 1, 0.5f, 0.75f, 0.25f, 1, 0.25f, 0.75f)},
};

// The corners (x, z) the shape should have for a bullet at (x, z) flying along (dx, dz); a
// spark takes its three random values from r.
void Expected(const Look& look, float x, float z, float dx, float dz, const float r[3], float out[4][2]) {
    if (look.shape == Shape::Streak) {
        // (dz, -dx) is the direction turned by a quarter, so it is as long as the direction itself
        // and nothing here is normalised. The bullet's position is the middle of the leading edge.
        // Kind 1 at (100, -50) along (0.6, 0.8) has A = (100 + 4, -50 - 3) = (104, -53) and B =
        // (104 - 24, -53 - 32) = (80, -85).
        const float px = dz, pz = -dx, w = look.a, l = look.b;
        const float ax = x + w * px, az = z + w * pz, cx = x - w * px, cz = z - w * pz;
        const float pts[4][2] = {{ax, az}, {ax - l * dx, az - l * dz}, {cx, cz}, {cx - l * dx, cz - l * dz}};
        std::memcpy(out, pts, sizeof pts);
    } else if (look.shape == Shape::Square) {
        // dx and dz play no part here. Kind 10 at (100, -50) covers x from 90 to 110 and z from
        // -60 to -40.
        const float h = look.a;
        const float pts[4][2] = {{x + h, z - h}, {x - h, z - h}, {x + h, z + h}, {x - h, z + h}};
        std::memcpy(out, pts, sizeof pts);
    } else {
        // The order of the random values matters: the angle first, then the half side along n,
        // then the one along m. The halves are drawn separately, so the spark need not be square.
        // With all three at 0 a kind 19 spark is an unturned square reaching 15.5 to each side.
        const float angle = 5 * r[0], h1 = look.a + look.b * r[1], h2 = look.a + look.b * r[2];
        const float mx = std::cos(angle), mz = -std::sin(angle), nx = std::sin(angle), nz = std::cos(angle);
        const float pts[4][2] = {{x + h2 * mx + h1 * nx, z + h2 * mz + h1 * nz},
                                 {x + h2 * mx - h1 * nx, z + h2 * mz - h1 * nz},
                                 {x - h2 * mx + h1 * nx, z - h2 * mz + h1 * nz},
                                 {x - h2 * mx - h1 * nx, z - h2 * mz - h1 * nz}};
        std::memcpy(out, pts, sizeof pts);
    }
}

class BulletDrawTest : public visualtest::VisualScene {};

// Each row is checked against corners computed by Expected, apart from the drawing code. The
// bullet stands off the origin and flies at a slant, so a swapped axis or a wrong sign moves the
// corners.
TEST_F(BulletDrawTest, EveryKindDrawsItsShapeSizeCellAndColourAsOneStripAtFlightHeight) {
    // The direction has length 1 (0.36 + 0.64), so streaks appear at exactly the sizes in the
    // table.
    const float x = 100, z = -50, dx = 0.6f, dz = 0.8f;
    // The shot lists' additive blending, as the stage sets it before drawing them.
    GetDevice()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    GetDevice()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.kind);
        Bullet bullet(static_cast<std::uint8_t>(look.kind), x, z, dx, dz, 300, 1);
        // The index is the state behind RandomSigned. Saving it allows the values to be read ahead
        // and then handed out again to Draw; without the rewind the spark rows would be compared
        // with other values.
        const int randomIndex = g_RandomIndex;
        float r[3];
        for (float& v : r) v = RandomSigned();
        g_RandomIndex = randomIndex;  // the drawing draws the same three values
        ClearRecording();
        EXPECT_TRUE(bullet.Draw());
        // An ASSERT, because the lines below read draws[0]; a failure ends the whole test, and the
        // later kinds are then not tried.
        ASSERT_EQ(Recording().draws.size(), 1u);
        const D3D9RecordedDraw& draw = Recording().draws[0];
        EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.fvf, WorldVertexFVF);
        EXPECT_EQ(draw.streams[0].stride, sizeof(WorldVertex));
        const std::vector<Corner> corners = CornersOf(draw);
        ASSERT_EQ(corners.size(), 4u);
        float want[4][2];
        Expected(look, x, z, dx, dz, r, want);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, want[i][0], 1e-3f) << "corner " << i;
            EXPECT_NEAR(corners[i].z, want[i][1], 1e-3f) << "corner " << i;
            EXPECT_FLOAT_EQ(corners[i].y, 12.5f);
            // The table holds only red, green and blue; the drawn colour has full alpha, so kind 1
            // gives 0xFF96C8FA.
            EXPECT_EQ(corners[i].colour, 0xFF000000u | look.rgb) << "corner " << i;
            EXPECT_FLOAT_EQ(corners[i].u, look.uv[2 * i]) << "corner " << i;
            EXPECT_FLOAT_EQ(corners[i].v, look.uv[2 * i + 1]) << "corner " << i;
        }
        // The bullet leaves the stage's render state alone: it draws additively with the
        // texture the stage binds (none here) and the identity world transform.
        EXPECT_EQ(draw.textures[0], nullptr);
        EXPECT_EQ(draw.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(draw.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        // No shift in the matrix means the vertices themselves carry world positions, which is why
        // the corners above compare directly with x and z.
        EXPECT_FLOAT_EQ(draw.world._41, 0.0f);
        EXPECT_FLOAT_EQ(draw.world._11, 1.0f);
    }
}

// A direction of (0, dz) gives a width of 2 * w * dz and a length of L * dz. Kind 18 (w 8, L 20)
// measures 16 by 20 at dz = 1 and 32 by 40 at dz = 2.
TEST_F(BulletDrawTest, DirectionLengthScalesAStreakAndKind22IsHalfOf18) {
    auto extent = [&](std::uint8_t kind, float dz) {
        Bullet bullet(kind, 0, 0, 0, dz, 100, 1);
        ClearRecording();
        bullet.Draw();
        const std::vector<Corner> c = CornersOf(Recording().draws.at(0));
        // Width across the flight (x) and length along it (z).
        return std::pair<float, float>(c[0].x - c[2].x, c[0].z - c[1].z);
    };
    const auto unit18 = extent(18, 1.0f);
    const auto unit22 = extent(22, 1.0f);
    const auto long18 = extent(18, 2.0f);
    EXPECT_FLOAT_EQ(unit18.first, 16.0f);
    EXPECT_FLOAT_EQ(unit18.second, 20.0f);
    EXPECT_FLOAT_EQ(unit22.first, unit18.first / 2);
    EXPECT_FLOAT_EQ(unit22.second, unit18.second / 2);
    EXPECT_FLOAT_EQ(long18.first, 2 * unit18.first);
    EXPECT_FLOAT_EQ(long18.second, 2 * unit18.second);
}

// The random index is not rewound between the two drawings, so the same unmoved bullet gets other
// values the second time.
TEST_F(BulletDrawTest, SparkChangesAtEveryDrawingAndKindsWithoutALookDrawNothing) {
    Bullet spark(19, 0, 0, 0, 1, 100, 1);
    ClearRecording();
    spark.Draw();
    spark.Draw();
    ASSERT_EQ(Recording().draws.size(), 2u);
    EXPECT_NE(CornersOf(Recording().draws[0])[0].x, CornersOf(Recording().draws[1])[0].x);
    // These are gaps in the table (0, 4, 5, 9), the first number past its end (28) and high values
    // up to the largest a byte holds. Draw still returns true for them, so its result does not
    // tell whether anything was drawn.
    for (int kind : {0, 4, 5, 9, 28, 200, 255}) {
        Bullet none(static_cast<std::uint8_t>(kind), 0, 0, 0, 1, 100, 1);
        ClearRecording();
        EXPECT_TRUE(none.Draw());
        EXPECT_TRUE(Recording().draws.empty()) << kind;
    }
}

class BulletBurstTest : public visualtest::VisualScene {
protected:
    unsigned ActiveParticles() {
        unsigned n = 0;
        // The live particles form a linked list, and the count comes from walking it.
        for (const Particle* p = ParticleSystem::Instance()->active; p; p = p->next) ++n;
        return n;
    }
};

TEST_F(BulletBurstTest, PlayerHitThrowsTheWhiteGoldBurstAndAnEnemyShotCaughtTheWhiteGreenOne) {
    ParticleSystem::Instance();  // the pool, before anything is counted
    const float quality = GetParticleQualityFactor();
    // An empty handler, so a reported collision has no effect of its own here.
    stage->collisionHandler = [](GameObject*, GameObject*) {
    };
    auto* enemy = new Enemy(new StraightMover(0, 0, 0, 0), new TestVisual, nullptr, new CircleCollider(10.0f), 5,
                            ObjectList::Enemies, 0);
    stage->AddObject(enemy);
    // Switched on by hand, since this test never runs the stage's update. The shot at (2, 2) is
    // about 2.8 from the origin, well within the collider's radius of 10.
    enemy->active = 1;
    Bullet shot(1, 2, 2, 0, 1, 100, 1);
    EXPECT_FALSE(shot.Update(0.01, nullptr));
    const unsigned playerBurst = ActiveParticles();
    // The count is cut down to a whole number after scaling: a factor of 0.5 would give 6
    // particles, not 6.5.
    EXPECT_EQ(playerBurst, static_cast<unsigned>(13 * quality));
    const Particle* p = ParticleSystem::Instance()->active;
    ASSERT_NE(p, nullptr);
    // Start colour plus change times lifetime is the colour the particle ends in, here red 1 and
    // green 0.7. It can be worked out from the fresh particle without running the system.
    EXPECT_FLOAT_EQ(p->colour[0] + p->colourDelta[0] * p->lifetime, 1.0f);
    EXPECT_NEAR(p->colour[1] + p->colourDelta[1] * p->lifetime, 0.7f, 1e-4f);

    // The outline is closed by repeating its first point, so a square takes five points.
    Polygon square(5);
    const float pts[5][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    for (int i = 0; i < 5; ++i) square.SetPoint(i, pts[i][0], pts[i][1]);
    Bullet enemyShot(12, 300, 300, 0, -1, 100, 1);
    // The same bullet misses from (300, 300) and hits once moved to (1, 1), so the answer depends
    // on its place. After the hit its next Update returns false.
    EXPECT_FALSE(enemyShot.TestPolygon(&square, player));
    enemyShot.x = 1;
    enemyShot.z = 1;
    EXPECT_TRUE(enemyShot.TestPolygon(&square, player));
    EXPECT_FALSE(enemyShot.Update(0.01, nullptr));
    // The difference is the second burst alone, because no particles are updated in between and
    // the first burst is still complete.
    EXPECT_EQ(ActiveParticles() - playerBurst, static_cast<unsigned>(23 * quality));
    // The head is read again because new particles stand at the front of the list; the old pointer
    // would still show the first burst's colours.
    p = ParticleSystem::Instance()->active;
    EXPECT_NEAR(p->colour[0] + p->colourDelta[0] * p->lifetime, 0.0f, 1e-4f);
    EXPECT_NEAR(p->colour[1] + p->colourDelta[1] * p->lifetime, 1.0f, 1e-4f);

    // Leaving the field throws nothing.
    Bullet leaving(13, 449, 0, 1, 0, 100, 1);
    // Update returns false here just as it does after a hit, so only the unchanged count tells the
    // two endings apart.
    const unsigned before = ActiveParticles();
    EXPECT_FALSE(leaving.Update(0.1, nullptr));
    EXPECT_EQ(ActiveParticles(), before);
}

}  // namespace
