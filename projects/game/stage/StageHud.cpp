// The stage's head-up display. It is laid out in the pixels of a 1280 x 1024 screen: every x is
// multiplied by the screen width over 1280 and every y by the height over 1024, and texts are
// scaled by the horizontal factor. The cursor and the lock marker follow the cursor, which is in
// real screen pixels; only their sizes are scaled. Texture coordinates are cells of "gui.png".
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"
#include "projects/game/waves/WaveDirector.h"

namespace {

constexpr float LayoutWidth = 1280.0f;
constexpr float LayoutHeight = 1024.0f;
// Also the count from which PrintPlayerTexts adds the number, as the row of icons can't grow
// further.
constexpr std::int32_t MaxRocketIcons = 20;
// One segment stands for one point of health or energy, so the bars are full at 30.
constexpr std::int32_t BarSegments = 30;

// Indexed by stageIndex; DrawHud's limit of 4 has to match the number of names.
const char* const BossNames[] = {"Deriz Oreva", "The SpawnHive", "Merklar Klahr Hkla", "Derodazu Re'Zari"};

// Layout pixels to screen pixels.
struct HudScale {
    // Screen size over layout size: at 1920 x 1080, sx is 1.5 and sy about 1.055, so shapes
    // stretch with the screen's proportions.
    float sx, sy;
    float X(float x) const { return x * sx; }
    float Y(float y) const { return y * sy; }
    // Corners are scaled but not sorted: x0 may lie right of x1, which the energy bar uses to
    // mirror its segments.
    void Quad(float x0, float y0, float x1, float y1, DWORD colour, float u0, float v0, float u1, float v1) const {
        DrawScreenQuad(X(x0), Y(y0), X(x1), Y(y1), colour, u0, v0, u1, v1);
    }
};

// Clamping comes before the shift, so an alpha of 300 becomes 255 instead of losing its high bits.
// The mask drops any alpha already in the colour: 128 with 0xFF3232 gives 0x80FF3232.
DWORD WithAlpha(std::int32_t alpha, DWORD rgb) {
    return static_cast<DWORD>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

void BindTexture(IDirect3DDevice9* device, TextureResource* texture) {
    device->SetTexture(0, texture ? texture->texture : nullptr);
}

void SetBlend(IDirect3DDevice9* device, D3DBLEND source, D3DBLEND destination) {
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

// The four edges of a box, as lines.
void DrawBox(float x0, float y0, float x1, float y1, DWORD colour) {
    DrawScreenLine(x0, y0, x1, y0, colour);
    DrawScreenLine(x1, y0, x1, y1, colour);
    DrawScreenLine(x1, y1, x0, y1, colour);
    DrawScreenLine(x0, y1, x0, y0, colour);
}

// Both conditions are needed, as the hold time alone doesn't prove there is still a target. It
// picks the cursor's cell and the lock marker's colour.
bool TargetHeld(const Stage& stage) { return stage.lockHoldTime > 0.0f && stage.lockedTarget != nullptr; }

// The boss's health as a fraction of its maximum, 0..1; false when no boss bar shows.
bool BossFraction(Stage& stage, float* fraction) {
    // The fraction stays untouched on this path, so callers must look at the result first.
    if (!stage.InBossPhase() || !g_CurrentBoss) return false;
    // Health below zero counts as zero, which keeps the bar from running out to the left.
    const std::int32_t hp = std::max(g_CurrentBoss->OnMessage(GameMessage::GetHp, 0, nullptr), 0);
    const std::int32_t maxHp = g_CurrentBoss->OnMessage(GameMessage::GetMaxHp, 0, nullptr);
    // A boss without a maximum shows an empty bar, one above it a full one.
    *fraction = maxHp > 0 ? std::min(static_cast<float>(hp) / static_cast<float>(maxHp), 1.0f) : 0.0f;
    return true;
}

void DrawCursor(const Stage& stage, const HudScale& s) {
    // The held cursor is the cell a quarter of the texture further down.
    const float v0 = TargetHeld(stage) ? 0.504f : 0.254f;
    const float v1 = TargetHeld(stage) ? 0.746f : 0.496f;
    DrawScreenQuad(stage.cursorX - 31.0f * s.sx, stage.cursorY - 31.0f * s.sy, stage.cursorX + 31.0f * s.sx,
                   stage.cursorY + 31.0f * s.sy, 0xFFFFFFFFu, 0.00390625f, v0, 0.246f, v1);
}

// The lives icon, the rocket row and the health and energy bars.
void DrawPlayerGauges(Player& pilot, const HudScale& s) {
    s.Quad(10, 3, 61, 57, 0x64FFE1B9u, 0.281f, 0.0f, 0.53f, 0.24f);

    if (pilot.IsPowerUpVisible(PowerUpTimer::FreeRockets, false)) {
        for (std::int32_t k = 0; k < MaxRocketIcons; ++k) {
            const float x = 527.0f + 10.0f * static_cast<float>(k);
            s.Quad(x, 987, x + 26.0f, 1019, 0x96B4E1FFu, 0.148f, 0.0f, 0.25f, 0.25f);
        }
    } else {
        // A negative count draws nothing and a large one stops at 20 icons.
        const std::int32_t n = std::clamp(pilot.rockets, 0, MaxRocketIcons);
        for (std::int32_t k = 0; k < n; ++k) {
            // Keeps the row centred on x = 635: one rocket spans 622 to 648, three span 612 to
            // 658. With 20 it starts at 527, exactly where the free-rocket row does.
            const float x = static_cast<float>(627 - 5 * n + 10 * k);
            s.Quad(x, 987, x + 26.0f, 1019, 0x50FAFAFAu, 0.148f, 0.0f, 0.25f, 0.25f);
        }
    }

    const bool shield = pilot.IsPowerUpVisible(PowerUpTimer::Shield, false);
    const bool unlimited = pilot.IsPowerUpVisible(PowerUpTimer::UnlimitedEnergy, false);
    for (std::int32_t i = 0; i < BarSegments; ++i) {
        const float segment = static_cast<float>(i);
        // A started point lights its whole segment: health 2.5 lights segments 0, 1 and 2. A
        // shield colours the full bar whatever the health.
        const DWORD health = shield ? 0xE6FF3C32u : segment < pilot.health ? 0x96C80000u : 0x96322B20u;
        // Segments are 18 wide but 15 apart, so neighbours overlap by 3.
        s.Quad(5.0f + 15.0f * segment, 987, 23.0f + 15.0f * segment, 1019, health, 0.0f, 0.0f, 0.145f, 0.25f);
        const DWORD energy = unlimited ? 0xC82896FFu : segment < pilot.energy ? 0x96003296u : 0x96322B20u;
        // The bar grows leftwards from the right edge. Its x coordinates are swapped, which turns
        // the quad's winding round, so DrawHud switches culling off for the gauges.
        s.Quad(1275.0f - 15.0f * segment, 987, 1257.0f - 15.0f * segment, 1019, energy, 0.0f, 0.0f, 0.145f, 0.25f);
    }
}

void DrawBossBar(IDirect3DDevice9* device, float fraction, const HudScale& s) {
    // A fraction of 0.25 puts the split at 540: the red part runs from 440 to there, the pale part
    // on to 840.
    const float split = 440.0f + 400.0f * fraction;
    s.Quad(440, 60, split, 90, 0x50FF3232u, 0.81f, 0.0f, 0.822f, 0.25f);
    s.Quad(split, 60, 840, 90, 0x50FFE1B9u, 0.81f, 0.0f, 0.822f, 0.25f);
    // The outline is plain colour. The texture stays unbound afterwards, so whatever needs one
    // next must bind it itself.
    device->SetTexture(0, nullptr);
    DrawBox(s.X(440), s.Y(60), s.X(840), s.Y(90), 0x50FFE1B9u);
}

// The target's health under the cursor, fading with the lock.
void DrawLockMarker(IDirect3DDevice9* device, const Stage& stage, const HudScale& s) {
    device->SetTexture(0, nullptr);
    // Full lock strength gives alpha 200, so the marker stays slightly transparent; 0.5 gives 100.
    const std::int32_t a = static_cast<std::int32_t>(std::clamp(stage.lockAlpha, 0.0f, 1.0f) * 200.0f);
    // Whole pixels for the corner; the fill and the frame are both laid out from it.
    const float cx = std::trunc(stage.cursorX - 40.0f * s.sx);
    const float cy = std::trunc(stage.cursorY + 20.0f * s.sy);
    const float w = 80.0f * s.sx;
    const float h = 5.0f * s.sy;
    const float split = cx + stage.LockFraction() * w;
    // The unfilled part and the frame share this colour, blue while the target is held.
    const DWORD rest = WithAlpha(a, TargetHeld(stage) ? 0x0064FFu : 0xFFE1B9u);
    DrawScreenQuad(cx, cy, split, cy + h, WithAlpha(a, 0xFF3232u), 0.0f, 0.0f, 1.0f, 1.0f);
    DrawScreenQuad(split, cy, cx + w, cy + h, rest, 0.0f, 0.0f, 1.0f, 1.0f);
    // The frame's left and top lines lie one real pixel outside the fill, at any screen scale.
    DrawScreenLine(cx - 1.0f, cy - 1.0f, cx + w + 1.0f, cy - 1.0f, rest);
    DrawScreenLine(cx - 1.0f, cy + h, cx + w + 1.0f, cy + h, rest);
    DrawScreenLine(cx - 1.0f, cy - 1.0f, cx - 1.0f, cy + h, rest);
    DrawScreenLine(cx + w, cy - 1.0f, cx + w, cy + h, rest);
}

// The caption of the stage's state from "napisy.png": the four of them stacked vertically.
void DrawCaption(IDirect3DDevice9* device, Stage& stage, const HudScale& s) {
    const float t = stage.stateTime;
    float y0 = 0, y1 = 0, v0 = 0, v1 = 0;
    DWORD colour = 0xFFFFFFFFu;
    // Cleared and PlayerDead fade in over their first second.
    const std::int32_t fadeIn = t < 1.0f ? static_cast<std::int32_t>(t * 255.0f) : 255;
    switch (stage.state) {
    case StageState::Intro:
        // Three seconds in all: opaque for two, then fading over the third. At t = 2.5 the alpha
        // is 255 - 127 = 128.
        if (!(t > 0.0f && t < 3.0f)) return;
        y0 = 462, y1 = 562, v0 = 0.0f, v1 = 0.175f;
        colour = WithAlpha(t <= 2.0f ? 255 : 255 - static_cast<std::int32_t>((t - 2.0f) * 255.0f), 0xFFFFFF);
        break;
    case StageState::Cleared:
        if (!(t > 0.0f)) return;
        y0 = 462, y1 = 562, v0 = 0.175f, v1 = 0.35f;
        colour = WithAlpha(fadeIn, 0xFFFFFF);
        break;
    case StageState::PlayerDead:
        if (!(t > 0.0f)) return;
        y0 = 457, y1 = 567, v0 = 0.35f, v1 = 0.552f;
        colour = WithAlpha(fadeIn, 0xFFFFFF);
        break;
    case StageState::Warning:
        // Shown for a second, hidden for half a second.
        if (!(std::fmod(std::trunc(2.0f * t), 3.0f) < 2.0f)) return;
        y0 = 447, y1 = 577, v0 = 0.552f, v1 = 0.814f;
        // Red announces the stage's boss; other warnings are white.
        colour = stage.InBossPhase() ? 0xFFFF0000u : 0xFFFFFFFFu;
        break;
    default:
        return;
    }
    // Bound this late because the cases above may return without drawing; the marker or boss bar
    // may have left no texture.
    BindTexture(device, stage.captionTexture);
    s.Quad(390, y0, 890, y1, colour, 0.0f, v0, 1.0f, v1);
}

DWORD ScoreColour(float flash) {
    // The countdown in Stage::Update can end slightly below zero, which counts as no flash.
    if (!(flash > 0.0f)) return 0xFFE1CDA5u;
    const float f = std::min(flash, 1.0f);
    const DWORD red = static_cast<DWORD>(225 - static_cast<std::int32_t>(25.0f * f));
    const DWORD green = static_cast<DWORD>(205 + static_cast<std::int32_t>(20.0f * f));
    const DWORD blue = static_cast<DWORD>(165 + static_cast<std::int32_t>(90.0f * f));
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The player's texts: rockets, regeneration levels, score and lives.
void PrintPlayerTexts(BitmapFont* font, Player& pilot, float scoreFlash, const HudScale& s) {
    char text[48];
    if (pilot.IsPowerUpVisible(PowerUpTimer::FreeRockets, false)) {
        // Free rockets make the count meaningless, so a word replaces it; below 20 the icons alone
        // show the number.
        font->PrintScaledCentred(s.X(640), s.Y(984), "CONST", 0, 0xC8FFE1B4u, s.sx, 1);
    } else if (pilot.rockets >= MaxRocketIcons) {
        std::snprintf(text, sizeof text, "%d", pilot.rockets);
        font->PrintScaledCentred(s.X(640), s.Y(976), text, 0, 0x9BFFE1B9u, s.sx, 0);
    }
    std::snprintf(text, sizeof text, "%d", pilot.healthRegen);
    // Placed where the health bar ends; the energy level below mirrors it at the other bar's inner
    // end.
    font->PrintScaled(s.X(457), s.Y(976), text, 0, 0x96C80000u, s.sx, 0);
    std::snprintf(text, sizeof text, "%d", pilot.energyRegen);
    font->PrintScaledRightAligned(s.X(823), s.Y(976), text, 0, 0x96003296u, s.sx, 0);
    // Padded with zeros to ten digits: 1234 prints as 0000001234.
    std::snprintf(text, sizeof text, "%010d", pilot.score);
    font->PrintScaledRightAligned(s.X(1275), s.Y(5), text, 0, ScoreColour(scoreFlash), s.sx, 0);
    // A count below zero is shown as 0.
    std::snprintf(text, sizeof text, "%d", std::max(pilot.lives, 0));
    font->PrintScaledCentred(s.X(35), s.Y(10), text, 0, 0xFFFFE1B9u, 0.75f * s.sx, 0);
}

}  // namespace

// Draws from back to front, with textures and blending passed from one step to the next, so the
// steps can't be reordered freely: the gauges and boss bar use the gui texture bound for the
// cursor, and the boss bar unbinds it.
void Stage::DrawHud() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    const HudScale s{static_cast<float>(GetScreenWidth()) / LayoutWidth,
                     static_cast<float>(GetScreenHeight()) / LayoutHeight};
    QuadVertexBuffer::Instance()->Bind();
    // Null without a player or with one of another type; the gauges and player texts are then left
    // out, the rest still shows.
    Player* pilot = dynamic_cast<Player*>(player);

    // The cursor, additive.
    BindTexture(device, guiTexture);
    SetBlend(device, D3DBLEND_ONE, D3DBLEND_ONE);
    DrawCursor(*this, s);

    SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (pilot) DrawPlayerGauges(*pilot, s);
    // Culling goes back on here, which also ends the setting BeginAdditiveSprites left for the
    // effects.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    float bossFraction = 0.0f;
    // Kept for the name further down, so the bar and the name appear together.
    const bool bossBar = BossFraction(*this, &bossFraction);
    if (bossBar) DrawBossBar(device, bossFraction, s);
    if (lockAlpha > 0.0f) DrawLockMarker(device, *this, s);
    DrawCaption(device, *this, s);

    // Without a font the score popups are skipped along with the texts.
    if (!font) return;
    device->SetTexture(0, font->texture);
    SetBlend(device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawScorePopups(font, 1);
    // The index is checked because BossNames has just four entries.
    if (bossBar && stageIndex >= 0 && stageIndex < 4) {
        font->PrintScaledCentred(s.X(640), s.Y(61), BossNames[stageIndex], 0, 0x9BFFE1B9u, 0.75f * s.sx, 1);
    }
    if (pilot) PrintPlayerTexts(font, *pilot, scoreFlash, s);
    char line[64];
    // Both values count from 0 inside, so the first stage on the first difficulty reads 1 and 1.
    std::snprintf(line, sizeof line, "Stage - %d   Diff - %d", stageIndex + 1, difficulty + 1);
    font->PrintScaledCentred(s.X(640), s.Y(10), line, 0, 0xFFFFE1B9u, s.sx, 1);
}
