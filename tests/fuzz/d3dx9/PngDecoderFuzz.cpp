#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return d3dx9fuzz::Run(d3dx9::DecodePng, data, size);
}
