// Any bytes handed to the BMP reader of bitmap resources give a bitmap of a sound size or none.
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

namespace {
volatile std::uint32_t g_Sink = 0;  // keeps the reads of every pixel
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HBITMAP bitmap = CreateBitmapFromBmpFile(data, size);
    if (!bitmap) return 0;
    int width = 0, height = 0;
    const std::uint32_t* pixels = nullptr;
    if (!gdiinternal::GetBitmapPixels(bitmap, &width, &height, &pixels) || width <= 0 || height <= 0) std::abort();
    // Every pixel is readable and came from inside the file.
    std::uint32_t sum = 0;
    for (long i = 0; i < static_cast<long>(width) * height; ++i) sum += pixels[i];
    if (static_cast<std::size_t>(width) * height * 3 > size) std::abort();
    g_Sink = sum;
    DeleteObject(bitmap);
    return 0;
}
