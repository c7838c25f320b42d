#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Checksums not checked: almost every mutation would otherwise stop at the first chunk's CRC.
    return d3dx9fuzz::Run(d3dx9::DecodePngIgnoringChecksums, data, size);
}
