// Plays one clip stored in an archive in a window, stretched over the whole client area:
//   skyvorn-videoplay ARCHIVE ENTRY [--seconds N] [--width W --height H]
// until the window is closed, Escape is pressed or N seconds (default: 30) have passed. Only the
// picture plays. Exits with 1, saying why, when the device, the archive or the clip cannot be had.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "video/player/VideoPlayer.h"

namespace {

constexpr UINT KeyEscape = 0x1B;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == KeyEscape) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int Fail(const char* what) {
    std::fprintf(stderr, "skyvorn-videoplay: %s\n", what);
    return 1;
}

// Plays until a quit message or the time is up; false when the window went away.
void PlayLoop(VideoPlayer& player, DWORD milliseconds) {
    const DWORD start = timeGetTime();
    MSG message{};
    while (timeGetTime() - start < milliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            DispatchMessageA(&message);
        }
        IDirect3DDevice9* device = GetDevice();
        if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) ResetRenderDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        if (SUCCEEDED(device->BeginScene())) {
            player.DrawFrame(nullptr);
            device->EndScene();
        }
        device->Present(nullptr, nullptr, nullptr, nullptr);
        Sleep(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: skyvorn-videoplay ARCHIVE ENTRY [--seconds N] [--width W --height H]");
    DWORD seconds = 30;
    UINT width = 1024, height = 768;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const unsigned long value = std::strtoul(argv[i + 1], nullptr, 10);
        if (option == "--seconds")
            seconds = static_cast<DWORD>(value);
        else if (option == "--width" && value > 0)
            width = static_cast<UINT>(value);
        else if (option == "--height" && value > 0)
            height = static_cast<UINT>(value);
        else
            return Fail("unknown option");
    }
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.lpszClassName = "skyvorn videoplay";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(0, "skyvorn videoplay", "Skyvorn video", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                        static_cast<int>(width), static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    if (!window) return Fail("no window");
    LoadDefaultConfig();
    if (!CreateDirect3D() || !CreateRenderDevice(window, 0, 0, width, height, 0, 24, 2)) return Fail("no device");
    ArchiveManager* archives = ArchiveManager::Instance();
    archives->Mount(argv[1], 0);
    ArchiveEntry* entry = archives->FindEntry(argv[2]);
    if (!entry || !archives->MapEntry(entry)) return Fail("the entry is not in the archive");
    int status = 0;
    {
        VideoPlayer player;
        ArchiveStream stream(entry);
        if (player.Open(&stream) && SUCCEEDED(player.Play())) {
            PlayLoop(player, seconds * 1000);
        } else {
            status = Fail("the clip cannot be played (stored uncompressed? a video stream?)");
        }
        stream.Close();
        archives->UnmapEntry(entry);
    }
    ArchiveManager::DestroyInstance();
    ReleaseRenderDevice();
    DestroyWindow(window);
    return status;
}
