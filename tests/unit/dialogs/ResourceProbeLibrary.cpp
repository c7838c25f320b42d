// A resource library for the tests: bitmaps 104 (4 x 3, bottom-up, 24 bits) and 102 (2 x 2,
// top-down, 32 bits), and an icon 104, in the exported table.
#include "platform/win32/Win32Resources.h"
#include "tests/unit/dialogs/BmpBytes.h"

namespace {
const std::vector<unsigned char> g_Picture =
    testbmp::Make(4, 3,
                  {0x000000, 0x111111, 0x222222, 0x333333, 0x440000, 0x004400, 0x000044, 0x444444, 0xFF0000, 0x00FF00,
                   0x0000FF, 0xFFFFFF});
const std::vector<unsigned char> g_Sheet = testbmp::Make(2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0}, 32, true);
const ModuleResource g_Entries[] = {
    {RESOURCE_TYPE_BITMAP, 104, static_cast<DWORD>(g_Picture.size()), g_Picture.data()},
    {RESOURCE_TYPE_BITMAP, 102, static_cast<DWORD>(g_Sheet.size()), g_Sheet.data()},
    {RESOURCE_TYPE_ICON, 104, static_cast<DWORD>(g_Sheet.size()), g_Sheet.data()},
};
}  // namespace

extern "C" __attribute__((visibility("default"))) const ModuleResourceTable SkyvornModuleResources = {3, g_Entries};
