// Platform-internal view of GDI bitmaps for the other families of the platform layer (the
// clipboard copies a bitmap's pixels). Nothing above platform/ includes this header.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace gdiinternal {

// The pixels of a live bitmap: width x height words 0x00RRGGBB, rows top down, no padding.
// False for a handle that is not a live bitmap.
bool GetBitmapPixels(HBITMAP bitmap, int* width, int* height, const std::uint32_t** pixels);

}  // namespace gdiinternal
