// The packed-archive directory reader on arbitrary bytes after the "pKd8" magic, with the
// packed writer's copy of what was mounted mounted again.
#include "tests/fuzz/archive/FuzzMount.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = archive_fuzz::ScratchPath("packed.vrk");
    static const std::string copy = archive_fuzz::ScratchPath("packed-copy.vrk");
    static const std::uint8_t magic[4] = {'p', 'K', 'd', '8'};
    if (!archive_fuzz::WriteFileBytes(path, magic, sizeof magic, data, size)) {
        return 0;
    }
    const std::uint8_t keep = static_cast<std::uint8_t>(size & 1);
    ArchiveManager* manager = ArchiveManager::Instance();
    manager->Mount(path, keep);
    const bool mounted = !manager->Archives().empty();
    if (mounted) {
        manager->WritePackedArchive(path.c_str(), copy.c_str());
    }
    ArchiveManager::DestroyInstance();
    archive_fuzz::MountAndReadAll(path, keep);
    if (mounted) {
        archive_fuzz::MountAndReadAll(copy, 1);
        std::remove(copy.c_str());
    }
    return 0;
}
