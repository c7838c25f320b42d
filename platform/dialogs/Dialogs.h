// What the tools need of the desktop: the clipboard (bitmaps), the common open and save file
// dialogs and pop-up menus. The real implementation uses GTK 3; the test
// implementation (DialogsUseTestBackend) needs no display: it answers from queued replies and
// records what was asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Win32Types.h"

// ---- Clipboard --------------------------------------------------------------------------------
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// CF_BITMAP: data is an HBITMAP of platform/gdi; its pixels are copied, the caller keeps (and
// deletes) the bitmap. Returns the handle on success, null otherwise (clipboard not open, other
// format, not a bitmap).
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();

// ---- File dialogs -----------------------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_EXPLORER = 0x80000;
constexpr DWORD OPENFILENAME_SIZE_VERSION_400A = 76;

// lpstrFilter: pairs of zero-terminated strings (description, patterns separated by ';'),
// ended by an empty string. On success lpstrFile holds the chosen path (with
// OFN_ALLOWMULTISELECT and several files: the folder, then each name, each zero-terminated, and
// a final zero), nFileOffset and nFileExtension index the name and extension.
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

// True when a file was chosen and fits lpstrFile; false on cancel or a too small buffer.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);

// ---- Pop-up menus -----------------------------------------------------------------------------
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RETURNCMD = 0x100;

HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// Inserts before the item at position (MF_BYPOSITION) or, when position is past the end, appends.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// With TPM_RETURNCMD: the chosen item's id, 0 when dismissed. Screen position (x, y).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL DestroyMenu(HMENU menu);

// Message boxes (yes/no included) are MessageBoxA of platform/win32/Win32Window.h.

// ---- Test implementation ----------------------------------------------------------------------
// Switches the whole family to the test implementation (for the rest of the process) and
// clears its replies and records.
void DialogsUseTestBackend();
bool DialogsUsingTestBackend();

// Replies, consumed in order. With no reply queued a file dialog cancels, a menu is dismissed
//.
void TestDialogsQueueFileName(const char* path);  // null: the user cancels
void TestDialogsQueueMenuChoice(int position);    // item position, -1: dismissed

struct TestDialogRecord {
    // File dialogs: one entry per dialog shown.
    std::vector<std::string> fileDialogTitles;
    std::vector<DWORD> fileDialogFlags;
    // The last menu tracked.
    std::vector<std::string> menuItems;
    std::vector<UINT_PTR> menuIds;
    POINT menuPosition{};
    int menusTracked = 0;
    // The clipboard's bitmap (0 x 0 when none): 0x00RRGGBB, rows top down.
    int clipboardWidth = 0;
    int clipboardHeight = 0;
    std::vector<std::uint32_t> clipboardPixels;
    int clipboardWrites = 0;
};
const TestDialogRecord& TestDialogsRecord();
