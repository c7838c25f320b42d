/*
 * Decides which launcher button a point belongs to and draws the buttons lit or plain. Clicking
 * and drawing share the LauncherButtons table and LauncherButtonHit, so the button that lights up
 * under the cursor is the one a click there chooses.
 */
#include "projects/game/frontend/Launcher.h"

namespace {

const LauncherButtonLayout& Layout(LauncherButton button) {
    for (const LauncherButtonLayout& layout : LauncherButtons) {
        if (layout.button == button) return layout;
    }
    // Reached only for a button without an entry, None or WebLink; the callers here ask for the
    // four that have one.
    return LauncherButtons[0];
}

}  // namespace

bool LauncherButtonHit(const LauncherButtonLayout& b, int x, int y) {
    return x >= b.hitLeft && x <= b.hitRight && y >= b.hitTop && y <= b.hitBottom;
}

LauncherButton LauncherButtonAt(int x, int y) {
    for (const LauncherButton button : {LauncherButton::Play, LauncherButton::Exit, LauncherButton::Options}) {
        if (LauncherButtonHit(Layout(button), x, y)) return button;
    }
    if (x >= WebLinkLeft && x <= WebLinkRight && y >= WebLinkTop && y <= WebLinkBottom) return LauncherButton::WebLink;
    if (LauncherButtonHit(Layout(LauncherButton::Readme), x, y)) return LauncherButton::Readme;
    return LauncherButton::None;
}

void PaintLauncherButtons(HDC target, HDC memory, int cursorX, int cursorY, HBITMAP picture, HBITMAP highlights) {
    for (const LauncherButtonLayout& b : LauncherButtons) {
        const bool lit = LauncherButtonHit(b, cursorX, cursorY);
        // A button is drawn in either state, so the plain picture covers the lit look once the
        // cursor leaves.
        HBITMAP source = lit ? highlights : picture;
        if (source == nullptr) continue;
        HGDIOBJ old = SelectObject(memory, source);
        BitBlt(target, b.x, b.y, b.width, b.height, memory, lit ? b.sheetX : b.x, lit ? b.sheetY : b.y, SRCCOPY);
        SelectObject(memory, old);
    }
}
