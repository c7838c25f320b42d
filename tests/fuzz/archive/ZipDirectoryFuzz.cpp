// The ZIP directory reader (and the stream reads of what it indexes) on arbitrary files.
#include "tests/fuzz/archive/FuzzMount.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = archive_fuzz::ScratchPath("zip.vrk");
    if (!archive_fuzz::WriteFileBytes(path, nullptr, 0, data, size)) {
        return 0;
    }
    archive_fuzz::MountAndReadAll(path, static_cast<std::uint8_t>(size & 1));
    return 0;
}
