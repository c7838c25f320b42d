// Modal dialog boxes from templates, their controls (combo boxes, check boxes, push buttons,
// labels) and painting. A template is a C++ table that the program registers for its module
// (RegisterDialogTemplate); DialogBoxParamA runs the dialog procedure through the messages
// Windows would send. The real implementation shows the dialog with GTK 3; the test
// implementation (DialogsUseTestBackend of Dialogs.h switches the whole family) runs the same
// procedure through the same messages without a display, driven by queued user actions.
//
// Dialog handles and control handles are window handles: SendMessageA, PostMessageA, IsWindow,
// GetWindowRect, GetClientRect, MoveWindow, SetWindowPos, SetWindowTextA, EnableWindow,
// IsWindowEnabled and ShowWindow of platform/win32 work on them, GetDC and ReleaseDC of
// platform/gdi draw on a dialog's client area. A dialog's window rectangle is its client area
// in screen coordinates (the window manager's frame lies outside, as with SDL windows).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win32/Win32Window.h"

// ---- templates -------------------------------------------------------------------------------
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;

constexpr WORD IDC_STATIC_ID = 0xFFFF;  // the id of controls nobody addresses (labels)

enum class DialogControlKind {
    Label,          // static text
    ComboBox,       // a drop-down list (the user picks a line, types nothing)
    CheckBox,       // an automatic check box: a click toggles it, then BN_CLICKED
    PushButton,     // BN_CLICKED
    DefPushButton,  // BN_CLICKED; also pressed by Return
};

// Positions and sizes in dialog units: one horizontal unit is 6/4 pixel and one vertical unit
// 13/8 pixel (the base units of an 8-point dialog font), so 4 x 8 units are one average character.
struct DialogControlTemplate {
    DialogControlKind kind;
    WORD id;
    const char* text;  // label or button text; null for none
    short x;
    short y;
    short width;
    short height;  // a combo box's height includes its dropped-down list, as on Windows
};

struct DialogTemplate {
    DWORD style;          // WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_CENTER ...
    const char* caption;  // null or "": none
    short x;              // position relative to the owner's client area (DS_CENTER: centred)
    short y;
    short width;
    short height;
    const char* fontName;  // DS_SETFONT: the font (fontconfig finds the nearest face), else null
    WORD fontSize;         // points
    const DialogControlTemplate* controls;
    int controlCount;
};

// Registers a template as the module's dialog resource id. The template (and its strings) is not
// copied: it must outlive its use (a static table). A later registration of the id replaces it.
// FALSE for a null module or template, or a template with controls but no control table.
BOOL RegisterDialogTemplate(HINSTANCE module, WORD id, const DialogTemplate* dialog);
void UnregisterDialogTemplates(HINSTANCE module);

// Dialog-unit to pixel conversion (see above), as Windows' MapDialogRect.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// ---- running a dialog ------------------------------------------------------------------------
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;

// Runs the dialog modally: the window is made from the template (hidden), the controls are made,
// WM_INITDIALOG goes to the procedure with the first control as wParam and parameter as lParam,
// the dialog is shown (a first WM_PAINT), and its messages are handled until EndDialog. While it
// runs the owner (a window or another dialog; null: none) is disabled, and enabled again after.
// Returns EndDialog's result, or -1 when the template is missing, no display can be opened, or
// (test implementation) the dialog waits for the user with no action left in the queue.
//
// Default handling, whatever the procedure returns: Escape sends WM_COMMAND IDCANCEL, Return
// WM_COMMAND of the default push button (IDOK when there is none); the close box sends WM_CLOSE,
// and a WM_CLOSE the procedure answers with FALSE is followed by WM_COMMAND IDCANCEL (nothing ends
// a dialog except EndDialog). A user's change of a combo box line sends WM_COMMAND with
// CBN_SELCHANGE, a click on a button or check box WM_COMMAND with BN_CLICKED (high word of
// wParam; low word the control id; lParam the control's handle). Changes made with messages
// (CB_SETCURSEL, BM_SETCHECK) notify nobody. Mouse messages carry client positions
// (GET_X_LPARAM, GET_Y_LPARAM). Messages posted with PostMessageA to a dialog or control reach
// its procedure from the dialog's loop, in the order posted.
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter);
// Marks the dialog to end with result once the message being handled returns (the procedure is
// not called again). FALSE for a handle that is not a running dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The control of the id, null when the dialog has none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog's owner; for a control, its dialog.
HWND GetParent(HWND window);

// ---- combo boxes -----------------------------------------------------------------------------
constexpr UINT CB_ADDSTRING = 0x0143;  // lParam: the text; appends; returns the line's index
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;  // the selected line, CB_ERR when none
constexpr UINT CB_GETLBTEXT = 0x0148;  // wParam line, lParam buffer (CB_GETLBTEXTLEN + 1 bytes)
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;  // wParam line (-1: the end)
constexpr UINT CB_RESETCONTENT = 0x014B;  // no lines, no selection
constexpr UINT CB_FINDSTRING = 0x014C;    // the first line after wParam starting with lParam
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;  // wParam line, -1: none; CB_ERR (and none) for a bad line
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;  // the first line after wParam equal to lParam
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
// Lines keep the order they were added in (no sorting). The searches compare without regard to
// case, as on Windows, start after line wParam (-1: from the top) and wrap round.

// ---- buttons and check boxes -----------------------------------------------------------------
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;  // wParam BST_CHECKED or BST_UNCHECKED
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;

// ---- painting --------------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// A dialog's client area is a 32-bit bitmap of its size that keeps what was drawn on it; a new
// dialog's is filled with the dialog face colour (DialogFaceColour). BeginPaint hands out a DC on
// it (rcPaint: the whole client area), EndPaint shows it. Other windows: null / FALSE.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Asks for a WM_PAINT (rect and erase are ignored: the whole client area is painted again).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
constexpr COLORREF DialogFaceColour = RGB(240, 240, 240);

// ---- test implementation ---------------------------------------------------------------------
// With DialogsUseTestBackend() in force, a running dialog takes the queued actions below one by
// one, always acting on the innermost running dialog (so a queue can drive a dialog that opens
// another). Each action sends the messages a user's action would; between actions the messages
// posted to the dialog are handled. A dialog that waits with the queue empty ends at once with
// -1 and leaves a note in TestDialogsError(): a test never hangs. DialogsUseTestBackend() clears
// the queue, the closed-dialog records and the error.
// Before the first action the dialog has had WM_INITDIALOG and one WM_PAINT.
void TestDialogQueueSelect(int controlId, int line);  // picks a combo box line: CBN_SELCHANGE
void TestDialogQueueClick(int controlId);             // a button or check box (which toggles)
// The mouse at client (x, y): the cursor goes there (SetCursorPos of the screen point: run the
// window layer headless in tests, Win32UseHeadlessWindows) and WM_MOUSEMOVE follows.
void TestDialogQueueMouseMove(int x, int y);
// WM_LBUTTONDOWN then WM_LBUTTONUP at client (x, y), after the cursor went there.
void TestDialogQueueMouseClick(int x, int y);
// A key pressed and released while the dialog has the focus: GetAsyncKeyState sees it, and
// VK_ESCAPE and VK_RETURN get their default handling (see DialogBoxParamA). As with GTK, the key
// state is the program's: a key pressed in a child dialog still reads as "went down since the last
// call" in its owner until someone calls GetAsyncKeyState for it.
void TestDialogQueueKey(int virtualKey);
void TestDialogQueueClose();  // the close box: WM_CLOSE
void TestDialogQueuePaint();  // the dialog is uncovered: WM_PAINT
// Runs check with the innermost dialog's handle (read it with TestDialogSnapshotOf, or send it
// messages); nothing is sent to the dialog.
void TestDialogQueueInspect(std::function<void(HWND dialog)> check);

struct TestDialogControlState {
    int id = 0;
    DialogControlKind kind = DialogControlKind::Label;
    std::string text;
    std::vector<std::string> lines;  // combo boxes
    int selection = -1;              // combo boxes: the selected line, -1 none
    bool checked = false;            // check boxes
    bool enabled = true;
};

struct TestDialogSnapshot {
    WORD templateId = 0;
    std::string caption;
    RECT windowRect{};           // screen coordinates (client area)
    bool ownerDisabled = false;  // the owner was disabled at the time (false without owner)
    bool enabled = true;
    std::vector<TestDialogControlState> controls;
    HICON bigIcon = nullptr;  // from WM_SETICON sent to the dialog
    HICON smallIcon = nullptr;
    int width = 0;  // the client area's pixels: 0x00RRGGBB, rows top down
    int height = 0;
    std::vector<std::uint32_t> pixels;
    INT_PTR result = 0;  // for a closed dialog: its result
    int paints = 0;      // WM_PAINT messages sent so far

    const TestDialogControlState* Control(int id) const;
    // The pixel at (x, y) as a COLORREF, CLR_INVALID outside the client area.
    COLORREF Pixel(int x, int y) const;
};

// The state of a running dialog (empty, with templateId 0, for a handle that is none).
TestDialogSnapshot TestDialogSnapshotOf(HWND dialog);
// Every dialog that ended since DialogsUseTestBackend(), in the order they ended, as it was at
// the end.
const std::vector<TestDialogSnapshot>& TestDialogsClosed();
// Why the last dialog failed ("" when none did), e.g. a dialog left waiting with nothing queued.
const std::string& TestDialogsError();
