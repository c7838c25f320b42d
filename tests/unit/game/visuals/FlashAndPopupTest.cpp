// Flash visuals (growth, colour blend and its byte packing, lifetime, tumbling transform, never
// switched on) and score popups (projection fixed at creation, newest first, the cut after 1.5 s,
// their rise and fade).
#include <cmath>

#include "engine/font/BitmapFont.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/FlashVisual.h"
#include "projects/game/visuals/ScorePopup.h"
#include "projects/game/visuals/WorldQuad.h"
#include "tests/unit/font/FontTestSupport.h"
#include "tests/unit/game/visuals/VisualTestSupport.h"

namespace {

using visualtest::Corner;
using visualtest::CornersOf;

class FlashVisualTest : public visualtest::VisualScene {};

// Half the side is 80 * age / 0.5. Steps of 0.125 are exact in binary, so the fourth update lands
// on 0.5 precisely and still returns true: the flash ends only when its age is past the duration,
// at 0.625.
TEST_F(FlashVisualTest, GrowsToItsSizeOverItsDurationAndEndsInTheUpdateAfter) {
    FlashVisual flash(0.5f, 80.0f, 1, 1, 1, 1, 0, 0.5f, 1, 0);
    // Frames of 0.125 s: drawn after four updates (the last at full size), ended by the fifth.
    const float halfSizes[4] = {20, 40, 60, 80};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(flash.Update(0.125, nullptr, nullptr));
        ClearRecording();
        EXPECT_TRUE(flash.Draw(0, 0, 0, 0, 0, 0, 1, nullptr));
        ASSERT_EQ(Recording().draws.size(), 1u);
        const std::vector<Corner> c = CornersOf(Recording().draws[0]);
        ASSERT_EQ(c.size(), 4u);
        EXPECT_FLOAT_EQ(c[0].x, halfSizes[frame]);
        EXPECT_FLOAT_EQ(c[0].z, -halfSizes[frame]);
    }
    EXPECT_FALSE(flash.Update(0.125, nullptr, nullptr));
    ClearRecording();
    // Once ended, the flash reports false from Draw as well and leaves nothing in the recording.
    EXPECT_FALSE(flash.Draw(0, 0, 0, 0, 0, 0, 1, nullptr));
    EXPECT_TRUE(Recording().draws.empty());
}

// The arguments are duration, size, start colour and end colour. At half the duration the size is
// 50 and each channel is the mean of its two ends, such as (1 + 0.2) / 2 = 0.6 for red.
TEST_F(FlashVisualTest, HalfwayItIsHalfItsSizeInTheMeanColourTumbledAtItsPlace) {
    FlashVisual flash(1.0f, 100.0f, 1, 0.8f, 0.2f, 1, 0.2f, 0.4f, 0.6f, 0);
    flash.Update(0.5, nullptr, nullptr);
    D3DXQUATERNION q;
    // All three angles are non-zero, so a rotation lost or applied in the wrong order shows up in
    // the matrix.
    D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, 1.1f, -0.4f);
    ClearRecording();
    flash.Draw(40, 77, -30, q.x, q.y, q.z, q.w, nullptr);
    ASSERT_EQ(Recording().draws.size(), 1u);
    const D3D9RecordedDraw& draw = Recording().draws[0];
    EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.fvf, WorldVertexFVF);
    const std::vector<Corner> c = CornersOf(draw);
    // Columns are x, z, u, v. Here u falls as z grows and v rises with x, so the picture lies a
    // quarter turn round from the axes.
    const float want[4][4] = {{50, -50, 1, 1}, {-50, -50, 1, 0}, {50, 50, 0, 1}, {-50, 50, 0, 0}};
    // (0.6, 0.6, 0.4, 0.5) x 255: 153, 153, 102, 127.
    const std::uint32_t colour = 127u << 24 | 153u << 16 | 153u << 8 | 102u;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[i].x, want[i][0]);
        EXPECT_FLOAT_EQ(c[i].y, 0.0f);
        EXPECT_FLOAT_EQ(c[i].z, want[i][1]);
        EXPECT_FLOAT_EQ(c[i].u, want[i][2]);
        EXPECT_FLOAT_EQ(c[i].v, want[i][3]);
        EXPECT_EQ(c[i].colour, colour);
    }
    // Turned by the controller's rotation, placed at (x, -5, z); the height it was given is unused.
    D3DXMATRIX turn, place, world;
    D3DXMatrixRotationQuaternion(&turn, &q);
    D3DXMatrixTranslation(&place, 40, -5, -30);
    // Direct3D multiplies row vectors from the left, so turn comes first and place second. The
    // other order would swing the flash's place around the origin.
    D3DXMatrixMultiply(&world, &turn, &place);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((&draw.world._11)[i], (&world._11)[i], 1e-5f) << i;
    // The drawing must take its own transform off the device again. Bullets, for one, put world
    // positions in their vertices and would be shifted by a matrix left behind.
    D3DMATRIX after{};
    GetDevice()->GetTransform(D3DTS_WORLD, &after);
    EXPECT_FLOAT_EQ(after._41, 0.0f);
    EXPECT_FLOAT_EQ(after._42, 0.0f);
    EXPECT_FLOAT_EQ(after._11, 1.0f);
}

// A channel is trunc(c * 255) with only the low byte kept, not clamped. 1.1 gives 280 and so 24,
// 2.0 gives 510 and so 254, and -0.1 gives -25, which is 0xE7 as a byte.
TEST_F(FlashVisualTest, ColourChannelsArePackedAsTheLowByteOfTheirTruncatedValue) {
    struct Case {
        float c;
        std::uint32_t byte;
    };
    const Case cases[] = {{0, 0}, {1, 255}, {0.5f, 127}, {1.1f, 24}, {2.0f, 254}, {-0.1f, 0xE7}};
    for (const Case& k : cases) {
        EXPECT_EQ(PackWorldColour(k.c, 0, 0, 0) >> 16 & 0xFF, k.byte) << k.c;
        EXPECT_EQ(PackWorldColour(0, 0, 0, k.c) >> 24, k.byte) << k.c;
    }
    // A start colour above 1 wraps in the drawn flash too.
    FlashVisual flash(1.0f, 10.0f, 1.1f, 1, 0, 1, 1.1f, 1, 0, 1);
    ClearRecording();
    flash.Draw(0, 0, 0, 0, 0, 0, 1, nullptr);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(CornersOf(Recording().draws[0])[0].colour, 0xFF18FF00u);
}

// The flash is run as the visual of an Enemy in the stage's effects list, so its end also has to
// take the enemy out of that list.
TEST_F(FlashVisualTest, FlashEnemyIsNeverSwitchedOnSoNothingCanHitIt) {
    auto* enemy = new Enemy(new StraightMover(0, 0, 0, 0), new FlashVisual(0.5f, 50, 1, 1, 1, 1, 0, 0, 0, 0),
                            new RotatorController(1, 2, 3, 0.1f, 0.2f, 0.3f), new Collider, 1, ObjectList::Effects, 0);
    stage->AddObject(enemy);
    int frames = 0;
    // The limit of 10 turns a flash that never ends into a failed count instead of an endless
    // loop.
    while (stage->lists[ObjectList::Effects] && frames < 10) {
        stage->UpdateList(0.125, nullptr, ObjectList::Effects);
        // The list is looked at again because the update may just have removed the enemy; the
        // pointer is used only while the list still holds something.
        if (stage->lists[ObjectList::Effects]) {
            stage->DrawList(ObjectList::Effects);
            EXPECT_EQ(enemy->active, 0);
            EXPECT_FALSE(enemy->TestPoint(0, 0, 1, player));
        }
        ++frames;
    }
    // Four updates bring the age to the full 0.5 s and the fifth removes the enemy.
    EXPECT_EQ(frames, 5);
}

// Age over duration would be 0 / 0 here, so a flash without duration has to count as finished
// growing. It starts opaque white and ends in all zeros, so a colour of 0 shows that the end
// colour is used too.
TEST_F(FlashVisualTest, FlashOfNoDurationDrawsAtItsEndSize) {
    FlashVisual flash(0.0f, 30.0f, 1, 1, 1, 1, 0, 0, 0, 0);
    ClearRecording();
    flash.Draw(0, 0, 0, 0, 0, 0, 1, nullptr);
    ASSERT_EQ(Recording().draws.size(), 1u);
    const Corner c = CornersOf(Recording().draws[0])[0];
    EXPECT_FLOAT_EQ(c.x, 30.0f);
    EXPECT_EQ(c.colour, 0u);
}

class ScorePopupTest : public visualtest::VisualScene {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines below use the stage and the device.
        VisualScene::SetUp();
        // The stage's view: from (0, 1000, 0) down at the origin, up the screen along +z.
        const D3DVECTOR eye{0, 1000, 0}, target{0, 0, 0}, up{0, 0, 1};
        stage->camera.LookAt(&eye, &target, &up);
        // The ground is 1000 from the eye, midway between the near plane at 500 and the far plane
        // at 1500.
        D3DXMatrixPerspectiveFovLH(&stage->projection, D3DX_PI / 4, 1.0f, 500.0f, 1500.0f);
        GetDevice()->GetViewport(&stage->viewport);
    }
    std::vector<float> Ages() {
        std::vector<float> ages;
        for (ScorePopup* p = g_ScorePopups; p; p = p->next) ages.push_back(p->age);
        return ages;
    }
};

TEST_F(ScorePopupTest, PointIsProjectedOnceWithTheStagesViewAndTheTextCopied) {
    char text[] = "150";
    // The pointer is not kept, because a new popup puts itself at the head of g_ScorePopups.
    new ScorePopup(0, 0, 0, text);
    text[0] = '9';
    ASSERT_NE(g_ScorePopups, nullptr);
    EXPECT_EQ(g_ScorePopups->screenX, 320);
    EXPECT_EQ(g_ScorePopups->screenY, 240);
    EXPECT_EQ(g_ScorePopups->text, "150");
    // Up the screen and to the right: tan(pi/8) x 1000 = 414.2 world units reach the edge (aspect 1
    // on a 640 x 480 viewport: 320 pixels across, 240 up).
    new ScorePopup(207.1f, 0, 207.1f, "20");
    // 207.1 is half of 414.2, so the point lies halfway to the edges: 320 + 160 = 480 across and
    // 240 - 120 = 120 down.
    EXPECT_NEAR(g_ScorePopups->screenX, 480, 1);
    EXPECT_NEAR(g_ScorePopups->screenY, 120, 1);
    // Outside the view it still gets a place, off the screen.
    new ScorePopup(900, 0, -900, "30");
    // 900 / 414.2 is about 2.17, which puts the popup near (1015, 761).
    EXPECT_GT(g_ScorePopups->screenX, 640);
    EXPECT_GT(g_ScorePopups->screenY, 480);
    // The camera moving afterwards does not move a popup.
    const D3DVECTOR eye{300, 1000, 0}, target{300, 0, 0}, up{0, 0, 1};
    stage->camera.LookAt(&eye, &target, &up);
    // Two newer popups stand before the first one. Projected again with the moved camera, it would
    // be at about 88 instead of 320.
    EXPECT_EQ(g_ScorePopups->next->next->screenX, 320);
}

// Since new popups go to the front, ages normally grow along the list, and everything behind the
// first one too old is older still. Adding 0.2 makes the ages 0.4, 1.2 and 1.6, so only the last
// is cut.
TEST_F(ScorePopupTest, NewestComeFirstAndTheFirstOlderThanOneAndAHalfSecondsIsCutWithTheRest) {
    for (float age : {1.4f, 1.0f, 0.2f}) {
        new ScorePopup(0, 0, 0, "10");
        g_ScorePopups->age = age;
    }
    EXPECT_EQ(Ages(), (std::vector<float>{0.2f, 1.0f, 1.4f}));
    UpdateScorePopups(0.2f);
    const std::vector<float> ages = Ages();
    ASSERT_EQ(ages.size(), 2u);
    EXPECT_FLOAT_EQ(ages[0], 0.4f);
    EXPECT_FLOAT_EQ(ages[1], 1.2f);
    // A popup exactly 1.5 s old stays; past it the whole list goes.
    g_ScorePopups->next->age = 1.3f;
    UpdateScorePopups(0.2f);
    ASSERT_EQ(Ages().size(), 2u);
    EXPECT_FLOAT_EQ(Ages()[1], 1.5f);
    // Now the head itself passes the limit at 1.55, so the global pointer must become null and not
    // merely some next pointer.
    g_ScorePopups->age = 1.45f;
    UpdateScorePopups(0.1f);
    EXPECT_EQ(g_ScorePopups, nullptr);
}

TEST_F(ScorePopupTest, PopupsRiseAndFadeFromWhiteToTransparentOrange) {
    fonttest::PageSpec page;
    for (int c = '0'; c <= '9'; ++c) page.glyphs[c] = fonttest::Glyph(0, 10, 0, 0, 12);
    const std::vector<std::uint8_t> bytes = fonttest::GlyBytes({page, page}, 4, 4);
    BitmapFont font;
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    // The buffer is made if it is not there yet, because it is bound as the vertex stream just
    // below.
    if (!quads->buffer) quads->OnDeviceReset();
    GetDevice()->SetFVF(ScreenVertexFVF);
    GetDevice()->SetStreamSource(0, quads->buffer, 0, sizeof(ScreenVertex));

    struct Case {
        float age;
        std::uint32_t colour;
    };
    // a = trunc(255 - 170 age); colour (a, 255, 128 + a / 2, a).
    const Case cases[] = {{1.5f, 0x00FF8000}, {1.0f, 0x55FFAA55}, {0.0f, 0xFFFFFFFF}};  // oldest made first
    // At 1.0 s a is 85 (0x55) and green is 128 + 42 = 170 (0xAA), hence 0x55FFAA55. At 1.5 s a
    // reaches 0, so a popup has just faded out when it becomes due for the cut.
    for (const Case& c : cases) {
        new ScorePopup(0, 0, 0, "25");
        g_ScorePopups->age = c.age;
    }
    ClearRecording();
    DrawScorePopups(&font, 1);
    ASSERT_EQ(Recording().draws.size(), 3u);
    // Text sizes are laid out for a 1280 x 1024 screen and scaled to the viewport, by 0.5 across
    // and 0.46875 down.
    const float w = 640.0f / 1280.0f, h = 480.0f / 1024.0f;
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[2 - i];  // drawn newest first
        SCOPED_TRACE(c.age);
        const D3D9RecordedDraw& d = Recording().draws[i];
        std::vector<ScreenVertex> v(d.vertexData.size() / sizeof(ScreenVertex));
        std::memcpy(v.data(), d.vertexData.data(), v.size() * sizeof(ScreenVertex));
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v[0].colour, c.colour);
        // The rise is 100 layout units a second: at 1.0 s the text is 46.875 pixels up, at y =
        // 193.125.
        EXPECT_FLOAT_EQ(v[0].y, 240.0f - 100.0f * c.age * h);
        // Two digits of width 10 make 20 units, or 10 pixels, and half of that to the left of 320
        // centres the text at 315.
        EXPECT_FLOAT_EQ(v[0].x, 320.0f - 20.0f * w / 2);
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, 10.0f * w) << "scaled with the screen width";
    }
    // The quad buffer is shared through Instance(), so the test lets it go itself instead of
    // leaving it to the next one.
    DestroyQuadVertexBuffer();
}

TEST_F(ScorePopupTest, DeletingTheStageDeletesEveryPopup) {
    for (int i = 0; i < 1000; ++i) new ScorePopup(0, 0, 0, "10");
    stage.reset();
    EXPECT_EQ(g_ScorePopups, nullptr);
    // With no stage there is no view to project with, so even a point off the origin gets screen
    // position (0, 0).
    new ScorePopup(5, 0, 5, "10");  // without a stage: kept at the corner
    EXPECT_EQ(g_ScorePopups->screenX, 0);
    EXPECT_EQ(g_ScorePopups->screenY, 0);
}

}  // namespace
