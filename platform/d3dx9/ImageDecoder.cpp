/*
 * Picks a decoder from the leading bytes and runs that one alone; if it fails, no other format is
 * tried. The size check stands apart for decoders to call on header dimensions before they
 * allocate, as the BMP reader does. Nothing is kept between calls.
 */
#include "platform/d3dx9/ImageDecoder.h"

#include <algorithm>
#include <new>

namespace d3dx9 {

bool ImageSizeAcceptable(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    // With both sides capped first, the product cannot overflow. 16384 x 1024 is exactly 2^24 and
    // passes; 16384 x 1025 fails.
    return width * height <= kMaxImagePixels;
}

bool DetectImageFileType(const std::uint8_t* data, std::size_t size, ImageFileType* type) {
    if (data == nullptr) return false;
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::equal(kPngSignature, kPngSignature + 8, data)) {
        *type = ImageFileType::Png;
        return true;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        *type = ImageFileType::Jpg;
        return true;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        *type = ImageFileType::Bmp;
        return true;
    }
    // Tested last because it is a guess from field values, so the real signatures must get first
    // claim.
    if (LooksLikeTga(data, size)) {
        *type = ImageFileType::Tga;
        return true;
    }
    return false;
}

bool DecodeImage(const void* data, std::size_t size, DecodedImage* out) {
    if (out == nullptr) return false;
    // Cleared before detection, so an early return cannot leave a reused image's old pixels.
    out->pixels.clear();
    out->header = ImageHeader{};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    ImageFileType type;
    if (!DetectImageFileType(bytes, size, &type)) return false;
    bool ok = false;
    try {
        switch (type) {
        case ImageFileType::Png:
            ok = DecodePng(bytes, size, out);
            break;
        case ImageFileType::Jpg:
            ok = DecodeJpeg(bytes, size, out);
            break;
        case ImageFileType::Bmp:
            ok = DecodeBmp(bytes, size, out);
            break;
        case ImageFileType::Tga:
            ok = DecodeTga(bytes, size, out);
            break;
        }
    } catch (const std::bad_alloc&) {
        // The pixels are allocated outside the libraries' callbacks, so this unwinds only our frames.
        ok = false;
    }
    if (!ok) {
        out->pixels.clear();
        // clear() keeps the capacity; this asks for the memory back.
        out->pixels.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace d3dx9
