// Truevision TGA files: colour-mapped (8-bit indices), true-colour (15, 16, 24, 32 bits) and
// grey (8 bits) images, uncompressed or run-length encoded, in any of the four corner orders.
// TGA has no signature, so the header's fields are checked for values that a TGA file can carry.
#include "platform/d3dx9/ImageDecoder.h"

namespace d3dx9 {
namespace {

// ReadHeader reads up to byte 17, so a buffer must hold at least this much before it is called.
constexpr std::size_t kHeaderSize = 18;

// The header fields widened to 32 bits. In the descriptor, the low four bits tell whether alpha is
// declared, 0x10 means rows run right to left and 0x20 means the top row comes first.
struct TgaHeader {
    std::uint32_t idLength;
    std::uint32_t colourMapType;
    std::uint32_t imageType;
    std::uint32_t mapFirst;
    std::uint32_t mapLength;
    std::uint32_t mapEntryBits;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t pixelBits;
    std::uint32_t descriptor;
};

// Low byte first: 0x2C, 0x01 reads as 300. Going byte by byte, it works at odd offsets.
std::uint32_t Read16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }

// The values are matched to the fields by position, so their order must follow the struct. Bytes 8
// to 11 are passed over.
TgaHeader ReadHeader(const std::uint8_t* p) {
    return TgaHeader{p[0], p[1],           p[2],           Read16(p + 3), Read16(p + 5),
                     p[7], Read16(p + 12), Read16(p + 14), p[16],         p[17]};
}

bool HeaderValid(const TgaHeader& h) {
    if (h.width == 0 || h.height == 0) return false;
    if ((h.descriptor & 0xC0) != 0) return false;  // interleaved rows: never written by anything we read
    // Bit 3 marks run-length encoding, so types 9, 10 and 11 are checked by the same rules as 1, 2
    // and 3.
    const std::uint32_t baseType = h.imageType & ~8u;
    if (h.imageType != baseType && h.imageType != baseType + 8) return false;
    switch (baseType) {
    case 1:  // colour-mapped
        // Without a map the indices would have no colours to refer to.
        if (h.colourMapType != 1 || h.pixelBits != 8 || h.mapLength == 0) return false;
        return h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32;
    case 2:  // true colour
        // A true-colour file may still carry a map, which Decode steps over.
        if (h.colourMapType > 1) return false;
        return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
    case 3:  // grey
        return h.colourMapType <= 1 && h.pixelBits == 8;
    default:
        return false;
    }
}

// Turns one stored 15/16/24/32-bit colour into B, G, R, A.
void ColourToBgra(const std::uint8_t* p, std::uint32_t bits, bool useAlpha, std::uint8_t* bgra) {
    if (bits == 15 || bits == 16) {
        const std::uint32_t v = Read16(p);
        const auto expand = [](std::uint32_t five) {
            // Scales 0 to 31 onto 0 to 255 with rounding: 16 gives 4095 / 31 = 132 and 31 gives
            // 255.
            return static_cast<std::uint8_t>((five * 255 + 15) / 31);
        };
        bgra[0] = expand(v & 0x1F);
        bgra[1] = expand((v >> 5) & 0x1F);
        bgra[2] = expand((v >> 10) & 0x1F);
        // The top bit counts as alpha if the descriptor declares alpha bits; otherwise the pixel
        // is opaque. A 32-bit colour, by contrast, keeps its fourth byte whatever the descriptor
        // says. DecodeTga sets hasAlpha by the same rules, so the two must change together.
        bgra[3] = (bits == 16 && useAlpha) ? ((v & 0x8000) ? 0xFF : 0x00) : 0xFF;
    } else {
        bgra[0] = p[0];
        bgra[1] = p[1];
        bgra[2] = p[2];
        bgra[3] = bits == 32 ? p[3] : 0xFF;
    }
}

// Walks the file once and writes the pixels in their final order. It expects a header that
// HeaderValid and ImageSizeAcceptable have passed. The data, header and output are borrowed, so
// they must outlive the reader.
class TgaReader {
public:
    TgaReader(const std::uint8_t* data, std::size_t size, const TgaHeader& h, DecodedImage* out)
        : data(data), size(size), h(h), out(out) {}

    bool Decode() {
        std::size_t pos = kHeaderSize + h.idLength;
        // From here on pos stays at or below size, which keeps the unsigned size - pos in the
        // checks below from wrapping round.
        if (pos > size) return false;
        // The colour map, when present, is stored even for true-colour images; skip or keep it.
        if (h.colourMapType == 1) {
            // Rounds up to whole bytes, so a 15-bit entry takes 2.
            const std::size_t entryBytes = (h.mapEntryBits + 7) / 8;
            const std::size_t mapBytes = entryBytes * h.mapLength;
            if (mapBytes > size - pos) return false;
            mapOffset = pos;
            mapEntryBytes = entryBytes;
            pos += mapBytes;
        }
        const std::uint32_t pixelBytes = (h.pixelBits + 7) / 8;
        // Widened before multiplying, so the product of the two sides cannot overflow 32 bits.
        const std::uint64_t pixelCount = std::uint64_t{h.width} * h.height;
        const bool rle = (h.imageType & 8u) != 0;
        // An uncompressed image must be all there before room is made for it; a run-length encoded
        // one needs at least two bytes for every 128 pixels.
        if (!rle && pixelCount * pixelBytes > size - pos) return false;
        // For 300 pixels, at least 3 packets or 6 bytes must be left. This turns away a tiny file
        // that claims a huge image before memory is taken for it.
        if (rle && (pixelCount + 127) / 128 * 2 > size - pos) return false;
        out->pixels.assign(pixelCount * 4, 0);

        std::uint64_t written = 0;
        while (written < pixelCount) {
            if (!rle) {
                // The size check above covered the whole image, so no check is needed for each
                // pixel.
                if (!StorePixel(data + pos, written++)) return false;
                pos += pixelBytes;
                continue;
            }
            if (pos >= size) return false;
            const std::uint32_t packet = data[pos++];
            // The low seven bits hold the count less one, giving 1 to 128 pixels: 0x83 repeats one
            // colour 4 times, while 0x03 is followed by 4 separate colours.
            const std::uint32_t count = (packet & 0x7F) + 1;
            if (count > pixelCount - written) return false;  // a run past the last pixel: damaged
            if (packet & 0x80) {
                if (pixelBytes > size - pos) return false;
                // The position stays on the one stored colour until the run is done. A run may
                // cross the end of a row, since StorePixel finds the place from the pixel number
                // alone.
                for (std::uint32_t i = 0; i < count; ++i) {
                    if (!StorePixel(data + pos, written++)) return false;
                }
                pos += pixelBytes;
            } else {
                // Checks the whole packet at once, before its first pixel is read.
                if (std::uint64_t{count} * pixelBytes > size - pos) return false;
                for (std::uint32_t i = 0; i < count; ++i) {
                    if (!StorePixel(data + pos, written++)) return false;
                    pos += pixelBytes;
                }
            }
        }
        return true;
    }

private:
    // Stores pixel number `n` in file order at its place in the top-down, left-to-right result.
    bool StorePixel(const std::uint8_t* p, std::uint64_t n) {
        // With a width of 4, pixel 5 is at column 1 of file row 1. In an image 3 rows high stored
        // bottom row first, file row 0 lands on row 2 and file row 1 stays on row 1.
        const std::uint32_t fileX = static_cast<std::uint32_t>(n % h.width);
        const std::uint32_t fileY = static_cast<std::uint32_t>(n / h.width);
        const std::uint32_t x = (h.descriptor & 0x10) ? h.width - 1 - fileX : fileX;
        const std::uint32_t y = (h.descriptor & 0x20) ? fileY : h.height - 1 - fileY;
        std::uint8_t* dst = out->pixels.data() + (std::size_t{y} * h.width + x) * 4;
        const bool useAlpha = (h.descriptor & 0x0F) != 0;
        switch (h.imageType & ~8u) {
        case 1: {
            const std::uint32_t index = p[0];
            // The map covers indices from mapFirst on: with mapFirst = 16 and mapLength = 16,
            // index 20 uses entry 4 and anything outside 16 to 31 fails the decode. The lower
            // bound is tested first so that the subtraction cannot wrap.
            if (index < h.mapFirst || index - h.mapFirst >= h.mapLength) return false;
            ColourToBgra(data + mapOffset + (index - h.mapFirst) * mapEntryBytes, h.mapEntryBits, useAlpha, dst);
            return true;
        }
        case 3:
            dst[0] = dst[1] = dst[2] = p[0];
            dst[3] = 0xFF;
            return true;
        default:
            ColourToBgra(p, h.pixelBits, useAlpha, dst);
            return true;
        }
    }

    const std::uint8_t* data;
    std::size_t size;
    const TgaHeader& h;
    DecodedImage* out;
    std::size_t mapOffset = 0;
    std::size_t mapEntryBytes = 0;
};

}  // namespace

// Judges the header alone; a file that passes can still fail in DecodeTga when its data is short
// or damaged.
bool LooksLikeTga(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kHeaderSize) return false;
    return HeaderValid(ReadHeader(data));
}

bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
    if (out == nullptr || !LooksLikeTga(data, size)) return false;
    const TgaHeader h = ReadHeader(data);
    // Tested before Decode makes room for the pixels, as the sides come straight from the file.
    if (!ImageSizeAcceptable(h.width, h.height)) return false;
    ImageHeader& header = out->header;
    header.fileType = ImageFileType::Tga;
    header.width = h.width;
    header.height = h.height;
    const bool alphaBits = (h.descriptor & 0x0F) != 0;
    switch (h.imageType & ~8u) {
    case 1:
        header.sourceFormat = source_format::P8;
        // For a mapped image, alpha depends on the map's entries, not on the 8-bit indices.
        header.hasAlpha = h.mapEntryBits == 32 || (h.mapEntryBits == 16 && alphaBits);
        break;
    case 3:
        header.sourceFormat = source_format::L8;
        header.hasAlpha = false;
        break;
    default:
        if (h.pixelBits == 32) {
            header.sourceFormat = source_format::A8R8G8B8;
            header.hasAlpha = true;
        } else if (h.pixelBits == 24) {
            header.sourceFormat = source_format::R8G8B8;
            header.hasAlpha = false;
        } else {
            header.hasAlpha = h.pixelBits == 16 && alphaBits;
            header.sourceFormat = header.hasAlpha ? source_format::A1R5G5B5 : source_format::X1R5G5B5;
        }
        break;
    }
    TgaReader reader(data, size, h, out);
    // Decode may stop halfway, so the partly filled pixels are dropped. The header fields set
    // above keep their values, so the return value is what tells success from failure.
    if (!reader.Decode()) {
        out->pixels.clear();
        return false;
    }
    return true;
}

}  // namespace d3dx9
