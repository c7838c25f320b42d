// Platform-internal view of GDI bitmaps for the other families of the platform layer (the
// clipboard copies a bitmap's pixels). Nothing above platform/ includes this header.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace gdiinternal {

// The pixels of a live bitmap: width x height words 0x00RRGGBB, rows top down, no padding.
// False for a handle that is not a live bitmap.
bool GetBitmapPixels(HBITMAP bitmap, int* width, int* height, const std::uint32_t** pixels);

// A new bitmap of width x height filled with colour (0x00RRGGBB); null for a size <= 0.
HBITMAP CreateFilledBitmap(int width, int height, std::uint32_t colour);
// Gives the bitmap a new size in place (DCs holding it stay valid): what lies inside both sizes
// is kept, the rest filled with colour. False for a handle that is not a live bitmap.
bool ResizeBitmap(HBITMAP bitmap, int width, int height, std::uint32_t colour);

// Windows that have their own client-area bitmap (the dialogs): GetDC(window) asks surface for
// it and, when there is one, hands out a DC that draws on it; ReleaseDC of such a DC calls drawn.
// Both callbacks run with GDI's lock held and must not call back into GDI.
using WindowSurfaceFunction = HBITMAP (*)(HWND window);
using WindowDrawnFunction = void (*)(HWND window);
void SetWindowSurfaces(WindowSurfaceFunction surface, WindowDrawnFunction drawn);

}  // namespace gdiinternal
