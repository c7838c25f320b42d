#include "projects/game/frontend/SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "projects/game/frontend/Profiles.h"
#include "projects/game/frontend/SafeFile.h"

void (*g_SaveFileBeforeRename)(const char* temporaryPath) = nullptr;

namespace {

// A file larger than this is not a save file of ours (50,000 profiles with the longest names fit).
constexpr std::size_t MaxSaveFileSize = 16u << 20;
constexpr std::size_t MaxStoredNameLength = 255;

// The checks. Each folds exactly its fields, in a fixed order, into a 32-bit word; every step is a
// bijection of the running word, so a change of any one field changes a 32-bit check. The seeds
// and steps are part of the file format: changing them makes every stored file fail.
std::uint32_t Fold(std::uint32_t seed, std::initializer_list<std::uint32_t> fields) {
    std::uint32_t h = seed;
    for (const std::uint32_t field : fields) {
        h ^= field;
        h *= 0x01000193u;
        h ^= h >> 15;
    }
    return h;
}

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

std::uint32_t CheckA(const ProfileRecord& r) { return Fold(0x5A17C3E1u, {U(r.rockets), U(r.lives), U(r.gunLevel)}); }

std::uint8_t CheckB(const ProfileRecord& r) {
    return static_cast<std::uint8_t>(Fold(0x2C9B04F7u, {r.bestDifficulty, r.bestStage}) & 0xFF);
}

std::uint32_t CheckC(const ProfileRecord& r) {
    return Fold(0x93E2A61Du, {U(r.score), U(r.healthRegen), U(r.energyRegen)});
}

std::uint8_t CheckD(const ProfileRecord& r) { return (r.bestStage & 1) ? 0x9D : 0x5B; }

std::uint32_t CheckE(const ProfileRecord& r, std::size_t storedLength) {
    return Fold(0x1F4D8B26u, {U(r.score) & 0xFF, r.bestDifficulty, r.bestStage, U(r.rockets),
                              static_cast<std::uint32_t>(storedLength), U(r.Name_num), U(r.lives), U(r.healthRegen),
                              U(r.energyRegen), U(r.gunLevel)});
}

void PutU8(std::vector<std::uint8_t>& out, std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutU32(out, U(v)); }

// Reads little-endian fields from a byte run; every read past the end fails and leaves `ok` false.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;

    bool Has(std::size_t n) const { return ok && size - at >= n; }
    std::uint8_t U8() {
        if (!Has(1)) return ok = false, 0;
        return data[at++];
    }
    std::uint32_t U32() {
        if (!Has(4)) return ok = false, 0;
        const std::uint32_t v = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t{data[at + 3]} << 24;
        at += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
};

void EncodeRecord(std::vector<std::uint8_t>& out, const ProfileRecord& r) {
    std::string name = r.name.substr(0, MaxStoredNameLength);
    PutU8(out, r.bestDifficulty);
    PutU32(out, CheckA(r));
    PutU8(out, r.bestStage);
    PutI32(out, r.score);
    PutI32(out, r.energyRegen);
    PutI32(out, r.gunLevel);
    PutI32(out, r.healthRegen);
    PutI32(out, r.lives);
    PutU8(out, CheckB(r));
    PutI32(out, r.mouseSensitivity);
    PutI32(out, r.musicVolume);
    PutU32(out, CheckC(r));
    PutI32(out, r.soundVolume);
    PutI32(out, r.rockets);
    PutU8(out, CheckD(r));
    PutI32(out, r.Name_num);
    PutU8(out, static_cast<std::uint32_t>(name.size()));
    ScrambleNameBytes(name);
    out.insert(out.end(), name.begin(), name.end());  // a byte the scrambling made 0 is stored too
    PutU32(out, CheckE(r, name.size()));
}

// One record; false when it runs past the end or a check fails (tested in the order E, A, B, D, C).
bool DecodeRecord(Reader& in, ProfileRecord& r) {
    r.bestDifficulty = in.U8();
    const std::uint32_t a = in.U32();
    r.bestStage = in.U8();
    r.score = in.I32();
    r.energyRegen = in.I32();
    r.gunLevel = in.I32();
    r.healthRegen = in.I32();
    r.lives = in.I32();
    const std::uint8_t b = in.U8();
    r.mouseSensitivity = in.I32();
    r.musicVolume = in.I32();
    const std::uint32_t c = in.U32();
    r.soundVolume = in.I32();
    r.rockets = in.I32();
    const std::uint8_t d = in.U8();
    r.Name_num = in.I32();
    const std::size_t length = in.U8();
    if (!in.Has(length)) return false;
    r.name.assign(reinterpret_cast<const char*>(in.data + in.at), length);
    in.at += length;
    ScrambleNameBytes(r.name);
    const std::uint32_t e = in.U32();
    if (!in.ok) return false;
    return e == CheckE(r, length) && a == CheckA(r) && b == CheckB(r) && d == CheckD(r) && c == CheckC(r);
}

// The whole file into `bytes`; false on a read error or a file too large to be ours (`tooLarge`).
bool ReadWholeFile(std::FILE* file, std::vector<std::uint8_t>& bytes, bool& tooLarge) {
    std::uint8_t block[4096];
    tooLarge = false;
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof(block), file);
        bytes.insert(bytes.end(), block, block + got);
        if (bytes.size() > MaxSaveFileSize) return !(tooLarge = true);
        if (got < sizeof(block)) return std::ferror(file) == 0;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeProfiles(const std::vector<ProfileRecord>& profiles) {
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(profiles.size()));
    for (const ProfileRecord& r : profiles) EncodeRecord(out, r);
    return out;
}

bool DecodeProfiles(const std::uint8_t* data, std::size_t size, std::vector<ProfileRecord>* profiles) {
    profiles->clear();
    Reader in{data, size};
    const std::int32_t count = in.I32();
    // Every record takes at least its fixed bytes: a count the rest of the file cannot hold is damage.
    if (!in.ok || count < 0 || static_cast<std::size_t>(count) > (size - in.at) / ProfileRecordFixedSize) return false;
    profiles->resize(static_cast<std::size_t>(count));
    for (ProfileRecord& r : *profiles) {
        if (!DecodeRecord(in, r)) {
            profiles->clear();
            return false;
        }
    }
    return true;
}

bool SaveProfilesTo(const char* path) {
    const std::vector<std::uint8_t> bytes = EncodeProfiles(g_Profiles);
    return ReplaceFileContents(path, bytes.data(), bytes.size(), g_SaveFileBeforeRename);
}

ProfileLoadResult LoadProfilesFrom(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return errno == ENOENT ? ProfileLoadResult::NoFile : ProfileLoadResult::Unreadable;
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    const bool read = ReadWholeFile(file, bytes, tooLarge);
    std::fclose(file);
    if (!read && !tooLarge) return ProfileLoadResult::Unreadable;

    g_CurrentProfile = -1;
    if (read && DecodeProfiles(bytes.data(), bytes.size(), &g_Profiles)) return ProfileLoadResult::Loaded;

    // Damaged: the players' progress is kept aside before the empty list replaces it.
    g_Profiles.clear();
    if (KeepFileAside(path, ".damaged").empty()) return ProfileLoadResult::DamagedNotMoved;
    SaveProfilesTo(path);
    return ProfileLoadResult::Damaged;
}

bool SaveProfiles() { return SaveProfilesTo(SaveFileName); }

ProfileLoadResult LoadProfiles() { return LoadProfilesFrom(SaveFileName); }
