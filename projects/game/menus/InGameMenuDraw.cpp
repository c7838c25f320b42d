// The in-game menu's drawing: the fireworks, the darkened stage, the drifting panel with its
// frame, the texts of the page shown, the option arrows and the cursor.
#include <cstdio>

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/player/Player.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StageMenuCalls.h"

namespace {

// Colours are alpha, red, green, blue from the top byte down; IdleWhite's alpha 0xC8 is 200 of
// 255, so a button not pointed at looks fainter.
constexpr DWORD Cream = 0xFFFFE1B9u;
constexpr DWORD IdleWhite = 0xC8FFFFFFu;
constexpr DWORD White = 0xFFFFFFFFu;
constexpr DWORD Grey = 0x969B9B9Bu;
constexpr std::uint8_t TextPage = 1;

float W() { return static_cast<float>(GetScreenWidth()); }
float H() { return static_cast<float>(GetScreenHeight()); }
// L1 is a 1280 by 1024 layout stretched to the screen, each axis on its own: at 800 by 600,
// L1X(640) is 400 and L1Y(512) is 300.
float L1X(float x) { return x * W() / 1280.0f; }
float L1Y(float y) { return y * H() / 1024.0f; }
// L2 does the same from a 1024 by 768 layout. The two must not be mixed up: 512 is the middle of
// the screen's width here, but 640 is on L1.
float L2X(float x) { return x * W() / 1024.0f; }
float L2Y(float y) { return y * H() / 768.0f; }

void Bind(IDirect3DDevice9* device, TextureResource* texture) {
    device->SetTexture(0, texture ? texture->texture : nullptr);
}

// The factors stay set until the next call, so whoever changes them for one quad has to put them
// back for the next.
void Blend(IDirect3DDevice9* device, D3DBLEND source, D3DBLEND destination) {
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

// A quad on L1 with texture coordinates from (u0, v0) to (u1, v1).
void QuadL1(float x0, float y0, float x1, float y1, DWORD colour, float u0, float v0, float u1, float v1) {
    DrawScreenQuad(L1X(x0), L1Y(y0), L1X(x1), L1Y(y1), colour, u0, v0, u1, v1);
}

// Both rows are x positions on L2. The text centres lie 16 to the right of the arrows' left edges,
// half an arrow's width of 32, so names and values stand centred on the arrows: 338 + 16 = 354.
constexpr float ColumnLeft[3] = {338.0f, 496.0f, 654.0f};
constexpr float ColumnText[3] = {354.0f, 512.0f, 670.0f};
const char* const ColumnNames[3] = {"Mouse sens.", "Sound vol.", "Music vol."};

// "hits / total (percent%)", or "0 / 0 (0%)" before the first shot.
void FormatHits(char* text, std::size_t size, std::int32_t hits, std::int32_t total) {
    // Keeps the division below from a zero total.
    if (total == 0) {
        std::snprintf(text, size, "0 / 0 (0%%)");
        return;
    }
    // 7 hits of 9 print as "7 / 9 (78%)".
    std::snprintf(text, size, "%d / %d (%1.0f%%)", hits, total,
                  100.0 * static_cast<double>(hits) / static_cast<double>(total));
}

}  // namespace

// Paints from back to front: fireworks, panel, texts, arrows and, on top of them all, the cursor.
// The helpers rely on the vertex format, stream and blending set here before the first of them.
bool InGameMenuState::Draw() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;

    if (FireworksShown() && g_Stage) {
        ParticleSystem* particles = ParticleSystem::Instance();
        if (SupportsPointSprites()) {
            particles->RenderPointSprites();
        } else {
            D3DXMATRIX view;
            // The quads need the stage camera's view matrix to be drawn; the point sprites are
            // drawn without one.
            g_Stage->camera.GetViewMatrix(&view);
            particles->RenderQuads(&view);
        }
        // The effects list as the stage draws it: additive, on the shockwave texture.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        Bind(device, g_Stage->shockTexture);
        Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        // Additive effects should not hide one another through the depth buffer, and their quads
        // are to be seen from both sides.
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        g_Stage->DrawList(ObjectList::Effects);
    }

    // The fireworks draw with states of their own, so the screen quads' format and buffer are
    // bound here, and ordinary alpha blending replaces the additive one.
    device->SetFVF(ScreenVertexFVF);
    device->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawPanel();
    DrawTexts();
    if (optionsPage == 1) DrawOptionArrows();

    // Bound again because the texts leave the font's texture bound and the arrows, which use this
    // one, are drawn on the options page alone.
    Bind(device, guiTexture);
    // The cursor position is already in screen pixels; only the size is scaled. The picture is the
    // upper left quarter of the texture.
    DrawScreenQuad(cursorX, cursorY, cursorX + L2X(32.0f), cursorY + L2Y(32.0f), White, 0.0f, 0.0f, 0.5f, 0.5f);
    return true;
}

void InGameMenuState::DrawPanel() {
    IDirect3DDevice9* device = GetDevice();
    if (!stageEnded) {
        // With no texture bound the quad is a plain colour. Its alpha 0x64 is 100 of 255, so about
        // 39 percent of the tint covers the stage. After a stage's end this is left out.
        Bind(device, nullptr);
        DrawScreenQuad(-1.0f, -1.0f, W(), H(), 0x643C1E00u, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    // Grey by default, red after a game over, green when all stages are completed; a game over is
    // tested first and wins.
    DWORD tint = 0xF0CDCDCDu;
    if (gameOver) {
        tint = 0xF0FF3232u;
    } else if (stageEnded && g_AllStagesCompleted) {
        tint = 0xF032FF64u;
    }
    Bind(device, patternTexture);
    // The pattern spans two texture widths and one height, moving half as fast down as across: a
    // scroll of 0.5 gives u from 0.5 to 2.5 and v from 0.25 to 1.25. Coordinates beyond 1 count on
    // the texture repeating.
    QuadL1(240, 262, 1040, 762, tint, scroll, scroll / 2.0f, scroll + 2.0f, scroll / 2.0f + 1.0f);
    if (stageEnded && !gameOver) {
        Bind(device, captionTexture);
        // Shows just the lowest strip of the caption texture, v from 0.814 to 1, above the panel.
        QuadL1(390, 92, 890, 192, White, 0.0f, 0.814f, 1.0f, 1.0f);
    }
    Bind(device, frameTexture);
    // Adds the frame's colours to what is there, so its black parts leave the panel unchanged.
    Blend(device, D3DBLEND_ONE, D3DBLEND_ONE);
    QuadL1(215, 225, 1065, 799, White, 0.0f, 0.0f, 1.0f, 1.0f);
    // The texts drawn next need alpha blending again.
    Blend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void InGameMenuState::DrawTexts() {
    if (!font) return;
    GetDevice()->SetTexture(0, font->texture);  // the font's prints draw with whatever is bound
    // Letters scale with the width alone, while their positions follow both axes: at 800 by 600
    // the factor is 0.625.
    const float scale = W() / 1280.0f;
    const char* page = optionsPage ? "Options" : "Statistics";
    char title[96];
    if (gameOver) {
        std::snprintf(title, sizeof(title), "GAME OVER - %s", page);
    } else if (stageEnded) {
        // The stage index has already moved on to the next stage; 0 means the fourth was cleared.
        const std::int32_t next = g_Stage ? g_Stage->stageIndex : 0;
        std::snprintf(title, sizeof(title), "Stage %d Clear - %s", next == 0 ? 4 : next, page);
    } else {
        std::snprintf(title, sizeof(title), "Game Paused - %s", page);
    }
    font->PrintScaledCentred(L1X(640), L1Y(280), title, 0, Cream, 1.5f * scale, TextPage);

    // The second line depends on the page first and the outcome after it; the statistics of a
    // merely paused game have none.
    if (optionsPage) {
        font->PrintScaledCentred(L1X(640), L1Y(330), "Options will be stored with current profile", 0, Grey, scale,
                                 TextPage);
    } else if (gameOver) {
        font->PrintScaledCentred(L1X(640), L1Y(330), "You have crashed your pteranodon. You will suffer death penalty.",
                                 0, Cream, scale, TextPage);
    } else if (stageEnded && g_AllStagesCompleted) {
        const ProfileRecord* profile = CurrentProfile();
        char line[96];
        std::snprintf(line, sizeof(line), "You have completed all stages on difficulty level %d",
                      profile ? profile->bestDifficulty : 0);
        font->PrintScaledCentred(L1X(640), L1Y(330), line, 0, Cream, scale, TextPage);
    }

    const char* mainButton = gameOver ? "RESTART" : stageEnded ? "NEXT STAGE" : "CONTINUE";
    font->PrintScaledCentred(L1X(640), L1Y(705), mainButton, 0, OverMainButton() ? Cream : IdleWhite, scale, TextPage);
    font->PrintScaledCentred(L1X(390), L1Y(705), "EXIT", 0, OverExitButton() ? Cream : IdleWhite, scale, TextPage);
    font->PrintScaledCentred(L1X(890), L1Y(705), optionsPage ? "STATS" : "OPTIONS", 0,
                             OverPageToggle() ? Cream : IdleWhite, scale, TextPage);

    if (optionsPage) {
        for (std::int32_t setting = 0; setting < SettingCount; ++setting) {
            font->PrintScaledCentred(L2X(ColumnText[setting]), L2Y(450), ColumnNames[setting], 0, Cream, scale,
                                     TextPage);
            char value[16];
            std::snprintf(value, sizeof(value), "%d / 10", SettingValue(setting));
            // At y 335 the value sits in the gap between the upper arrow, which ends at 327, and
            // the lower one, which begins at 375.
            font->PrintScaledCentred(L2X(ColumnText[setting]), L2Y(335), value, 0, White, 1.25f * scale, TextPage);
        }
    } else {
        DrawStatistics();
    }
}

void InGameMenuState::DrawStatistics() {
    const float scale = W() / 1280.0f;
    const char* const labels[4] = {"Kills", "Score", "Gun - Hits / Total", "Missile - Hits / Total"};
    // Shown as they stand when there is no stage; the last two match what FormatHits writes for no
    // shots.
    char values[4][48] = {"0", "0", "0 / 0 (0%)", "0 / 0 (0%)"};
    if (g_Stage) {
        std::snprintf(values[0], sizeof(values[0]), "%d", g_Stage->kills);
        // The cast yields null when the stage's object is missing or is no Player, and the score
        // then reads 0.
        const auto* player = dynamic_cast<const Player*>(g_Stage->player);
        std::snprintf(values[1], sizeof(values[1]), "%d", player ? player->stagePoints : 0);
        FormatHits(values[2], sizeof(values[2]), g_Stage->gunHits, g_Stage->gunShots);
        FormatHits(values[3], sizeof(values[3]), g_Stage->missileHits, g_Stage->missilesFired);
    }
    for (int row = 0; row < 4; ++row) {
        // The rows lie at 400, 460, 520 and 580 on L1, which leaves room for the note at 635.
        const float y = L1Y(400.0f + 60.0f * static_cast<float>(row));
        font->PrintScaled(L1X(350), y, labels[row], 0, Cream, 1.25f * scale, TextPage);
        font->PrintScaledRightAligned(L1X(930), y, values[row], 0, White, 1.25f * scale, TextPage);
    }
    font->PrintScaledCentred(L1X(640), L1Y(635), "Statistics generated basing on current stage progress", 0, Grey,
                             scale, TextPage);
}

void InGameMenuState::DrawOptionArrows() {
    Bind(GetDevice(), guiTexture);
    for (std::int32_t setting = 0; setting < SettingCount; ++setting) {
        const float x0 = L2X(ColumnLeft[setting]);
        const float x1 = L2X(ColumnLeft[setting] + 32.0f);
        const std::int32_t value = SettingValue(setting);
        // An arrow turns grey when its setting can go no further: the upper at 10, the lower at 0.
        DrawScreenQuad(x0, L2Y(295), x1, L2Y(327), value < 10 ? White : Grey, 0.0f, 0.5f, 0.5f, 1.0f);
        // The same picture as the upper arrow, turned upside down by running v from 1 to 0.5.
        DrawScreenQuad(x0, L2Y(375), x1, L2Y(407), value > 0 ? White : Grey, 0.0f, 1.0f, 0.5f, 0.5f);
    }
}
