// skyvorn_fontgen: builds a ".gly" bitmap font from a recipe of page descriptors.
//
//   skyvorn_fontgen <recipe.fontdesc> <output.gly>
//
// The font is generated with BitmapFont::GenerateTexture on a Direct3D device that keeps its
// resources in memory (no display needed) and written with BitmapFont::SaveToFile.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/win32/Win32Window.h"
#include "tools/fontgen/FontDescriptorFile.h"

namespace {

// The generator reports through message boxes; the tool prints them instead.
void ReportMessageBoxes(int before) {
    // The count is compared with the one taken before generation, so a box raised earlier is not
    // printed as the cause of this failure. One record is read, so at most one message is printed
    // per call.
    const Win32TestMessageBoxRecord& box = Win32TestLastMessageBox();
    if (box.count > before) std::fprintf(stderr, "skyvorn_fontgen: %s: %s\n", box.caption, box.text);
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when reading, parsing, device creation, generation or
// saving fails, and 0 once the font is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: skyvorn_fontgen <recipe.fontdesc> <output.gly>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "skyvorn_fontgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    FontRecipe recipe;
    std::string error;
    if (!ParseFontRecipe(text.str(), &recipe, &error)) {
        std::fprintf(stderr, "skyvorn_fontgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }

    // These switches come before the first window and the Direct3D object are made, so that the
    // calls below already meet the headless window and recording device.
    Win32UseHeadlessWindows(true);
    DialogsUseTestBackend();
    D3D9TestConfig config;
    D3D9DefaultTestConfig(&config);
    D3D9UseRecordingBackend(&config);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "skyvorn fontgen";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "skyvorn fontgen", "fontgen", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS present{};
    present.Windowed = TRUE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // In windowed mode an unknown format takes that of the current display mode, and the back
    // buffer size left at zero is taken from the window's client area.
    present.BackBufferFormat = D3DFMT_UNKNOWN;
    present.hDeviceWindow = window;
    // The order of the tests matters: CreateDevice is reached only with a window and a Direct3D
    // object, and device stays null until it succeeds.
    if (!window || !direct3D ||
        FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present,
                                      &device))) {
        std::fprintf(stderr, "skyvorn_fontgen: no device for the texture\n");
        return 1;
    }

    // The result is kept instead of returned, so failures inside the block still reach the
    // releases at the end. The block itself ends the font's life while the device it was built on
    // still exists.
    int result = 0;
    {
        BitmapFont font(device);
        const int boxes = Win32TestLastMessageBox().count;
        if (!font.GenerateTexture(recipe.textureWidth, recipe.textureHeight,
                                  static_cast<std::uint8_t>(recipe.pages.size()), recipe.pages.data(), window, 0, -1)) {
            ReportMessageBoxes(boxes);
            std::fprintf(stderr, "skyvorn_fontgen: generating %s failed\n", argv[1]);
            result = 1;
        } else if (!font.SaveToFile(argv[2])) {
            std::fprintf(stderr, "skyvorn_fontgen: cannot write %s\n", argv[2]);
            result = 1;
        } else {
            int glyphs = 0;
            // A page's glyph table can hold empty slots, so only the set ones are counted.
            for (std::uint32_t p = 0; p < font.pageCount; ++p) {
                for (const auto& g : font.pages[p].glyphs) glyphs += g ? 1 : 0;
            }
            std::printf("skyvorn_fontgen: %s: %u pages, %d glyphs on %d x %d\n", argv[2], font.pageCount, glyphs,
                        recipe.textureWidth, recipe.textureHeight);
        }
    }
    // Teardown runs in reverse order of creation: device, Direct3D object, then the window the
    // device presents to.
    device->Release();
    direct3D->Release();
    DestroyWindow(window);
    return result;
}
