// The game's own visuals drawn the way the stage draws its lists, from the stage's camera, over black:
// every bullet kind in a row, every pickup kind in a row and a flash. Each is looked for at its place on
// the screenshot, in its colour, with nothing drawn between the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/BonusVisual.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/visuals/FlashVisual.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

constexpr std::uint8_t kKinds[] = {1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
constexpr float kBulletZ = 120.0f, kPickupZ = 300.0f, kFlashX = 250.0f, kFlashZ = -250.0f;
float BulletX(int index) { return -380.0f + 38.0f * static_cast<float>(index); }
float PickupX(int kind) { return -360.0f + 60.0f * static_cast<float>(kind); }

// The channel (0 red, 1 green, 2 blue) a kind's colour leads with; -1 for the kinds drawn white,
// whose atlas cell carries its own colour.
int LeadingChannel(std::uint8_t kind) {
    switch (kind) {
    case 1:
    case 16:
    case 25:
        return 2;
    case 3:
    case 10:
    case 11:
    case 14:
    case 19:
        return 1;
    case 2:
    case 12:
    case 13:
    case 15:
    case 20:
    case 21:
        return 0;
    default:
        return -1;
    }
}

struct View {
    D3DXMATRIX projection;
    D3DXMATRIX view;
    D3DVIEWPORT9 viewport;
    void ToScreen(float x, float z, int* sx, int* sy) const {
        D3DXVECTOR3 world(x, 0, z), screen;
        D3DXVec3Project(&screen, &world, &viewport, &projection, &view, nullptr);
        *sx = static_cast<int>(screen.x);
        *sy = static_cast<int>(screen.y);
    }
};

// Sums of the channels of the pixels brighter than `threshold` in a box of the frame, and their count.
struct Area {
    int lit = 0;
    long sum[3] = {0, 0, 0};
};
Area Look(const enginedemo::Screenshot& s, int cx, int cy, int halfX, int halfY, int threshold = 40) {
    Area a;
    for (int y = std::max(0, cy - halfY); y < std::min(s.height, cy + halfY); ++y)
        for (int x = std::max(0, cx - halfX); x < std::min(s.width, cx + halfX); ++x) {
            const std::uint32_t rgb = s.Rgb(x, y);
            const int c[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                              static_cast<int>(rgb & 0xFF)};
            if (std::max({c[0], c[1], c[2]}) <= threshold) continue;
            ++a.lit;
            for (int i = 0; i < 3; ++i) a.sum[i] += c[i];
        }
    return a;
}

void SavePng(const std::string& name, const enginedemo::Screenshot& s) {
    const auto png = imagefile::EncodePng(s.width, s.height, s.rgba, false);
    std::ofstream(std::string(SKYVORN_SHEET_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Builds the lists and draws them as the stage does: shots additive with the shot atlas, the flash with
// the flash sprite (source alpha onto the frame, culling off), the pickups with the pickup atlas.
void DrawScene(View* view) {
    IDirect3DDevice9* device = GetDevice();
    Stage stage(0, 0);
    for (int i = 0; i < static_cast<int>(sizeof kKinds); ++i)
        stage.AddObject(new Bullet(kKinds[i], BulletX(i), kBulletZ, 0.0f, 1.0f, 300.0f, 1));
    for (std::uint8_t kind = 0; kind < BonusKind::Count; ++kind) {
        auto* visual = new BonusVisual(kind, 10);
        visual->phase = 0.0f;  // base size, no wobble
        stage.AddObject(new Enemy(new StraightMover(PickupX(kind), kPickupZ, 0, 0), visual,
                                  new RotatorController(0, 0, 0, 0, 0, 0), new CircleCollider(22.0f), 1,
                                  ObjectList::Pickups, 0));
    }
    auto* flash = new FlashVisual(1.0f, 90.0f, 1, 1, 0.9f, 1, 1, 0.3f, 0.1f, 0);
    flash->elapsed = 0.4f;
    stage.AddObject(new Enemy(new StraightMover(kFlashX, kFlashZ, 0, 0), flash, new RotatorController(0, 0, 0, 0, 0, 0),
                              new Collider, 1, ObjectList::Effects, 0));

    TextureResource* shots = g_TextureCache.Acquire("shots.jpg");
    TextureResource* gui = g_TextureCache.Acquire("gui.png");
    TextureResource* shock = g_TextureCache.Acquire("shock.jpg");
    ASSERT_TRUE(shots && gui && shock) << "the play textures are missing from the archive";

    device->BeginScene();
    const D3DVECTOR eye{0, 1000, 0}, target{0, 0, 0}, up{0, 0, 1};
    stage.camera.LookAt(&eye, &target, &up);
    stage.camera.Apply();
    D3DXMatrixPerspectiveFovLH(&stage.projection, D3DX_PI / 4, 1.0f, 500.0f, 1500.0f);
    device->SetTransform(D3DTS_PROJECTION, &stage.projection);
    device->GetViewport(&stage.viewport);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // Shots.
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTexture(0, shots->texture);
    stage.DrawList(ObjectList::PlayerShots);
    stage.DrawList(ObjectList::EnemyShots);
    // Effects.
    device->SetTexture(0, shock->texture);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    stage.DrawList(ObjectList::Effects);
    // Pickups.
    device->SetTexture(0, gui->texture);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    stage.DrawList(ObjectList::Pickups);
    device->EndScene();

    view->projection = stage.projection;
    stage.camera.GetViewMatrix(&view->view);
    view->viewport = stage.viewport;
    for (TextureResource* t : {shots, gui, shock}) g_TextureCache.Release(t);
}

TEST(GameVisuals, EveryBulletEveryPickupAndAFlashShowAtTheirPlacesInTheirColours) {
    ASSERT_TRUE(enginedemo::StartEngineForScene(true, "Skyvorn visuals", SKYVORN_DATA_ARCHIVE));
    FillRandomTables(99);
    enginedemo::Screenshot shot;
    View view{};
    DrawScene(&view);
    const bool captured = enginedemo::CaptureBackBuffer(&shot);
    enginedemo::StopEngineForScene();
    ASSERT_TRUE(captured);
    SavePng("game_visuals.png", shot);

    auto at = [&](float x, float z, int* sx, int* sy) {
        view.ToScreen(x, z, sx, sy);
    };
    // Bullets: each lights its own place (a streak trails below its head), in its kind's colour.
    for (int i = 0; i < static_cast<int>(sizeof kKinds); ++i) {
        const std::uint8_t kind = kKinds[i];
        SCOPED_TRACE(static_cast<int>(kind));
        int sx, sy;
        at(BulletX(i), kBulletZ - 8.0f, &sx, &sy);
        const Area a = Look(shot, sx, sy, 7, 9);
        EXPECT_GT(a.lit, 20) << "bullet kind " << int(kind) << " does not show";
        const int lead = LeadingChannel(kind);
        if (lead >= 0 && a.lit > 0) {
            for (int c = 0; c < 3; ++c)
                if (c != lead) EXPECT_GT(a.sum[lead], a.sum[c]) << "channel " << c << " outshines " << lead;
        }
    }
    // Pickups: an icon at each place, clearly brighter than its glow around it.
    for (std::uint8_t kind = 0; kind < BonusKind::Count; ++kind) {
        SCOPED_TRACE(static_cast<int>(kind));
        int sx, sy;
        at(PickupX(kind), kPickupZ, &sx, &sy);
        const Area icon = Look(shot, sx, sy, 6, 6, 100);
        EXPECT_GT(icon.lit, 60) << "pickup kind " << int(kind) << " has no icon";
    }
    // Rings: the five ring kinds light far more of the band around the icon than the others.
    auto band = [&](std::uint8_t kind) {
        int sx, sy, ex, ey;
        at(PickupX(kind), kPickupZ, &sx, &sy);
        at(PickupX(kind) + 24.0f, kPickupZ, &ex, &ey);
        const int r = ex - sx;
        const Area outer = Look(shot, sx, sy, r, r, 90);
        const Area inner = Look(shot, sx, sy, r * 3 / 4, r * 3 / 4, 90);
        return outer.lit - inner.lit;
    };
    int plainBand = 0;
    for (std::uint8_t kind : {0, 1, 2, 3, 4, 5, 7, 8}) plainBand = std::max(plainBand, band(kind));
    for (std::uint8_t kind : {6, 9, 10, 11, 12}) EXPECT_GT(band(kind), plainBand + 10) << "kind " << int(kind);
    // The flash: its shock front at 0.87 of 0.4 x 90 units, darker inside.
    {
        int sx, sy, ex, ey;
        at(kFlashX, kFlashZ, &sx, &sy);
        at(kFlashX + 0.87f * 36.0f, kFlashZ, &ex, &ey);
        const int r = ex - sx;
        const Area front = Look(shot, ex, sy, 3, 3, 60);
        const Area centre = Look(shot, sx, sy, r / 3, r / 3, 60);
        EXPECT_GT(front.lit, 10) << "no shock front";
        EXPECT_LT(centre.lit, r * r / 9) << "the inside of the flash is not darker";
        const Area outside = Look(shot, sx, sy - 2 * r, r / 2, r / 4, 10);
        EXPECT_EQ(outside.lit, 0) << "the flash reaches beyond its size";
    }
    // Nothing between the rows, nor in the empty lower left.
    int lx, ly, rx, ry;
    at(-400.0f, 200.0f, &lx, &ly);
    at(400.0f, 200.0f, &rx, &ry);
    EXPECT_EQ(Look(shot, (lx + rx) / 2, ly, (rx - lx) / 2, 3, 10).lit, 0) << "light between bullets and pickups";
    at(-250.0f, -250.0f, &lx, &ly);
    EXPECT_EQ(Look(shot, lx, ly, 40, 40, 10).lit, 0);
}

}  // namespace
