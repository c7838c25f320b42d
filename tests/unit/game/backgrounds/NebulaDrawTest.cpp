// The nebula's drawing on the recording device: the stars, the Scenery list, the planet and the two
// cloud layers in their order, each with its texture, corners, scroll and render states; the cloud
// tints and their two-second blends on and off with the boss effect; and a sky whose textures are
// missing from the archive.
#include <vector>

#include "projects/game/backgrounds/NebulaBackground.h"
#include "projects/game/objects/GameObject.h"
#include "tests/unit/game/backgrounds/BackgroundScene.h"

namespace {

using backgroundtest::ScreenQuad;

using backgroundtest::ExpectFullScreen;
using backgroundtest::ExpectUv;
using backgroundtest::SceneryProbe;
using backgroundtest::TintCase;

class NebulaDraw : public backgroundtest::BackgroundScene {};

TEST_F(NebulaDraw, LayersAndSceneryInTheirOrderWithTheirStates) {
    NebulaBackground sky;
    ASSERT_NE(sky.starsTexture, nullptr);
    ASSERT_NE(sky.cloudsTexture, nullptr);
    ASSERT_NE(sky.planetTexture, nullptr);
    ASSERT_NE(sky.meteorTexture, nullptr);
    std::vector<SceneryProbe::Seen> seen;
    stage->AddObject(new SceneryProbe(&seen));
    sky.scrollTime = 2.0f;
    sky.phase = NebulaPhase::Planet;
    sky.phaseTime = 3.0f;
    sky.planetX = 300;
    // States a former frame may have left: the background sets what it needs itself.
    GetDevice()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    GetDevice()->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    GetDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    const std::vector<ScreenQuad> quads = DrawSky(sky);
    ASSERT_EQ(quads.size(), 4u);

    const ScreenQuad& stars = quads[0];
    EXPECT_EQ(stars.texture, Texture(sky.starsTexture));
    EXPECT_EQ(stars.colour, 0xFFFFFFFFu);
    ExpectFullScreen(stars);
    ExpectUv(stars, 0.0f, -0.2f, 5.0f, 1.8f);
    EXPECT_EQ(stars.alphaBlend, static_cast<DWORD>(FALSE)) << "the stars cover the last frame";

    // The Scenery list after the stars, lit, depth-tested, opaque, on the rock texture.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].drawsBefore, 1u);
    EXPECT_EQ(seen[0].texture, Texture(sky.meteorTexture));
    EXPECT_EQ(seen[0].zEnable, static_cast<DWORD>(TRUE));
    EXPECT_EQ(seen[0].alphaBlend, static_cast<DWORD>(FALSE));
    EXPECT_EQ(seen[0].alphaTest, static_cast<DWORD>(FALSE));
    EXPECT_EQ(seen[0].lighting, static_cast<DWORD>(TRUE));

    // The planet: 1200 x 600 around planetX, its bottom 80 pixels a second down from the top.
    const ScreenQuad& planet = quads[1];
    EXPECT_EQ(planet.texture, Texture(sky.planetTexture));
    EXPECT_EQ(planet.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(planet.x0, -300.0f);
    EXPECT_FLOAT_EQ(planet.y0, -360.0f);
    EXPECT_FLOAT_EQ(planet.x1, 900.0f);
    EXPECT_FLOAT_EQ(planet.y1, 240.0f);
    ExpectUv(planet, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(planet.alphaBlend, static_cast<DWORD>(TRUE));
    EXPECT_EQ(planet.alphaTest, static_cast<DWORD>(FALSE));

    const ScreenQuad& nearClouds = quads[2];
    const ScreenQuad& farClouds = quads[3];
    for (const ScreenQuad* clouds : {&nearClouds, &farClouds}) {
        EXPECT_EQ(clouds->texture, Texture(sky.cloudsTexture));
        ExpectFullScreen(*clouds);
        EXPECT_EQ(clouds->alphaBlend, static_cast<DWORD>(TRUE));
        EXPECT_EQ(clouds->alphaTest, static_cast<DWORD>(TRUE));
    }
    ExpectUv(nearClouds, 0.5f, -0.6f, 1.5f, -0.1f);
    ExpectUv(farClouds, 0.0f, -1.0f, 1.0f, -0.5f);

    for (const ScreenQuad& q : quads) {
        EXPECT_EQ(q.zEnable, static_cast<DWORD>(FALSE));
        EXPECT_EQ(q.lighting, static_cast<DWORD>(FALSE));
        EXPECT_EQ(q.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(q.destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(q.stream, QuadVertexBuffer::Instance()->buffer);
        EXPECT_EQ(q.stride, sizeof(ScreenVertex));
    }
    // The depth the last frame left is cleared before the meteors; the picture is not (the stars
    // cover it).
    bool depthCleared = false;
    for (const D3D9RecordedClear& c : Recording().clears) {
        EXPECT_EQ(c.flags & D3DCLEAR_TARGET, 0u);
        if (c.flags & D3DCLEAR_ZBUFFER) depthCleared = true;
    }
    EXPECT_TRUE(depthCleared);
    // The stage draws on with depth testing on again.
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(NebulaDraw, ThePlanetShowsOnlyInItsPhase) {
    NebulaBackground sky;
    for (std::uint8_t phase : {NebulaPhase::Quiet, NebulaPhase::MeteorShower}) {
        sky.phase = phase;
        const std::vector<ScreenQuad> quads = DrawSky(sky);
        ASSERT_EQ(quads.size(), 3u) << int(phase);
        for (const ScreenQuad& q : quads) EXPECT_NE(q.texture, Texture(sky.planetTexture)) << int(phase);
    }
}

// The stars (never tinted), the near (C1) and the far (C2) clouds by the boss effect and the
// seconds since it switched.
TEST_F(NebulaDraw, CloudColoursFollowTheBossEffectAndItsBlend) {
    const std::vector<TintCase> cases = {
        // Steady.
        {false, 10.0f, {0xFFFFFFFF, 0xFF192D4B, 0xFF375569}},
        {false, 2.0f, {0xFFFFFFFF, 0xFF192D4B, 0xFF375569}},
        {true, 2.0f, {0xFFFFFFFF, 0xFF640000, 0xFF962814}},
        {true, 7.5f, {0xFFFFFFFF, 0xFF640000, 0xFF962814}},
        // Towards red: (25 + trunc(37.5b), 45 - trunc(22.5b), 75 - trunc(37.5b)) and
        // (55 + trunc(47.5b), 85 - trunc(22.5b), 105 - trunc(42.5b)).
        {true, 0.0f, {0xFFFFFFFF, 0xFF192D4B, 0xFF375569}},
        {true, 0.5f, {0xFFFFFFFF, 0xFF2B2239, 0xFF4E4A54}},
        {true, 1.0f, {0xFFFFFFFF, 0xFF3E1726, 0xFF663F3F}},
        {true, 1.99f, {0xFFFFFFFF, 0xFF630101, 0xFF952915}},
        // Back: (100 - trunc(37.5b), trunc(22.5b), trunc(37.5b)) and
        // (150 - trunc(47.5b), 40 + trunc(22.5b), 20 + trunc(42.5b)).
        {false, 0.0f, {0xFFFFFFFF, 0xFF640000, 0xFF962814}},
        {false, 1.0f, {0xFFFFFFFF, 0xFF3F1625, 0xFF673E3E}},
        {false, 1.99f, {0xFFFFFFFF, 0xFF1A2C4A, 0xFF385468}},
    };
    NebulaBackground sky;
    ExpectTints(sky, cases);
}

// The stage calls the switches in every frame; only a change restarts the blend.
TEST_F(NebulaDraw, BossEffectSwitchesRestartTheBlendOnlyOnAChange) {
    NebulaBackground sky;
    EXPECT_EQ(sky.bossEffectOn, 0);
    EXPECT_FLOAT_EQ(sky.blendTime, 10.0f) << "the first frames show the steady colours";
    EXPECT_EQ(DrawSky(sky)[1].colour, 0xFF192D4Bu);
    sky.StopBossEffect();
    EXPECT_FLOAT_EQ(sky.blendTime, 10.0f) << "stopping an effect that is off changes nothing";

    sky.StartBossEffect();
    EXPECT_EQ(sky.bossEffectOn, 1);
    EXPECT_FLOAT_EQ(sky.blendTime, 0.0f);
    for (int frame = 0; frame < 4; ++frame) {
        sky.Update(0.25, nullptr);
        sky.StartBossEffect();
    }
    EXPECT_FLOAT_EQ(sky.blendTime, 1.0f) << "repeated starts leave the blend running";
    EXPECT_EQ(DrawSky(sky)[1].colour, 0xFF3E1726u);

    // Switched off in the middle of the blend: the colours jump to the start of the way back.
    sky.StopBossEffect();
    EXPECT_EQ(sky.bossEffectOn, 0);
    EXPECT_FLOAT_EQ(sky.blendTime, 0.0f);
    EXPECT_EQ(DrawSky(sky)[1].colour, 0xFF640000u);
    for (int frame = 0; frame < 12; ++frame) {
        sky.Update(0.25, nullptr);
        sky.StopBossEffect();
    }
    EXPECT_FLOAT_EQ(sky.blendTime, 3.0f);
    EXPECT_EQ(DrawSky(sky)[1].colour, 0xFF192D4Bu) << "back in the steady colours";
}

// A texture missing from the archive leaves out its layer rather than covering the screen with
// the layer's bare colour; without the stars the screen is cleared to the space colour.
TEST_F(NebulaDraw, MissingTexturesLeaveOutTheirLayers) {
    Reopen({"clouds1.png"}, {"meteo_1.avr2"});
    {
        NebulaBackground sky;
        EXPECT_EQ(sky.starsTexture, nullptr);
        EXPECT_EQ(sky.planetTexture, nullptr);
        EXPECT_EQ(sky.meteorTexture, nullptr);
        ASSERT_NE(sky.cloudsTexture, nullptr);
        sky.phase = NebulaPhase::Planet;
        std::vector<SceneryProbe::Seen> seen;
        stage->AddObject(new SceneryProbe(&seen));
        const std::vector<ScreenQuad> quads = DrawSky(sky);
        ASSERT_EQ(quads.size(), 2u) << "the two cloud layers only";
        for (const ScreenQuad& q : quads) EXPECT_EQ(q.texture, Texture(sky.cloudsTexture));
        EXPECT_EQ(seen.size(), 1u) << "the meteors are still drawn";
        bool spaceCleared = false;
        for (const D3D9RecordedClear& c : Recording().clears) {
            if ((c.flags & D3DCLEAR_TARGET) && c.color == NebulaBackground::SpaceColour) spaceCleared = true;
        }
        EXPECT_TRUE(spaceCleared);
    }
    Reopen({}, {});
    NebulaBackground bare;
    EXPECT_TRUE(DrawSky(bare).empty());
    EXPECT_TRUE(bare.Update(25.0, nullptr));
}

}  // namespace
