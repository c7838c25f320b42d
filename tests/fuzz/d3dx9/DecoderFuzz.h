// Shared body of the image decoder fuzz targets: decode the input with one decoder and, when it is
// accepted, check the result's shape and run it through resampling and format conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/d3dx9/ImageDecoder.h"
#include "platform/d3dx9/ImageResample.h"

namespace d3dx9fuzz {

using Decoder = bool (*)(const std::uint8_t*, std::size_t, d3dx9::DecodedImage*);

inline int Run(Decoder decode, const std::uint8_t* data, std::size_t size) {
    // The input is copied to a buffer of exactly its size so that any read past the end is caught.
    std::vector<std::uint8_t> file(data, data + size);
    d3dx9::DecodedImage image;
    if (!decode(file.data(), file.size(), &image)) {
        if (!image.pixels.empty()) std::abort();  // a failed decode leaves nothing behind
        return 0;
    }
    const d3dx9::ImageHeader& h = image.header;
    if (!d3dx9::ImageSizeAcceptable(h.width, h.height)) std::abort();
    if (image.pixels.size() != static_cast<std::size_t>(h.width) * h.height * 4) std::abort();
    if (static_cast<std::uint64_t>(h.width) * h.height <= 4096) {
        const d3dx9::PixelView view{image.pixels.data(), h.width, h.height, static_cast<std::size_t>(h.width) * 4};
        const std::uint32_t w = h.width / 2 + 1;
        const std::uint32_t ht = h.height + 3;
        d3dx9::ResampleOptions options;
        options.kind = static_cast<d3dx9::ResampleKind>(1 + (size % 5));
        options.mirrorU = (size & 8) != 0;
        const std::vector<std::uint8_t> scaled = d3dx9::Resample(view, w, ht, options);
        std::vector<std::uint8_t> converted(static_cast<std::size_t>(w) * ht * 2);
        const d3dx9::PixelView scaledView{scaled.data(), w, ht, static_cast<std::size_t>(w) * 4};
        d3dx9::ConvertPixels(scaledView, d3dx9::pixel_format::R5G6B5, converted.data(), static_cast<std::size_t>(w) * 2,
                             true);
    }
    return 0;
}

}  // namespace d3dx9fuzz
