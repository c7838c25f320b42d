// Image file decoding for the texture and surface loaders: PNG and JPEG through libpng and libjpeg,
// BMP and TGA by our own readers. Every decoder turns a file held in memory into 32-bit pixels in
// B, G, R, A byte order (a D3DCOLOR per pixel), top row first. The file type is recognised from the
// bytes, never from a name. A damaged or truncated file fails; no decoder reads outside the bytes it
// is given, and none ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx9 {

// The file formats, numbered as D3DXIMAGE_FILEFORMAT numbers them.
enum class ImageFileType : std::uint32_t {
    Bmp = 0,
    Jpg = 1,
    Tga = 2,
    Png = 3,
};

// Direct3D format numbers that describe a file's own pixel layout (D3DXIMAGE_INFO::Format).
namespace source_format {
constexpr std::uint32_t R8G8B8 = 20;
constexpr std::uint32_t A8R8G8B8 = 21;
constexpr std::uint32_t X8R8G8B8 = 22;
constexpr std::uint32_t R5G6B5 = 23;
constexpr std::uint32_t X1R5G5B5 = 24;
constexpr std::uint32_t A1R5G5B5 = 25;
constexpr std::uint32_t A4R4G4B4 = 26;
constexpr std::uint32_t A2R10G10B10 = 35;
constexpr std::uint32_t P8 = 41;
constexpr std::uint32_t L8 = 50;
constexpr std::uint32_t A8L8 = 51;
}  // namespace source_format

// The largest image accepted: a side of at most 16384 pixels and at most 2^24 pixels in all
// (64 MB of decoded pixels, a 4096 x 4096 picture), so that a hostile header cannot ask for
// unbounded memory.
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 24;

// Pixel dimensions and format of a file, read from its header.
struct ImageHeader {
    ImageFileType fileType = ImageFileType::Bmp;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t sourceFormat = 0;  // a Direct3D format number (see source_format)
    bool hasAlpha = false;           // the file carries an alpha channel (or PNG transparency)
};

// A decoded image: width x height pixels, 4 bytes each (B, G, R, A), rows packed top to bottom.
struct DecodedImage {
    ImageHeader header;
    std::vector<std::uint8_t> pixels;
};

// True when both sides are at least 1 and within the limits above.
bool ImageSizeAcceptable(std::uint64_t width, std::uint64_t height);

// Recognises the file type from the first bytes. False when no decoder claims the bytes.
bool DetectImageFileType(const std::uint8_t* data, std::size_t size, ImageFileType* type);

// Decodes a whole file. False (and `out` left empty) for a file that is not a complete, valid image.
bool DecodeImage(const void* data, std::size_t size, DecodedImage* out);

// The individual decoders, each for its own format only (used by DecodeImage and by the fuzz tests).
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage* out);
// The PNG decoder with the chunk checksums (and the image data's Adler-32) not checked, for the fuzz
// test: a mutated file then reaches the decoding instead of stopping at its first checksum.
bool DecodePngIgnoringChecksums(const std::uint8_t* data, std::size_t size, DecodedImage* out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage* out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage* out);
bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage* out);

// True when the bytes look like a TGA header (TGA files have no signature: the header's fields are
// checked for values that a TGA file can have).
bool LooksLikeTga(const std::uint8_t* data, std::size_t size);

}  // namespace d3dx9
