// Writing and setting aside the small files the program keeps beside itself ("save.dat",
// "settings.dat"), so that a crash or a damaged file never costs what they held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to `path` + ".tmp", flushes them to the disk and renames that file over `path`,
// so that a crash leaves either the old file or the new one, never a part of one. `beforeRename`
// (may be null) is called with the temporary path between the flush and the rename. False when
// the file could not be written; the old one is then untouched and the temporary file removed.
bool ReplaceFileContents(const char* path, const std::uint8_t* data, std::size_t size,
                         void (*beforeRename)(const char* temporaryPath));

// Renames `path` to `path` + suffix, or `path` + suffix + ".2", ".3", ... when earlier files of that
// name are there, so that none of them is replaced. Returns the new name; empty when the file
// could not be renamed (or every name up to ".99" is taken).
std::string KeepFileAside(const char* path, const char* suffix);
