/*
 * Builds the program's icon in memory and registers it, with the two dialog templates, under the
 * program's module, so that they can be loaded by number. Pixels go from PaintIcon through
 * MakeBmpFile into a byte vector that the resource table points at. RunProgram calls the
 * registration before it shows a dialog, and Play loads the icon for the window.
 */
#include "projects/game/frontend/ProgramResources.h"

#include <cmath>

#include "platform/dialogs/DialogBox.h"
#include "platform/win32/Win32Resources.h"
#include "projects/game/frontend/Launcher.h"
#include "projects/game/frontend/OptionsDialog.h"

namespace {

constexpr int IconSize = 32;

// Writes the lowest byte first, as BMP fields are stored: the value 54 in 4 bytes becomes 36 00 00
// 00 in hex.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The icon: a violet disc with a pale swept wing across it, on black.
std::vector<std::uint32_t> PaintIcon() {
    std::vector<std::uint32_t> pixels(IconSize * IconSize, 0);
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const float dx = x + 0.5f - IconSize / 2.0f, dy = y + 0.5f - IconSize / 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            std::uint32_t colour = 0;
            if (r < 14.0f) {
                // Brightest in the middle: at r = 0.71 shade is 194, giving red 97, green 48 and
                // blue 194; near the rim it falls to 90.
                const auto shade = static_cast<std::uint32_t>(90 + 110 * (1.0f - r / 14.0f));
                colour = (shade / 2) << 16 | (shade / 4) << 8 | shade;
            }
            if (std::fabs(dy - 0.35f * std::fabs(dx) + 2.0f) < 2.0f && std::fabs(dx) < 12.0f) colour = 0xE8F0FF;
            pixels[static_cast<std::size_t>(y) * IconSize + x] = colour;
        }
    }
    return pixels;
}

}  // namespace

std::vector<std::uint8_t> MakeBmpFile(int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> out;
    // Rows need no padding at 4 bytes a pixel; 32 by 32 gives 4096 image bytes and a file of 4150.
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4;
    out.push_back('B');
    out.push_back('M');
    Put(out, 14 + 40 + imageBytes, 4);
    Put(out, 0, 4);
    Put(out, 14 + 40, 4);
    Put(out, 40, 4);
    Put(out, static_cast<std::uint32_t>(width), 4);
    Put(out, static_cast<std::uint32_t>(height), 4);  // positive: rows bottom up
    Put(out, 1, 2);
    Put(out, 32, 2);
    Put(out, 0, 4);  // no compression
    Put(out, imageBytes, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) Put(out, pixels[static_cast<std::size_t>(y) * width + x], 4);
    }
    return out;
}

bool RegisterProgramResources(HINSTANCE program) {
    // Static, so the bytes behind icon.data() outlive this call.
    static const std::vector<std::uint8_t> icon = MakeBmpFile(IconSize, IconSize, PaintIcon());
    static const ModuleResource resources[] = {
        {RESOURCE_TYPE_ICON, ProgramIconId, static_cast<DWORD>(icon.size()), icon.data()},
    };
    bool ok = RegisterModuleResources(program, resources, 1) != FALSE;
    // The call stands before `&& ok`, so one failed registration does not keep the later ones from
    // being tried.
    ok = RegisterDialogTemplate(program, OptionsDialogId, &OptionsDialogTemplate()) != FALSE && ok;
    ok = RegisterDialogTemplate(program, LauncherDialogId, &LauncherDialogTemplate()) != FALSE && ok;
    return ok;
}
