// The swamp, warp and ion-storm skies on the recording device: their layers in order, each with its
// texture, corners, scroll and render states; where the Scenery list is drawn (first for the swamp,
// never for the others); the warp's and the storm's tints and their two-second blends with the boss
// effect; and skies whose textures are missing from the archive.
#include <vector>

#include "projects/game/backgrounds/BioBackground.h"
#include "projects/game/backgrounds/IonStormBackground.h"
#include "projects/game/backgrounds/WarpBackground.h"
#include "tests/unit/game/backgrounds/BackgroundScene.h"

namespace {

using backgroundtest::ExpectFullScreen;
using backgroundtest::ExpectUv;
using backgroundtest::SceneryProbe;
using backgroundtest::ScreenQuad;
using backgroundtest::TintCase;

// Each test lays out a known device state, sets a sky's clock by hand, draws it and compares the
// recorded quads. The fixture adds only what these skies need beyond the shared scene: a dirty
// starting state and two questions about the recorded clears.
class StageSkiesDraw : public backgroundtest::BackgroundScene {
protected:
    // States a former frame may have left, none of them the ones the skies set.
    static void LeaveOddStates() {
        // Depth testing is on and alpha test off, so layers recorded the other way round show that
        // the sky switched the state itself. Lighting is not touched here; a test that looks at it
        // sets it on its own.
        IDirect3DDevice9* device = GetDevice();
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // Zero differs from the 10 that the swamp test reads back after drawing, so that 10 cannot
        // be a leftover.
        device->SetRenderState(D3DRS_ALPHAREF, 0);
    }

    // The flag is tested with a mask, so a clear of picture and depth together counts, while a
    // depth-only clear does not, whatever colour it carries. Flag and colour must match in the
    // same clear.
    bool ClearedTo(DWORD colour) {
        for (const D3D9RecordedClear& c : Recording().clears) {
            if ((c.flags & D3DCLEAR_TARGET) && c.color == colour) return true;
        }
        return false;
    }
    // Serves the negative checks: a sky whose first layer covers the screen must not clear the
    // picture in any colour. Depth-only clears are still allowed.
    bool AnyTargetClear() {
        for (const D3D9RecordedClear& c : Recording().clears) {
            if (c.flags & D3DCLEAR_TARGET) return true;
        }
        return false;
    }
};

// The checks that hold for a layer of any of the three skies. Depth testing must be off here
// although LeaveOddStates switched it on. Blending, texture and colour differ by layer and stay
// with the tests.
void ExpectLayerStream(const ScreenQuad& q) {
    EXPECT_EQ(q.stream, QuadVertexBuffer::Instance()->buffer);
    EXPECT_EQ(q.stride, sizeof(ScreenVertex));
    EXPECT_EQ(q.zEnable, static_cast<DWORD>(FALSE));
    ExpectFullScreen(q);
}

// The probe stands in the Scenery list and notes the device state at the moment it is drawn, which
// is how the test sees what the sky had or had not set by then.
TEST_F(StageSkiesDraw, SwampDrawsTheSceneryFirstThenGroundHazeAndOverlay) {
    BioBackground sky;
    ASSERT_NE(sky.swampTexture, nullptr);
    std::vector<SceneryProbe::Seen> seen;
    stage->AddObject(new SceneryProbe(&seen));
    sky.scrollTime = 4.0f;
    LeaveOddStates();
    // LeaveOddStates leaves lighting alone, so it is set here to give the probe a known value to
    // report.
    GetDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    // A texture the stage's last drawing left bound: the Scenery list sees it.
    TextureResource* leftBound = TextureCache::Acquire("clouds1.png");
    ASSERT_NE(leftBound, nullptr);
    IDirect3DBaseTexture9* left = Texture(leftBound);
    GetDevice()->SetTexture(0, left);
    const std::vector<ScreenQuad> quads = DrawSky(sky);
    // The reference is held until the drawing is over. From here on, left is only an address to
    // compare with the one the probe noted.
    TextureCache::Release(leftBound);
    ASSERT_EQ(quads.size(), 3u);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].drawsBefore, 0u) << "the Scenery list comes before every layer";
    EXPECT_EQ(seen[0].texture, left) << "no state of the sky's own is set before the list";
    EXPECT_EQ(seen[0].zEnable, static_cast<DWORD>(TRUE));
    EXPECT_EQ(seen[0].alphaBlend, static_cast<DWORD>(TRUE));
    EXPECT_EQ(seen[0].lighting, static_cast<DWORD>(TRUE));

    for (const ScreenQuad& q : quads) {
        ExpectLayerStream(q);
        EXPECT_EQ(q.texture, Texture(sky.swampTexture)) << "one picture for the three layers";
    }
    const ScreenQuad &ground = quads[0], &haze = quads[1], &overlay = quads[2];
    // Alpha 255, red 255, green 150, blue 100: an orange tint on the shared picture. The ground
    // shows the full width of the picture but only 0.4 of its height.
    EXPECT_EQ(ground.colour, 0xFFFF9664u);
    ExpectUv(ground, 0.0f, -0.4f, 1.0f, 0.0f);
    EXPECT_EQ(ground.alphaBlend, static_cast<DWORD>(FALSE)) << "the ground is opaque";
    EXPECT_EQ(ground.alphaTest, static_cast<DWORD>(FALSE));

    // Alpha 0x1E is 30 of 255. With these factors the result is source x source alpha + ground x
    // source colour, so the haze mostly tints the ground by its own colour and adds little light.
    // Its window spans 4 x 2.3 pictures, so the picture repeats.
    EXPECT_EQ(haze.colour, 0x1EFFFFFFu);
    ExpectUv(haze, 0.0f, -1.0f, 4.0f, 1.3f);
    EXPECT_EQ(haze.alphaBlend, static_cast<DWORD>(TRUE));
    EXPECT_EQ(haze.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(haze.destBlend, static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(haze.alphaTest, static_cast<DWORD>(FALSE));

    // Alpha 55 of 255, mixed in the ordinary way. The window is only 0.2 x 0.1 of the picture, so
    // this layer is strongly magnified.
    EXPECT_EQ(overlay.colour, 0x37FFFFFFu);
    ExpectUv(overlay, 0.5f, -0.5f, 0.7f, -0.4f);
    EXPECT_EQ(overlay.alphaBlend, static_cast<DWORD>(TRUE));
    EXPECT_EQ(overlay.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(overlay.destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(overlay.alphaTest, static_cast<DWORD>(TRUE));

    EXPECT_FALSE(AnyTargetClear()) << "the ground covers the last frame";
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 10u);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(StageSkiesDraw, WarpDrawsStreakingStarsThenTheCloudVeilAndNoScenery) {
    WarpBackground sky;
    ASSERT_NE(sky.starsTexture, nullptr);
    ASSERT_NE(sky.cloudsTexture, nullptr);
    std::vector<SceneryProbe::Seen> seen;
    stage->AddObject(new SceneryProbe(&seen));
    sky.scrollTime = 4.0f;
    LeaveOddStates();
    const std::vector<ScreenQuad> quads = DrawSky(sky);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(seen.empty()) << "the warp neither fills nor draws the Scenery list";

    const ScreenQuad &stars = quads[0], &clouds = quads[1];
    for (const ScreenQuad& q : quads) ExpectLayerStream(q);
    EXPECT_EQ(stars.texture, Texture(sky.starsTexture));
    EXPECT_EQ(stars.colour, 0xFFFFFFFFu);
    // The window is two pictures wide but only a tenth of one high; stretching that over the whole
    // screen draws the stars out into vertical streaks. The clouds below go further, with a
    // hundredth of the height.
    ExpectUv(stars, 0.0f, -0.8f, 2.0f, -0.7f);
    // The odd states left both factors at ONE, so this one is set by the sky while the source
    // factor is not. Changing D3DRS_SRCBLEND in LeaveOddStates therefore changes the expected
    // value below.
    EXPECT_EQ(stars.destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(stars.srcBlend, static_cast<DWORD>(D3DBLEND_ONE)) << "left as the last frame set it";
    EXPECT_EQ(stars.alphaTest, static_cast<DWORD>(FALSE));

    EXPECT_EQ(clouds.texture, Texture(sky.cloudsTexture));
    EXPECT_EQ(clouds.colour, 0x9B9B9B9Bu);
    ExpectUv(clouds, 0.0f, -0.5f, 1.0f, -0.49f);
    EXPECT_EQ(clouds.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(clouds.destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(clouds.alphaTest, static_cast<DWORD>(TRUE));

    EXPECT_FALSE(AnyTargetClear());
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(StageSkiesDraw, IonStormDrawsOnePictureThreeTimesTheLastTwoAdditive) {
    IonStormBackground sky;
    ASSERT_NE(sky.stormTexture, nullptr);
    std::vector<SceneryProbe::Seen> seen;
    stage->AddObject(new SceneryProbe(&seen));
    sky.scrollTime = 6.0f;
    LeaveOddStates();
    const std::vector<ScreenQuad> quads = DrawSky(sky);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_TRUE(seen.empty()) << "the storm neither fills nor draws the Scenery list";

    for (const ScreenQuad& q : quads) {
        ExpectLayerStream(q);
        EXPECT_EQ(q.texture, Texture(sky.stormTexture));
        EXPECT_EQ(q.colour, 0xFF646496u);
    }
    // A fifteenth, a twelfth and a fifth of the picture a second.
    ExpectUv(quads[0], 0.0f, -0.4f, 1.0f, 0.4f);
    // At 6 s the offsets are 6/15 = 0.4, 6/12 = 0.5 and 6/5 = 1.2. The windows are 0.8, 0.3 and
    // 0.2 of the picture high, so on the screen the layers move 1/12, 5/18 and one whole screen
    // height a second: later layers look larger and faster.
    ExpectUv(quads[1], -0.5f, -0.5f, 0.2f, -0.2f);
    ExpectUv(quads[2], -0.4f, -1.2f, 0.1f, -1.0f);
    EXPECT_EQ(quads[0].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(quads[0].destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // ONE and ONE add the layer to what is already there. The first layer had changed both factors
    // from the odd states, so the sky must have set them again for these two.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(quads[i].srcBlend, static_cast<DWORD>(D3DBLEND_ONE)) << i;
        EXPECT_EQ(quads[i].destBlend, static_cast<DWORD>(D3DBLEND_ONE)) << i;
    }
    EXPECT_FALSE(AnyTargetClear());
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
}

// The warp's star (S) and cloud (K) colours by the boss effect and the seconds since it switched.
TEST_F(StageSkiesDraw, WarpColoursFollowTheBossEffectAndItsBlend) {
    // The product is truncated before it is added or subtracted: at b = 0.5, 127b = 63.5 becomes
    // 63 and 255 - 63 = 192 (C0), not 191. The case at exactly 2.0 belongs to the steady colours:
    // the formula would still give S a green of 255 - 254 = 1, not 0.
    const std::vector<TintCase> cases = {
        // Steady.
        {false, 2.0f, {0xFFFFFFFF, 0x9B9B9B9B}},
        {false, 30.0f, {0xFFFFFFFF, 0x9B9B9B9B}},
        {true, 2.0f, {0xFFFF0000, 0x9BFF9B69}},
        {true, 9.0f, {0xFFFF0000, 0x9BFF9B69}},
        // Towards red: S (255, 255 - trunc(127b), 255 - trunc(127b)), K (155 + trunc(50b), 155,
        // 155 - trunc(50b)).
        {true, 0.0f, {0xFFFFFFFF, 0x9B9B9B9B}},
        {true, 0.5f, {0xFFFFC0C0, 0x9BB49B82}},
        {true, 1.0f, {0xFFFF8080, 0x9BCD9B69}},
        {true, 1.99f, {0xFFFF0303, 0x9BFE9B38}},
        // Back: S (255, trunc(127b), trunc(127b)), K (255 - trunc(50b), 155, 105 + trunc(50b)).
        {false, 0.0f, {0xFFFF0000, 0x9BFF9B69}},
        {false, 1.0f, {0xFFFF7F7F, 0x9BCD9B9B}},
        {false, 1.99f, {0xFFFFFCFC, 0x9B9C9BCC}},
    };
    WarpBackground sky;
    ExpectTints(sky, cases);
}

// The storm's one colour Q on its three layers by the boss effect and the seconds since it switched.
TEST_F(StageSkiesDraw, IonStormColourFollowsTheBossEffectAndItsBlend) {
    // The three columns are the three layers and must agree. At b = 0.5: 100 + trunc(38.5) = 138
    // (8A), 100 - 25 = 75 (4B), 150 - trunc(37.5) = 113 (71). At 2.0 the formula would give a red
    // of 254, so the expected FF shows that the steady colour has taken over.
    const std::vector<TintCase> cases = {
        {false, 2.0f, {0xFF646496, 0xFF646496, 0xFF646496}},
        {false, 30.0f, {0xFF646496, 0xFF646496, 0xFF646496}},
        {true, 2.0f, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
        {true, 9.0f, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
        // Towards red: (100 + trunc(77b), 100 - trunc(50b), 150 - trunc(75b)).
        {true, 0.0f, {0xFF646496, 0xFF646496, 0xFF646496}},
        {true, 0.5f, {0xFF8A4B71, 0xFF8A4B71, 0xFF8A4B71}},
        {true, 1.0f, {0xFFB1324B, 0xFFB1324B, 0xFFB1324B}},
        {true, 1.99f, {0xFFFD0101, 0xFFFD0101, 0xFFFD0101}},
        // Back: (255 - trunc(77b), trunc(50b), trunc(75b)).
        {false, 0.0f, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
        {false, 1.0f, {0xFFB2324B, 0xFFB2324B, 0xFFB2324B}},
        {false, 1.99f, {0xFF666395, 0xFF666395, 0xFF666395}},
    };
    IonStormBackground sky;
    ExpectTints(sky, cases);
}

// The stage calls the switches in every frame: the first frames are steady, only a change restarts
// the blend, and the clocks run with the updates.
TEST_F(StageSkiesDraw, BossEffectSwitchesOfWarpAndStorm) {
    WarpBackground warp;
    IonStormBackground storm;
    TintedBackground* skies[] = {&warp, &storm};
    for (TintedBackground* sky : skies) {
        SCOPED_TRACE(typeid(*sky).name());
        EXPECT_EQ(sky->bossEffectOn, 0);
        // 2.0 is the first blend time with steady colours, so a new sky does not fade in from the
        // boss red.
        EXPECT_FLOAT_EQ(sky->blendTime, 2.0f) << "the first frames show the steady colours";
        sky->StopBossEffect();
        EXPECT_FLOAT_EQ(sky->blendTime, 2.0f);
        sky->StartBossEffect();
        EXPECT_EQ(sky->bossEffectOn, 1);
        EXPECT_FLOAT_EQ(sky->blendTime, 0.0f);
        // Starting again after each update would leave the clock at 0 if a repeated start reset
        // it. Six steps of 0.25 add up to exactly 1.5.
        for (int frame = 0; frame < 6; ++frame) {
            EXPECT_TRUE(sky->Update(0.25, nullptr));
            sky->StartBossEffect();
        }
        EXPECT_FLOAT_EQ(sky->blendTime, 1.5f) << "repeated starts leave the blend running";
        // The scroll clock is separate from the blend clock: a switch sets only the latter back,
        // so the picture does not jump.
        EXPECT_FLOAT_EQ(sky->scrollTime, 1.5f);
        sky->StopBossEffect();
        EXPECT_EQ(sky->bossEffectOn, 0);
        EXPECT_FLOAT_EQ(sky->blendTime, 0.0f) << "a switch mid-blend starts the way back";
    }
    // Both skies were just switched off with the blend at 0, and drawing comes before any further
    // update, so the first layer shows the starting colour of the way back.
    EXPECT_EQ(DrawSky(warp)[0].colour, 0xFFFF0000u) << "the way back starts at the boss red";
    EXPECT_EQ(DrawSky(storm)[0].colour, 0xFFFF0000u);
}

// A missing picture leaves out its layers; where no opaque layer is left the picture is cleared
// first (for the swamp before the Scenery list, which then still shows).
TEST_F(StageSkiesDraw, MissingTexturesLeaveOutTheirLayers) {
    Reopen({"clouds1.png"});
    {
        // Each sky lives in its own block, so its textures are given back before the archive is
        // opened anew below.
        WarpBackground warp;
        EXPECT_EQ(warp.starsTexture, nullptr);
        ASSERT_NE(warp.cloudsTexture, nullptr);
        const std::vector<ScreenQuad> quads = DrawSky(warp);
        ASSERT_EQ(quads.size(), 1u) << "the cloud veil only";
        EXPECT_EQ(quads[0].texture, Texture(warp.cloudsTexture));
        // The veil is translucent; without a clear it would blend over the last frame's picture.
        EXPECT_TRUE(ClearedTo(WarpBackground::SpaceColour));
    }
    {
        IonStormBackground storm;
        EXPECT_EQ(storm.stormTexture, nullptr);
        EXPECT_TRUE(DrawSky(storm).empty());
        EXPECT_TRUE(ClearedTo(IonStormBackground::NightColour));
        EXPECT_TRUE(storm.Update(1.0, nullptr));
    }
    {
        BioBackground swamp;
        EXPECT_EQ(swamp.swampTexture, nullptr);
        std::vector<SceneryProbe::Seen> seen;
        stage->AddObject(new SceneryProbe(&seen));
        EXPECT_TRUE(DrawSky(swamp).empty());
        EXPECT_TRUE(ClearedTo(BioBackground::MireColour));
        ASSERT_EQ(seen.size(), 1u);
        // A clear after the list would wipe out the objects just drawn.
        EXPECT_EQ(seen[0].clearsBefore, 1u) << "the clear comes before the Scenery list";
    }
    Reopen({});
    // With the clouds gone as well no quad is drawn, yet the clear must still happen.
    WarpBackground bare;
    EXPECT_TRUE(DrawSky(bare).empty());
    EXPECT_TRUE(ClearedTo(WarpBackground::SpaceColour));
}

// The textures are taken in their order and given back with the background.
TEST_F(StageSkiesDraw, TexturesAreGivenBack) {
    ArchiveManager* archives = ArchiveManager::Instance();
    const char* names[] = {"swamp_1.png", "dynamic_stars.jpg", "clouds1.png", "back4.jpg"};
    // Checked up front because the lookups below use the entries without a test of their own.
    for (const char* name : names) ASSERT_NE(archives->FindEntry(name), nullptr) << name;
    {
        BioBackground swamp;
        WarpBackground warp;
        IonStormBackground storm;
        ASSERT_NE(warp.starsTexture, nullptr);
        EXPECT_EQ(swamp.swampTexture->entry, archives->FindEntry("swamp_1.png"));
        EXPECT_EQ(warp.starsTexture->entry, archives->FindEntry("dynamic_stars.jpg"));
        EXPECT_EQ(warp.cloudsTexture->entry, archives->FindEntry("clouds1.png"));
        EXPECT_EQ(storm.stormTexture->entry, archives->FindEntry("back4.jpg"));
        // The three skies are alive together but share none of these pictures, so each entry has a
        // single reference.
        for (const char* name : names) EXPECT_EQ(archives->FindEntry(name)->refCount, 1) << name;
    }
    // The skies' destructors have run at the end of the block. The entries stay in the archive,
    // and only their loaded resources are gone.
    for (const char* name : names) {
        EXPECT_EQ(archives->FindEntry(name)->refCount, 0) << name;
        EXPECT_EQ(archives->FindEntry(name)->resource, nullptr) << name;
    }
}

}  // namespace
