// PNG files through libpng. libpng reports errors by longjmp out of its error callback; the
// setjmp lives in a function of its own that keeps every object it changes behind a pointer, so
// nothing of ours is left in an indeterminate state when an error jumps back.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/d3dx9/ImageDecoder.h"

namespace d3dx9 {
namespace {

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// Hands libpng the next bytes of the file; asking for more than is left is an error (a truncated
// file), never a read past the end.
void ReadPngBytes(png_structp png, png_bytep destination, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source == nullptr || length > source->size - source->position) {
        png_error(png, "unexpected end of file");
    }
    std::memcpy(destination, source->data + source->position, length);
    source->position += length;
}

// libpng's default handlers write to stderr; a bad file is reported by the result alone.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source{};
    DecodedImage* out = nullptr;
    std::vector<png_bytep> rows;
};

std::uint32_t PngSourceFormat(int colourType, bool transparency, bool* hasAlpha) {
    switch (colourType) {
    case PNG_COLOR_TYPE_PALETTE:
        *hasAlpha = transparency;
        return source_format::P8;
    case PNG_COLOR_TYPE_GRAY:
        *hasAlpha = transparency;
        return transparency ? source_format::A8L8 : source_format::L8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        *hasAlpha = true;
        return source_format::A8L8;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        *hasAlpha = true;
        return source_format::A8R8G8B8;
    default:
        *hasAlpha = transparency;
        return transparency ? source_format::A8R8G8B8 : source_format::R8G8B8;
    }
}

// Runs the decode; returns false when libpng reported an error or the image is unacceptable.
bool RunPngJob(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) {
        return false;
    }
    png_set_user_limits(job->png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(job->png, &job->source, ReadPngBytes);
    png_set_sig_bytes(job->png, 8);
    png_read_info(job->png, job->info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(job->png, job->info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!ImageSizeAcceptable(width, height)) return false;

    ImageHeader& header = job->out->header;
    header.fileType = ImageFileType::Png;
    header.width = width;
    header.height = height;
    const bool transparency = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    header.sourceFormat = PngSourceFormat(colourType, transparency, &header.hasAlpha);

    // Everything becomes 8-bit B, G, R, A.
    png_set_expand(job->png);
    if (bitDepth == 16) png_set_scale_16(job->png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job->png);
    png_set_bgr(job->png);
    png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    if (png_get_rowbytes(job->png, job->info) != static_cast<png_size_t>(width) * 4) return false;

    job->out->pixels.resize(static_cast<std::size_t>(width) * height * 4);
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        job->rows[y] = job->out->pixels.data() + static_cast<std::size_t>(y) * width * 4;
    }
    png_read_image(job->png, job->rows.data());
    png_read_end(job->png, nullptr);
    return true;
}

bool DecodePngChecked(const std::uint8_t* data, std::size_t size, DecodedImage* out, bool checkChecksums) {
    if (data == nullptr || out == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    PngJob job;
    job.source = PngSource{data, size, 8};
    job.out = out;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (job.png == nullptr) return false;
    if (!checkChecksums) {
        png_set_crc_action(job.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(job.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    job.info = png_create_info_struct(job.png);
    bool ok = job.info != nullptr && RunPngJob(&job);
    png_destroy_read_struct(&job.png, job.info != nullptr ? &job.info : nullptr, nullptr);
    if (!ok) out->pixels.clear();
    return ok;
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
    return DecodePngChecked(data, size, out, true);
}

bool DecodePngIgnoringChecksums(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
    return DecodePngChecked(data, size, out, false);
}

}  // namespace d3dx9
