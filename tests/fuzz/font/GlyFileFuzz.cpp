// Fuzz target of the ".gly" reader: any bytes either load or fail, never read outside themselves;
// a loaded font prints on every page (and one past the last) without writing past its vertices.
#include <cstddef>
#include <cstdint>

#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"

namespace {

// The static lambda runs on the first call alone, so every input shares one headless device with
// its state set and its scene already begun. A failed setup is kept too: the null pointer is
// returned again on later calls and nothing is retried.
IDirect3DDevice9* Device() {
    static IDirect3DDevice9* device = [] {
        Win32UseHeadlessWindows(true);
        static D3D9TestConfig config;
        D3D9DefaultTestConfig(&config);
        D3D9UseRecordingBackend(&config);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "gly fuzz";
        RegisterClassExA(&windowClass);
        HWND window = CreateWindowExA(0, "gly fuzz", "gly fuzz", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        if (!window || !CreateDirect3D() || !CreateRenderDevice(window, 0, 0, 640, 480, 0, 24, 2))
            return static_cast<IDirect3DDevice9*>(nullptr);
        IDirect3DDevice9* d = GetDevice();
        d->SetFVF(ScreenVertexFVF);
        d->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
        d->BeginScene();
        return d;
    }();
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IDirect3DDevice9* device = Device();
    if (!device) return 0;
    BitmapFont font(device);
    if (!font.LoadFromMemory(data, size)) {
        // A rejected input must leave the font empty, with no pages and no texture; a half-loaded
        // font traps.
        if (font.pageCount != 0 || font.texture != nullptr) __builtin_trap();
        return 0;
    }
    // The three bytes from 0x80 up are negative where char is signed, which tests how glyphs are
    // looked up.
    static const char text[] = "Score 0123456789 \x80\xE9\xFF wrap me please";
    // With 2 pages, p takes 0, 1 and 2, the last being past the end. The 256 limit keeps the cast
    // below from wrapping page 256 to 0.
    for (std::uint32_t p = 0; p <= font.pageCount && p < 256; ++p) {
        const auto page = static_cast<std::uint8_t>(p);
        font.Print(3.0f, 4.0f, text, 0, 0xFFFFFFFFu, page);
        font.PrintScaledCentred(320.0f, 10.0f, text, 0, 0xFFFFFFFFu, 1.5f, page);
        font.PrintScaledRightAligned(630.0f, 10.0f, text, 9, 0xFFFFFFFFu, 0.5f, page);
        font.PrintInRect(10.0f, 10.0f, 200.0f, 200.0f, text, 0, FontRectWrap | FontRectCentre | FontRectMiddle,
                         0xFFFFFFFFu, page);
    }
    // The device outlives this input, so its recorded calls are dropped before the next one.
    D3D9ClearRecording(device);
    return 0;
}
