// The web addresses the front end opens, read from "skyvorn.conf" beside the program (the file's
// lines as ConfigFile.h reads them: '#' comments, unknown keys and lines over MaxWebAddressLine bytes
// ignored). An address that is not http:// or https:// is ignored.
#pragma once

#include "projects/game/frontend/ConfigFile.h"

#include <cstddef>
#include <string>

inline constexpr const char* WebAddressesFileName = ConfigFileName;
inline constexpr const char* HomePageKey = "home";
inline constexpr std::size_t MaxWebAddressLine = MaxConfigLine;

// The address of `key` in the text (the last line naming it wins); empty when there is none.
std::string FindWebAddress(const std::string& text, const char* key);
// The same from a file; empty when it cannot be read.
std::string ReadWebAddress(const char* path, const char* key);
