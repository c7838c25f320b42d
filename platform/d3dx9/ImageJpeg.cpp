// JPEG files through libjpeg. libjpeg's default error handler ends the process; ours jumps back to
// the decode with longjmp instead. Warnings about the image data (corrupt data, a file that ends
// early, which libjpeg would paper over with grey) fail the decode as well, so a damaged file is
// never shown half-read; warnings about harmless header oddities are let through.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>

#include "platform/d3dx9/ImageDecoder.h"

namespace d3dx9 {
namespace {

// A progressive file may carry any number of scans, each a pass over the whole image; a hostile one
// could keep the decoder busy for a long time. Real files have a handful.
constexpr int kMaxScans = 500;

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

// Warnings that leave the pixels intact: stray bytes between markers, an unknown JFIF revision or
// Adobe transform code, a damaged colour profile (which is not used).
bool HarmlessWarning(int code) {
    return code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM ||
           code == JWRN_BOGUS_ICC;
}

void JpegEmitMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning; higher levels are trace messages.
    if (level < 0 && !HarmlessWarning(cinfo->err->msg_code)) JpegErrorExit(cinfo);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (decompress->input_scan_number > kMaxScans) JpegErrorExit(cinfo);
    }
}

struct JpegJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    jpeg_progress_mgr progress{};
    bool created = false;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    DecodedImage* out = nullptr;
    std::vector<std::uint8_t> row;  // one CMYK row
};

// Adobe writes CMYK inverted (0 = full ink); the usual approximation turns it into RGB.
void CmykRowToBgra(const std::uint8_t* cmyk, std::uint8_t* bgra, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x) {
        const unsigned c = cmyk[x * 4 + 0];
        const unsigned m = cmyk[x * 4 + 1];
        const unsigned y = cmyk[x * 4 + 2];
        const unsigned k = cmyk[x * 4 + 3];
        bgra[x * 4 + 0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgra[x * 4 + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgra[x * 4 + 2] = static_cast<std::uint8_t>((c * k + 127) / 255);
        bgra[x * 4 + 3] = 0xFF;
    }
}

bool RunJpegJob(JpegJob* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->errors.base);
    job->errors.base.error_exit = JpegErrorExit;
    job->errors.base.emit_message = JpegEmitMessage;
    job->errors.base.output_message = JpegOutputMessage;
    if (setjmp(job->errors.jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    job->created = true;
    job->progress.progress_monitor = JpegProgress;
    cinfo->progress = &job->progress;
    jpeg_mem_src(cinfo, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (!ImageSizeAcceptable(cinfo->image_width, cinfo->image_height)) return false;

    ImageHeader& header = job->out->header;
    header.fileType = ImageFileType::Jpg;
    header.width = cinfo->image_width;
    header.height = cinfo->image_height;
    header.hasAlpha = false;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    header.sourceFormat = cinfo->jpeg_color_space == JCS_GRAYSCALE ? source_format::L8 : source_format::X8R8G8B8;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;

    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != header.width || cinfo->output_height != header.height || cinfo->output_components != 4) {
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(header.width) * 4;
    job->out->pixels.resize(stride * header.height);
    if (cmyk) job->row.resize(stride);
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* target = job->out->pixels.data() + stride * cinfo->output_scanline;
        JSAMPROW rowPointer = cmyk ? job->row.data() : target;
        if (jpeg_read_scanlines(cinfo, &rowPointer, 1) != 1) return false;
        if (cmyk) CmykRowToBgra(job->row.data(), target, header.width);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
    if (data == nullptr || out == nullptr || size < 3 || data[0] != 0xFF || data[1] != 0xD8) return false;
    // The memory source takes its size as an unsigned long; nothing near that size is a picture.
    if (size > 0x7FFFFFFFu) return false;
    JpegJob job;
    job.data = data;
    job.size = size;
    job.out = out;
    const bool ok = RunJpegJob(&job);
    if (job.created) jpeg_destroy_decompress(&job.cinfo);
    if (!ok) out->pixels.clear();
    return ok;
}

}  // namespace d3dx9
