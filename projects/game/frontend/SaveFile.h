// "save.dat": the profile list on disk. Little-endian: an i32 count, then the records back to back,
// each 57 bytes plus its name:
//   0 u8 bestDifficulty   1 i32 check A        5 u8 bestStage       6 i32 score
//  10 i32 energyRegen    14 i32 gunLevel      18 i32 healthRegen   22 i32 lives
//  26 u8 check B         27 i32 mouseSensitivity                   31 i32 musicVolume
//  35 i32 check C        39 i32 soundVolume   43 i32 rockets       47 u8 check D
//  48 i32 Name_num       52 u8 name length L  53 L name bytes, scrambled   53+L i32 check E
// The checks are computed from the record's own fields, so that a file edited by hand is noticed;
// the sensitivity, the volumes and the name's characters are covered by none of them.
//
// The file holds everything the players have earned, so a damaged one is never lost: it is moved
// aside (to the same name with ".damaged" appended, and a number after it when an earlier damaged
// file is there) before an empty list is written in its place.
// A save writes a temporary file beside the save file and renames it over the old one, so a crash
// during a save leaves either the old file or the new one, never a part of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "projects/game/player/ProfileRecord.h"

inline constexpr const char* SaveFileName = "save.dat";
inline constexpr std::size_t ProfileRecordFixedSize = 57;  // a record's bytes besides its name

enum class ProfileLoadResult {
    Loaded,          // every record passed; the list holds them
    NoFile,          // there is no save file; the list is unchanged
    Unreadable,      // the file exists but could not be opened or read; the list is unchanged
    Damaged,         // a record failed or the file is cut short: the file was moved aside, the list
                     // emptied and an empty save file written
    DamagedNotMoved  // the same, but the file could not be moved aside: it is left as it was and
                     // nothing is written (the list is emptied)
};

// The file's bytes for these profiles. A name longer than 255 bytes is stored as its first 255.
std::vector<std::uint8_t> EncodeProfiles(const std::vector<ProfileRecord>& profiles);
// Reads the records of a whole file. False when the count is negative or more than the bytes can
// hold, a record runs past the end, or a check does not match; `profiles` is then left empty.
// Bytes after the last record are not read.
bool DecodeProfiles(const std::uint8_t* data, std::size_t size, std::vector<ProfileRecord>* profiles);

// Writes g_Profiles to `path` by way of `path` + ".tmp"; false when the file could not be written
// (the old file is then untouched).
bool SaveProfilesTo(const char* path);
// Reads `path` into g_Profiles and selects no profile; see ProfileLoadResult for the outcomes.
ProfileLoadResult LoadProfilesFrom(const char* path);

// The same on "save.dat" in the current directory (the program's folder).
bool SaveProfiles();
ProfileLoadResult LoadProfiles();

// Called between the written, flushed temporary file and its rename, with the temporary file's
// path; null in play. Tests stop a save there as a crash would.
extern void (*g_SaveFileBeforeRename)(const char* temporaryPath);
