// The shared play assets as baked: the shot, pickup and flash textures hold what the game's tables point at,
// and the player's models and the homing rocket draw, point and explode as the game needs. Both tests keep
// their pictures (the textures enlarged, the play-size sheet and the close-ups) as PNG files for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3dx9/ImageDecoder.h"
#include "platform/imagefile/ImageFile.h"
#include "tests/integration/playart/PlayArtScene.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using playart::PlayArtScene;

// A decoded texture with R, G, B, A access.
struct Texture {
    // Holds the decoded pixels row by row without padding, four bytes to a pixel; x and y passed
    // to the accessors must lie inside the image.
    d3dx9::DecodedImage image;
    int Width() const { return static_cast<int>(image.header.width); }
    int Height() const { return static_cast<int>(image.header.height); }
    int Channel(int x, int y, int c) const {  // c: 0 red, 1 green, 2 blue, 3 alpha
        // The bytes lie in the order blue, green, red, alpha, so red (c = 0) is read at offset 2.
        // In a texture 256 wide, Channel(3, 2, 0) reads byte (2 * 256 + 3) * 4 + 2 = 2062.
        static const int kOrder[4] = {2, 1, 0, 3};
        return image.pixels[(static_cast<std::size_t>(y) * Width() + x) * 4 + kOrder[c]];
    }
    // Alpha plays no part here, so a fully clear pixel can still count as bright.
    int Brightest(int x, int y) const { return std::max({Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2)}); }
};

// A file that cannot be opened yields no bytes, so the empty test reports a missing file as false,
// just like one that fails to decode.
bool LoadTexture(const std::string& name, Texture* out) {
    std::ifstream file(std::string(SKYVORN_DATA_STAGING) + "/" + name, std::ios::binary);
    // The parentheses around the first iterator keep this line from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !bytes.empty() && d3dx9::DecodeImage(bytes.data(), bytes.size(), &out->image);
}

// Expects rgba to hold width * height * 4 bytes. The picture is for viewing, so a failed write
// does not change the test's result.
void SavePng(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba) {
    const auto png = imagefile::EncodePng(width, height, rgba, false);
    std::ofstream(std::string(SKYVORN_SHEET_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The texture enlarged twice over a mid grey (alpha shown against it), for viewing.
void SaveEnlarged(const Texture& t, const std::string& name) {
    const int w = t.Width() * 2, h = t.Height() * 2;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Halving the target coordinates turns each source pixel into a block of 2 by 2.
            // Colour 200 at alpha 128 then becomes (200 * 128 + 64 * 127) / 255 = 132.
            const int a = t.Channel(x / 2, y / 2, 3);
            for (int c = 0; c < 3; ++c)
                rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
                    static_cast<std::uint8_t>((t.Channel(x / 2, y / 2, c) * a + 64 * (255 - a)) / 255);
            // The grey is already mixed in, so the picture itself is opaque.
            rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 255;
        }
    SavePng(name, w, h, rgba);
}

// A rectangle of a texture in fractions of its size, from the top left (u0, v0) to the bottom
// right (u1, v1). The name in `what` goes into the failure messages.
struct Cell {
    const char* what;
    float u0, v0, u1, v1;
    bool tinted;  // drawn with a colour: the cell must be grey-white so the colour gives the hue
};

// One pass over each cell gathers its peak, lit area, border light and colour spread; the limits
// are checked after it, so a failing cell does not hide the results of the others.
TEST(PlayTextures, ShotAtlasCellsAreLitInsideDarkAtTheirBordersAndGreyWhereTinted) {
    Texture shots;
    ASSERT_TRUE(LoadTexture("shots.jpg", &shots));
    // Saved before the size checks, so that the picture is there to look at even when they fail.
    SaveEnlarged(shots, "shots_x2.png");
    ASSERT_EQ(shots.Width(), 256);
    ASSERT_EQ(shots.Height(), 256);
    // Every cell the bullet table names.
    const Cell cells[] = {
        {"kinds 1-3", 0, 0, 0.25f, 0.5f, true},
        {"kinds 10-12", 0, 0.875f, 0.125f, 1, true},
        {"kinds 13, 16, 25", 0, 0.5f, 0.125f, 0.75f, true},
        {"kinds 14, 15", 0.875f, 0, 1, 1, true},
        {"kind 17", 0.125f, 0.5f, 0.25f, 0.75f, false},
        {"kinds 18, 22", 0.25f, 0, 0.5f, 0.5f, false},
        {"kinds 19-21", 0.25f, 0.5f, 0.5f, 0.75f, true},
        {"kind 23", 0.125f, 0.875f, 0.25f, 1, false},
        {"kind 24", 0.5f, 0, 0.75f, 0.5f, false},
        {"kind 26", 0.5f, 0.5f, 0.625f, 0.75f, false},
        {"kind 27", 0.25f, 0.75f, 0.5f, 1, false},
    };
    for (const Cell& c : cells) {
        // x1 and y1 are exclusive. Kind 23 (0.125, 0.875 to 0.25, 1) covers columns 32 to 63 and
        // rows 224 to 255.
        const int x0 = static_cast<int>(c.u0 * 256), x1 = static_cast<int>(c.u1 * 256);
        const int y0 = static_cast<int>(c.v0 * 256), y1 = static_cast<int>(c.v1 * 256);
        int brightest = 0, lit = 0, border = 0, spread = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int b = shots.Brightest(x, y);
                brightest = std::max(brightest, b);
                if (b > 100) ++lit;
                // The border is the outermost ring of pixels, one wide, inside the cell.
                if (x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1) border = std::max(border, b);
                // Spread is the largest gap between a pixel's strongest and weakest channel: 250,
                // 245, 240 gives 10, while 250, 140, 40 gives 210. Dim pixels are left out, so the
                // lit shape alone decides the hue.
                if (b > 60) {
                    const int lo = std::min({shots.Channel(x, y, 0), shots.Channel(x, y, 1), shots.Channel(x, y, 2)});
                    spread = std::max(spread, b - lo);
                }
            }
        EXPECT_GE(brightest, 240) << c.what << ": no white-hot core";
        // One fortieth of the area: a cell of 64 by 128 pixels needs 204 lit ones.
        EXPECT_GE(lit, (x1 - x0) * (y1 - y0) / 40) << c.what << ": too little of the cell is lit";
        // The limit is a little above zero because JPEG compression leaves faint noise in black
        // areas.
        EXPECT_LE(border, 12) << c.what << ": the shape reaches the cell's border and bleeds into its neighbour";
        if (c.tinted)
            EXPECT_LE(spread, 24) << c.what << ": a tinted cell must be grey-white";
        else
            EXPECT_GE(spread, 90) << c.what << ": a cell drawn white must carry its own colour";
    }
}

TEST(PlayTextures, PickupIconsAreSymmetricAndAdditiveCellsAreBlackWhereClear) {
    Texture gui;
    ASSERT_TRUE(LoadTexture("gui.png", &gui));
    SaveEnlarged(gui, "gui_x2.png");
    ASSERT_EQ(gui.Width(), 512);
    // Without an alpha channel the opaque and clear checks below would have nothing to measure.
    ASSERT_TRUE(gui.image.header.hasAlpha);
    // The icon cells of the pickup table (drawn mirrored) and the lives icon: symmetric about their centre
    // column, opaque in the middle, clear in the corners.
    const Cell icons[] = {
        {"score", 0.51f, 0.25f, 0.75f, 0.5f, false},
        {"rockets", 0.56f, 0.01f, 0.79f, 0.24f, false},
        {"health", 0.51f, 0.51f, 0.74f, 0.74f, false},
        {"energy", 0.76f, 0.51f, 0.99f, 0.74f, false},
        {"health regen", 0.26f, 0.515f, 0.495f, 0.735f, false},
        {"energy regen", 0.75f, 0.265f, 0.99f, 0.495f, false},
        {"shockwave", 0.01f, 0.76f, 0.24f, 0.99f, false},
        {"extra life", 0.285f, 0, 0.53f, 0.24f, false},
        {"gun upgrade", 0.76f, 0.76f, 0.99f, 0.99f, false},
        {"bonus rain", 0.26f, 0.76f, 0.49f, 0.99f, false},
    };
    for (const Cell& c : icons) {
        // The centre is the boundary between two columns, (u0 + u1) / 2 * 512 rounded. For the
        // score icon 1.26 * 256 = 322.56 gives 323, and half its width is 61 columns.
        const int centre = static_cast<int>(std::lround((c.u0 + c.u1) * 256));
        const int y0 = static_cast<int>(c.v0 * 512), y1 = static_cast<int>(c.v1 * 512);
        const int half = static_cast<int>((c.u1 - c.u0) * 256);
        int worst = 0, opaque = 0;
        for (int y = y0; y < y1; ++y)
            for (int k = 0; k < half; ++k) {
                // Pairs move outwards from the boundary: for the score icon 322 with 323 first,
                // and 262 with 383 last.
                const int left = centre - 1 - k, right = centre + k;
                for (int ch = 0; ch < 4; ++ch)
                    worst = std::max(worst, std::abs(gui.Channel(left, y, ch) - gui.Channel(right, y, ch)));
                // Counting the left half is enough, since the symmetry check ties the right half
                // to it; the limit below is therefore a quarter of one half.
                if (gui.Channel(left, y, 3) > 200) ++opaque;
            }
        EXPECT_LE(worst, 2) << c.what << ": not left-right symmetric";
        EXPECT_GE(opaque, half * (y1 - y0) / 4) << c.what << ": too little of the icon is opaque";
        // Sampled one pixel in from the top left corner, which leaves room for the rounding of the
        // cell's edges.
        EXPECT_EQ(gui.Channel(centre - half + 1, y0 + 1, 3), 0) << c.what << ": corner not clear";
    }
    // Halo, ring and cursors are drawn additively: black where they are clear, bright where they are not.
    const Cell additive[] = {
        {"halo", 0.25f, 0.25f, 0.485f, 0.495f, false},
        {"ring", 0.51f, 0.76f, 0.74f, 0.99f, false},
        {"open cursor", 0.0039f, 0.254f, 0.246f, 0.496f, false},
        {"closed cursor", 0.0039f, 0.504f, 0.246f, 0.746f, false},
    };
    for (const Cell& c : additive) {
        // Here x1 and y1 are inclusive, so that they can serve as corner positions: the halo spans
        // columns 128 to 247.
        const int x0 = static_cast<int>(c.u0 * 512), x1 = static_cast<int>(c.u1 * 512) - 1;
        const int y0 = static_cast<int>(c.v0 * 512), y1 = static_cast<int>(c.v1 * 512) - 1;
        int brightest = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) brightest = std::max(brightest, gui.Brightest(x, y));
        EXPECT_GE(brightest, 230) << c.what;
        // Bit 0 of the corner number picks right over left and bit 1 bottom over top, so 0 to 3
        // visit all four corners.
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_LE(gui.Brightest(corner & 1 ? x1 : x0, corner & 2 ? y1 : y0), 3) << c.what << ": corner not black";
    }
    // HUD pieces drawn with alpha: opaque where they are, clear around them.
    EXPECT_GT(gui.Channel(37, 64, 3), 250) << "bar segment";
    EXPECT_EQ(gui.Channel(1, 1, 3), 0) << "bar segment corner";
    EXPECT_GT(gui.Channel(102, 64, 3), 250) << "rocket icon";
    EXPECT_GT(gui.Channel(415, 64, 3), 200) << "boss strip";
    EXPECT_GT(gui.Brightest(418, 64), gui.Brightest(418, 4) + 60) << "boss strip is brightest in the middle";
}

TEST(PlayTextures, FlashSpriteIsARingOnBlack) {
    Texture shock;
    ASSERT_TRUE(LoadTexture("shock.jpg", &shock));
    SaveEnlarged(shock, "shock_x2.png");
    ASSERT_EQ(shock.Width(), 256);
    // Reads the sprite in polar form about its centre, with r = 1 at the edge. at(0.87, 0) reads
    // column 128 + 111 = 239 in row 128.
    auto at = [&](float r, float angle) {
        return shock.Brightest(static_cast<int>(128 + r * 128 * std::cos(angle)),
                               static_cast<int>(128 + r * 128 * std::sin(angle)));
    };
    // Thirteen directions, half a radian apart, go once round the ring. The inside is judged
    // against the front at the same angle, so an uneven ring is not compared with its brightest
    // part.
    for (float a = 0; a < 6.28f; a += 0.5f) {
        EXPECT_GE(at(0.87f, a), 180) << "the shock front at angle " << a;
        EXPECT_LE(at(0.5f, a), at(0.87f, a) / 2) << "inside the front at angle " << a;
        EXPECT_LE(at(0.99f, a), 6) << "outside the front at angle " << a;
    }
    EXPECT_LE(shock.Brightest(0, 0), 3);
    EXPECT_LE(shock.Brightest(255, 255), 3);
}

// Non-background pixels within a box of the frame.
int Drawn(const enginedemo::Screenshot& s, int cx, int cy, int half, std::uint32_t background) {
    // The box excludes its right and bottom edges, so half = 10 looks at 400 pixels; it must lie
    // within the frame. The comparison is exact, so `background` has to be the very colour the
    // frame was cleared to.
    int n = 0;
    for (int y = cy - half; y < cy + half; ++y)
        for (int x = cx - half; x < cx + half; ++x)
            if (s.Rgb(x, y) != background) ++n;
    return n;
}

// Advances all six models by dt and then the shared particle system once, however many models
// there are.
void Step(PlayArtScene& scene, float dt) {
    for (playart::LoadedModel* m :
         {&scene.creature, &scene.rider, &scene.gun, &scene.pod, &scene.missile, &scene.missileDying})
        m->instance->Advance(dt);
    ParticleSystem::Instance()->Update(dt);
}

// Gathers its numbers while the engine runs and checks most of them after it has stopped, so that
// a failed expectation cannot cut the shutdown short.
TEST(PlayModels, DrawAtTheirPlacesPointForwardAndTheRocketExplodesAndClearsAway) {
    ASSERT_TRUE(enginedemo::StartEngineForScene(true, "Skyvorn play art", SKYVORN_DATA_ARCHIVE));
    enginedemo::Screenshot sheet, closeUps;
    bool captured = true;
    unsigned trail = 0, explosion = 0, afterExplosion = 0;
    float gunUp = 0, gunDown = 0;
    int riderPixels = 0, gunPixels = 0, podPixels = 0, missilePixels = 0;
    std::vector<int> bulletPixels, pickupPixels;
    float closeGunX = 0, closeGunY = 0;
    {
        // The inner block destroys the scene before the engine is stopped.
        PlayArtScene scene;
        ASSERT_TRUE(scene.Loaded()) << "missing: " << scene.Missing();
        float time = 0;
        // Models emit only after they have been drawn (their tags are placed by drawing), so every step draws.
        for (int i = 0; i < 30; ++i, time += 1 / 60.0f) {
            scene.DrawPlaySheet(time);
            Step(scene, 1 / 60.0f);
        }
        // A missing animation gives a negative index, which the cast to 16 bits below would turn
        // into a large positive one.
        const int death = scene.missileDying.model->FindAnimation("DEATH");
        ASSERT_GE(death, 0);
        scene.missileDying.instance->BlendTo(static_cast<std::uint16_t>(death), 0.3f);
        for (int i = 0; i < 6; ++i, time += 1 / 60.0f) {
            scene.DrawPlaySheet(time);
            Step(scene, 1 / 60.0f);
        }
        // Counted a tenth of a second (six steps) after the death began, while the bursts are
        // still alive; the rocket in flight has been emitting for all 36 steps.
        trail = scene.missile.instance->CountLiveParticles();
        explosion = scene.missileDying.instance->CountLiveParticles();
        // Draws once more after the last step, so the captured picture shows the state that was
        // just counted.
        scene.DrawPlaySheet(time);
        // Failures add up in `captured`, which is asserted after the engine has stopped.
        captured &= enginedemo::CaptureBackBuffer(&sheet);

        const std::uint32_t space = 0x05070F;
        auto count = [&](float x, float z, int half) {
            float sx, sy;
            scene.ToScreen(x, 0, z, &sx, &sy);
            return Drawn(sheet, static_cast<int>(sx), static_cast<int>(sy), half, space);
        };
        // The index is a place in the row, not a bullet kind: 21 places, 40 units apart, run from
        // x -380 to 420.
        for (int i = 0; i < 21; ++i)
            bulletPixels.push_back(count(PlayArtScene::BulletX(i), PlayArtScene::kBulletZ, 10));
        for (int k = 0; k < 13; ++k) pickupPixels.push_back(count(PlayArtScene::PickupX(k), PlayArtScene::kPickupZ, 8));

        scene.DrawCloseUps(8.0f);
        captured &= enginedemo::CaptureBackBuffer(&closeUps);
        // The close-ups are measured against a different clear colour from the sheet's.
        const std::uint32_t backdrop = 0x203040;
        auto closeCount = [&](float x) {
            float sx, sy;
            scene.ToScreen(x, 0, PlayArtScene::kCloseUpZ, &sx, &sy);
            return Drawn(closeUps, static_cast<int>(sx), static_cast<int>(sy), 60, backdrop);
        };
        riderPixels = closeCount(PlayArtScene::kRiderX);
        gunPixels = closeCount(PlayArtScene::kGunX);
        podPixels = closeCount(PlayArtScene::kPodX);
        missilePixels = closeCount(PlayArtScene::kMissileX);
        // How far the gun reaches up the screen (its +Z) and down from its origin, along its centre column.
        scene.ToScreen(PlayArtScene::kGunX, 0, PlayArtScene::kCloseUpZ, &closeGunX, &closeGunY);
        for (int y = 0; y < closeUps.height; ++y) {
            bool drawn = false;
            // A strip 13 pixels wide stands for the centre column, so a narrow gap in the model
            // does not make a row look empty.
            for (int dx = -6; dx <= 6; ++dx) drawn |= closeUps.Rgb(static_cast<int>(closeGunX) + dx, y) != backdrop;
            if (!drawn) continue;
            // Screen y grows downwards, so rows above the origin raise gunUp and rows below it
            // raise gunDown. With the origin at 300 and the gun from 220 to 330 they end as 80 and
            // 30, which passes the check for twice the reach.
            gunUp = std::max(gunUp, closeGunY - y);
            gunDown = std::max(gunDown, y - closeGunY);
        }

        // The explosion dies out soon after the rocket's death, so its visual can be removed.
        for (int i = 0; i < 90; ++i) {
            // `time` stays fixed here; Step alone ages the particles, through 90 steps or 1.5
            // seconds.
            scene.DrawPlaySheet(time);
            Step(scene, 1 / 60.0f);
        }
        // Has to be read while the scene still owns the instance.
        afterExplosion = scene.missileDying.instance->CountLiveParticles();
    }
    enginedemo::StopEngineForScene();
    ASSERT_TRUE(captured);
    // Both pictures are written before the expectations below, so a failing run can be looked at.
    SavePng("play_sheet.png", sheet.width, sheet.height, sheet.rgba);
    SavePng("close_ups.png", closeUps.width, closeUps.height, closeUps.rgba);

    EXPECT_GT(trail, 10u) << "the rocket in flight trails flame and smoke";
    EXPECT_GT(explosion, 20u) << "DEATH opens the explosion bursts";
    EXPECT_EQ(afterExplosion, 0u) << "the explosion must die out for the rocket to be removed";
    for (std::size_t i = 0; i < bulletPixels.size(); ++i)
        EXPECT_GT(bulletPixels[i], 20) << "bullet number " << i << " does not show";
    for (std::size_t k = 0; k < pickupPixels.size(); ++k)
        EXPECT_GT(pickupPixels[k], 150) << "pickup kind " << k << " does not show";
    // Each close-up box holds 120 by 120 = 14400 pixels, so a model must fill a little over a
    // tenth of it.
    EXPECT_GT(riderPixels, 1500);
    EXPECT_GT(gunPixels, 1500);
    EXPECT_GT(podPixels, 1500);
    EXPECT_GT(missilePixels, 1500);
    EXPECT_GT(gunUp, 2.0f * gunDown) << "the gun must point along +Z (up the screen)";
}

}  // namespace
