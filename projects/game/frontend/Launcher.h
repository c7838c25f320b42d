// The launcher (resource 101): a borderless 500 x 500 window painted from two bitmaps of the
// resource library, with four picture buttons that light up under the mouse (PLAY, OPTIONS,
// README, EXIT) and a web-link strip. Its result is 1 for PLAY and 0 for everything else (EXIT,
// the close box, Escape while the launcher itself has the keyboard).
#pragma once

#include "platform/dialogs/DialogBox.h"

inline constexpr WORD LauncherDialogId = 101;
inline constexpr WORD LauncherPictureId = 104;     // in the resource library: the whole picture
inline constexpr WORD LauncherHighlightsId = 102;  // in the resource library: the lit buttons
inline constexpr WORD ProgramIconId = 104;         // in the program
inline constexpr int LauncherSize = 500;
inline constexpr const char* LauncherCaption = "SkyVorn";
inline constexpr const char* ReadmeFileName = "readme.txt";

enum class LauncherButton { None, Play, Options, Readme, Exit, WebLink };

// Where a button is hit (inclusive ranges, starting one pixel inside the picture's top-left
// corner), where it is drawn (its picture), and where its lit look lies on the highlight sheet.
struct LauncherButtonLayout {
    LauncherButton button;
    int hitLeft, hitRight, hitTop, hitBottom;
    int x, y, width, height;  // the picture
    int sheetX, sheetY;       // its lit look on the sheet
};
inline constexpr LauncherButtonLayout LauncherButtons[] = {
    {LauncherButton::Play, 170, 327, 186, 225, 169, 185, 159, 41, 100, 0},
    {LauncherButton::Options, 180, 307, 246, 285, 179, 245, 139, 41, 110, 60},
    {LauncherButton::Readme, 160, 337, 306, 345, 159, 305, 179, 41, 90, 120},
    {LauncherButton::Exit, 200, 297, 366, 405, 199, 365, 99, 41, 130, 180},
};
// The web-link strip, part of the picture; inclusive hit ranges.
inline constexpr int WebLinkLeft = 50, WebLinkRight = 447, WebLinkTop = 456, WebLinkBottom = 484;

// True when client (x, y) lies in the button's hit range.
bool LauncherButtonHit(const LauncherButtonLayout& button, int x, int y);
// The button at client (x, y), tested in the click order PLAY, EXIT, OPTIONS, web strip, README.
LauncherButton LauncherButtonAt(int x, int y);

// Draws the four buttons on `target` through `memory`: the lit look from `highlights` for the
// button under (cursorX, cursorY), the same rectangle of `picture` for the others. A null bitmap
// draws nothing.
void PaintLauncherButtons(HDC target, HDC memory, int cursorX, int cursorY, HBITMAP picture, HBITMAP highlights);

// What the launcher uses: the program (its icon and the options dialog) and the resource library
// (its bitmaps; null: none, the buttons still work).
struct LauncherContext {
    HINSTANCE program = nullptr;
    HMODULE library = nullptr;
};

// The template of resource 101.
const DialogTemplate& LauncherDialogTemplate();
// The procedure; lParam of WM_INITDIALOG is a LauncherContext*, which outlives the dialog.
INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
