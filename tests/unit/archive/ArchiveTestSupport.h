// Shared steps of the archive tests: a fresh manager per test and whole-entry reads.
#pragma once

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "tests/unit/archive/ArchiveFixtures.h"

#include <gtest/gtest.h>

namespace archive_fixtures {

// Reads an entry whole through MapEntry and an ArchiveStream; `ok` false when a step fails.
inline Bytes ReadEntry(ArchiveEntry* entry, bool* ok = nullptr) {
    ArchiveManager* manager = ArchiveManager::Instance();
    Bytes out;
    if (!manager->MapEntry(entry)) {
        if (ok) {
            *ok = false;
        }
        return out;
    }
    out.resize(entry->uncompressedSize);
    ArchiveStream stream(entry);
    const std::uint32_t result = stream.Read(out.data(), entry->uncompressedSize);
    stream.Close();
    manager->UnmapEntry(entry);
    if (ok) {
        *ok = result != 0;
    }
    return out;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ArchiveManager::DestroyInstance(); }
    void TearDown() override { ArchiveManager::DestroyInstance(); }

    ArchiveManager* Manager() { return ArchiveManager::Instance(); }
    std::string Mount(const std::string& name, const Bytes& bytes, std::uint8_t keepMapped = 1) {
        const std::string file = scratch.Write(name, bytes);
        Manager()->Mount(file, keepMapped);
        return file;
    }

    ScratchFolder scratch;
};

}  // namespace archive_fixtures
