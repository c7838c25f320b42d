// File dialogs, the pop-up menu and the two GDI drawing helpers of the tools.
#include "engine/diag/ToolDialogs.h"

#include <unistd.h>
#include <cstdarg>
#include <cstring>

#include "engine/diag/Diagnostics.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

// Wraps the common file dialogs, a pop-up menu and two GDI drawing calls in blocking helpers. The
// constructor ties the dialog record to the object's own path buffers, so the two dialog methods
// refill only flags, titles and filters and leave the chosen path in fileName. The menu maps item
// positions to command ids and back. The drawing helpers put the DC's previous objects back before
// they delete their own.
FileDialog::FileDialog(HWND owner) : record{}, initialDirectory{}, fileName{} {
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    GetCurrentDirectoryA(sizeof(initialDirectory), initialDirectory);
    record.lpstrInitialDir = initialDirectory;
    record.lpstrFile = fileName;
    record.nMaxFile = sizeof(fileName);
    record.hwndOwner = owner;
}

bool FileDialog::ShowSave(const char* title, const char* filter, const char* defaultExtension) {
    record.Flags = OFN_PATHMUSTEXIST;
    record.lpstrTitle = title;
    record.lpstrFilter = filter;
    record.lpstrDefExt = defaultExtension;
    fileName[0] = 0;
    // The flags leave the overwrite question to this loop: a no shows the dialog again with the
    // refused name still in fileName, while a cancel, an unused name or a yes ends it.
    for (;;) {
        if (!GetSaveFileNameA(&record)) return false;
        if (!FileExists(fileName)) return true;
        if (MessageBoxA(record.hwndOwner, "The specified filename exists. Do you wish to overwrite it?", "Warning",
                        MB_YESNO | MB_ICONQUESTION) == IDYES) {
            return true;
        }
    }
}

bool FileDialog::ShowOpen(const char* title, const char* filter, const char* defaultExtension,
                          std::uint8_t multiSelect) {
    record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (multiSelect == 1) record.Flags |= OFN_ALLOWMULTISELECT;
    record.lpstrTitle = title;
    record.lpstrFilter = filter;
    record.lpstrDefExt = defaultExtension;
    fileName[0] = 0;
    if (!GetOpenFileNameA(&record)) return false;
    return FileExists(fileName);
}

std::int32_t ShowPopupMenu(HWND owner, std::int32_t x, std::int32_t y, std::int32_t count, const char* item, ...) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return -1999;
    va_list rest;
    va_start(rest, item);
    for (std::int32_t i = 0; i < count; ++i) {
        const char* text = (i == 0) ? item : va_arg(rest, const char*);
        // Ids start at 2000 because TrackPopupMenu returns 0 for a dismissed menu: the third item
        // has id 2002 and gives 3, a dismissal gives 0 - 1999 = -1999.
        InsertMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(2000 + i), text);
    }
    va_end(rest);
    const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, x, y, 0, owner, nullptr);
    DestroyMenu(menu);
    return static_cast<std::int32_t>(chosen) - 1999;
}

void FillRectangleGdi(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                      COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    Rectangle(dc, left, top, right, bottom);
    // GDI does not delete a pen or brush that is still selected into a DC, so the previous ones go
    // back first.
    if (previousPen) SelectObject(dc, previousPen);
    if (previousBrush) SelectObject(dc, previousBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void DrawLineGdi(HDC dc, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves the end point (x1, y1) itself undrawn.
    LineTo(dc, x1, y1);
    if (previousPen) SelectObject(dc, previousPen);
    DeleteObject(pen);
}
