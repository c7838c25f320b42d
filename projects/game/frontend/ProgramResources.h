// The program's own resources: the options dialog (108), the launcher (101) and the icon (104),
// registered at start for the program's module (there is no resource compiler).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Win32Types.h"

// An uncompressed 32-bit BMP file (rows bottom up) of 0x00RRGGBB pixels given top down.
std::vector<std::uint8_t> MakeBmpFile(int width, int height, const std::vector<std::uint32_t>& pixels);

// Registers dialogs 101 and 108 and icon 104 for `program`; false when one could not be.
bool RegisterProgramResources(HINSTANCE program);
