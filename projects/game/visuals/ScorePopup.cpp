/*
 * Keeps score texts in a linked list and ages, prints and deletes them. The constructor puts each
 * popup at the head and UpdateScorePopups ages them all alike, so ages never fall from head to
 * tail. That order lets one cut remove everything expired. Deleting a popup takes its older ones
 * along but leaves the head pointer and the newer neighbour to the caller.
 */
#include "projects/game/visuals/ScorePopup.h"

#include "engine/core/RenderDevice.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "projects/game/stage/Stage.h"

ScorePopup* g_ScorePopups = nullptr;

namespace {

constexpr float LayoutWidth = 1280.0f;
constexpr float LayoutHeight = 1024.0f;
constexpr float RisePerSecond = 100.0f;

// Truncation toward zero; a coordinate beyond any 32-bit integer (a point at the camera's own
// depth projects that far) or not a number gives 0 rather than an undefined conversion.
std::int32_t TruncatePixel(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<std::int32_t>(v);
}

}  // namespace

ScorePopup::ScorePopup(float x, float y, float z, const char* text)
    : screenX(0), screenY(0), text(text ? text : ""), next(g_ScorePopups) {
    if (g_Stage) {
        const D3DXVECTOR3 world(x, y, z);
        D3DXVECTOR3 screen(0.0f, 0.0f, 0.0f);
        D3DXMATRIX view;
        g_Stage->camera.GetViewMatrix(&view);
        // The null world matrix means the point is already in world coordinates.
        D3DXVec3Project(&screen, &world, &g_Stage->viewport, &g_Stage->projection, &view, nullptr);
        screenX = TruncatePixel(screen.x);
        screenY = TruncatePixel(screen.y);
    }
    g_ScorePopups = this;
}

ScorePopup::~ScorePopup() {
    // The older popups one after another rather than by recursion, so a long list cannot
    // exhaust the stack.
    ScorePopup* older = next;
    // With its link cleared first, each popup deleted below finds nothing behind it and removes
    // only itself.
    next = nullptr;
    while (older) {
        ScorePopup* following = older->next;
        older->next = nullptr;
        delete older;
        older = following;
    }
}

void UpdateScorePopups(float dt) {
    ScorePopup* previous = nullptr;
    for (ScorePopup* popup = g_ScorePopups; popup; previous = popup, popup = popup->next) {
        popup->age += dt;
        // An age of exactly 1.5 s survives, where the alpha computed in DrawScorePopups is just 0,
        // so it never turns negative.
        if (!(popup->age > ScorePopup::Lifetime)) continue;
        if (previous) {
            // Unlinked before the delete, or the newer popup would point at freed memory.
            previous->next = nullptr;
        } else {
            g_ScorePopups = nullptr;
        }
        delete popup;
        // The loop must end here, as its step would read the deleted popup.
        return;
    }
}

void DrawScorePopups(BitmapFont* font, std::int32_t page) {
    if (!font) return;
    const float w = static_cast<float>(GetScreenWidth()) / LayoutWidth;
    // On a screen 768 pixels high this is 0.75, so popups rise 75 pixels per second.
    const float h = static_cast<float>(GetScreenHeight()) / LayoutHeight;
    for (const ScorePopup* popup = g_ScorePopups; popup; popup = popup->next) {
        // At 0.5 s this is 170, giving alpha and blue 170 and green 213, while red stays 255.
        const std::int32_t a = static_cast<std::int32_t>(255.0f - 170.0f * popup->age);
        const std::uint32_t alpha = static_cast<std::uint32_t>(a) & 0xFF;
        const std::uint32_t green = static_cast<std::uint32_t>(128 + a / 2) & 0xFF;
        const std::uint32_t colour = alpha << 24 | 0xFFu << 16 | green << 8 | alpha;
        font->PrintScaledCentred(static_cast<float>(popup->screenX),
                                 static_cast<float>(popup->screenY) - RisePerSecond * popup->age * h,
                                 popup->text.c_str(), 0, colour, w, static_cast<std::uint8_t>(page));
    }
}

void ClearScorePopups() {
    delete g_ScorePopups;
    g_ScorePopups = nullptr;
}
