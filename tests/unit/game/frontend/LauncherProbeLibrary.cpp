// "launcher_probe.so": a resource library for the program-start tests, with the launcher's two
// bitmaps as small solid BMP files (the launcher draws what fits of them).
#include <cstdint>
#include <vector>

#include "platform/win32/Win32Resources.h"

namespace {

std::vector<BYTE> SolidBmp(int width, int height, std::uint32_t colour) {
    std::vector<BYTE> out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    const auto image = static_cast<std::uint32_t>(width * height * 4);
    out = {'B', 'M'};
    put(54 + image, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(32, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    for (int i = 0; i < width * height; ++i) put(colour, 4);
    return out;
}

const std::vector<BYTE> g_Picture = SolidBmp(16, 16, 0x203040);
const std::vector<BYTE> g_Lit = SolidBmp(16, 16, 0xF0C010);
const ModuleResource g_Entries[] = {
    {RESOURCE_TYPE_BITMAP, 104, static_cast<DWORD>(g_Picture.size()), g_Picture.data()},
    {RESOURCE_TYPE_BITMAP, 102, static_cast<DWORD>(g_Lit.size()), g_Lit.data()},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ModuleResourceTable SkyvornModuleResources = {2, g_Entries};
