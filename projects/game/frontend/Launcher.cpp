/*
 * Runs a dialog that shows a picture with buttons and reports whether the player chose to play.
 * WM_INITDIALOG fills g_Launcher through Init, painting and mouse moves use its bitmaps and memory
 * DC, and a left click goes through LauncherButtonAt to an action. The ways of closing it handled
 * here pass through End, which frees those handles before it ends the dialog.
 */
#include "projects/game/frontend/Launcher.h"

#include "platform/win32/Win32Shell.h"
#include "projects/game/frontend/OptionsDialog.h"
#include "projects/game/frontend/WebAddresses.h"

namespace {

constexpr DialogTemplate LauncherTemplate = {
    WS_POPUP | WS_SYSMENU, nullptr, 0, 0, 186, 90, nullptr, 0, nullptr, 0,
};

constexpr int ShowMaximised = 3;

// What the running launcher holds; one launcher runs at a time.
struct LauncherState {
    LauncherContext context;
    HBITMAP picture = nullptr;
    HBITMAP highlights = nullptr;
    HDC memory = nullptr;
};
LauncherState g_Launcher;

// Deletes the memory DC before the bitmaps it draws from, and clears g_Launcher before EndDialog,
// so that a message arriving later finds null handles rather than deleted ones.
void End(HWND dialog, INT_PTR result) {
    if (g_Launcher.memory) DeleteDC(g_Launcher.memory);
    if (g_Launcher.picture) DeleteObject(g_Launcher.picture);
    if (g_Launcher.highlights) DeleteObject(g_Launcher.highlights);
    g_Launcher = {};
    EndDialog(dialog, result);
}

void Init(HWND dialog, const LauncherContext* context) {
    g_Launcher = {};
    // The context is copied, so later messages need only g_Launcher; a null pointer leaves both
    // program and library null.
    if (context) g_Launcher.context = *context;
    HICON icon = LoadIconA(g_Launcher.context.program, MAKEINTRESOURCEA(ProgramIconId));
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (g_Launcher.context.library) {
        g_Launcher.picture = LoadBitmapA(g_Launcher.context.library, MAKEINTRESOURCEA(LauncherPictureId));
        g_Launcher.highlights = LoadBitmapA(g_Launcher.context.library, MAKEINTRESOURCEA(LauncherHighlightsId));
    }
    // A template's size is in dialog units, so the window is resized here to the pixels the hit
    // ranges are given in. On a 1920 x 1080 screen its corner lands at 710, 290.
    MoveWindow(dialog, GetSystemMetrics(SM_CXSCREEN) / 2 - LauncherSize / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - LauncherSize / 2, LauncherSize, LauncherSize, TRUE);
    SetWindowTextA(dialog, LauncherCaption);
    g_Launcher.memory = CreateCompatibleDC(nullptr);
}

void Paint(HWND dialog) {
    PAINTSTRUCT paint{};
    HDC target = BeginPaint(dialog, &paint);
    if (target == nullptr) return;
    if (g_Launcher.picture) {
        HGDIOBJ old = SelectObject(g_Launcher.memory, g_Launcher.picture);
        BitBlt(target, 0, 0, LauncherSize, LauncherSize, g_Launcher.memory, 0, 0, SRCCOPY);
        // Putting the old object back leaves the picture selected in no DC between paints.
        SelectObject(g_Launcher.memory, old);
    }
    POINT cursor{};
    RECT window{};
    GetCursorPos(&cursor);
    GetWindowRect(dialog, &window);
    // The window has no border, so its corner is also the client origin and the subtraction gives
    // client coordinates: a cursor at 900, 500 with the corner at 710, 290 becomes 190, 210, which
    // lies in PLAY.
    PaintLauncherButtons(target, g_Launcher.memory, cursor.x - window.left, cursor.y - window.top, g_Launcher.picture,
                         g_Launcher.highlights);
    EndPaint(dialog, &paint);
}

void Click(HWND dialog, int x, int y) {
    switch (LauncherButtonAt(x, y)) {
    case LauncherButton::Play:
        End(dialog, 1);
        break;
    case LauncherButton::Exit:
        End(dialog, 0);
        break;
    case LauncherButton::Options:
        // The options dialog and the two links leave the launcher open; of the clicks, only PLAY
        // and EXIT end it.
        RunOptionsDialog(g_Launcher.context.program, dialog);
        break;
    case LauncherButton::WebLink: {
        const std::string address = ReadWebAddress(WebAddressesFileName, HomePageKey);
        if (!address.empty()) ShellExecuteA(dialog, "open", address.c_str(), nullptr, nullptr, ShowMaximised);
        break;
    }
    case LauncherButton::Readme:
        ShellExecuteA(dialog, "open", ReadmeFileName, nullptr, nullptr, ShowMaximised);
        break;
    case LauncherButton::None:
        break;
    }
}

}  // namespace

const DialogTemplate& LauncherDialogTemplate() { return LauncherTemplate; }

INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Init(dialog, reinterpret_cast<const LauncherContext*>(lParam));
        return TRUE;
    case WM_PAINT:
        Paint(dialog);
        return TRUE;
    case WM_MOUSEMOVE: {
        HDC target = GetDC(dialog);
        // Draws straight to the window without invalidating it, so the highlight follows the
        // cursor and a button the cursor has left gets its plain look back.
        PaintLauncherButtons(target, g_Launcher.memory, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), g_Launcher.picture,
                             g_Launcher.highlights);
        ReleaseDC(dialog, target);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        Click(dialog, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_COMMAND:
        // Escape reaches the launcher as IDCANCEL only while the launcher itself has the keyboard;
        // one pressed in the options dialog or in another program does not end it.
        if (LOWORD(wParam) == IDCANCEL) End(dialog, 0);
        return TRUE;
    case WM_CLOSE:
        End(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
