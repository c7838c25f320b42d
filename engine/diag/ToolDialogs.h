// Tool helpers around the desktop and GDI: the open and save file dialogs, a pop-up menu and two
// GDI drawing functions.
#pragma once

#include <cstdint>

#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/Gdi.h"

// A file dialog record with its initial-directory and file-name buffers.
class FileDialog {
public:
    OPENFILENAMEA record;
    char initialDirectory[512];
    char fileName[5024];

    explicit FileDialog(HWND owner);
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // The save dialog; an existing file is overwritten only after a yes. False on cancel.
    bool ShowSave(const char* title, const char* filter, const char* defaultExtension);
    // The open dialog; true when the chosen file exists.
    bool ShowOpen(const char* title, const char* filter, const char* defaultExtension, std::uint8_t multiSelect);
};

// A pop-up menu of count string items at (x, y); the chosen item's index + 1, or -1999 when the
// menu was dismissed.
std::int32_t ShowPopupMenu(HWND owner, std::int32_t x, std::int32_t y, std::int32_t count, const char* item, ...);

// A rectangle filled and outlined in one colour (solid brush, pen of width 0).
void FillRectangleGdi(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                      COLORREF colour);
// A line of width 0 from (x0, y0) to (x1, y1).
void DrawLineGdi(HDC dc, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, COLORREF colour);
