// "skyvorn.conf" beside the program: the web addresses the front end opens, one "key = address"
// a line. Lines starting with '#', unknown keys, lines over MaxWebAddressLine bytes and addresses
// that are not http:// or https:// are ignored.
#pragma once

#include <cstddef>
#include <string>

inline constexpr const char* WebAddressesFileName = "skyvorn.conf";
inline constexpr const char* HomePageKey = "home";
inline constexpr std::size_t MaxWebAddressLine = 1024;

// The address of `key` in the text (the last line naming it wins); empty when there is none.
std::string FindWebAddress(const std::string& text, const char* key);
// The same from a file; empty when it cannot be read.
std::string ReadWebAddress(const char* path, const char* key);
