// Shared pieces of the video player tests: a recording device on a headless window, and a
// private copy of the test clips' archive mounted for this process.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/dshow/DShowGraph.h"
#include "platform/win32/Win32Window.h"
#include "video/com/ComObjectBase.h"

namespace videotest {

// A window of the headless system (recording device) or a real one (OpenGL device).
inline HWND OpenTestWindow(int width, int height, bool headless) {
    Win32UseHeadlessWindows(headless);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "video test";
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, "video test", "video", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

// A pixel of a surface as 0xRRGGBB: render targets through GetRenderTargetData, others locked.
inline DWORD ReadPixel(IDirect3DDevice9* device, IDirect3DSurface9* surface, int x, int y) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr)))
        return 0xFFFFFFFF;
    DWORD pixel = 0xFFFFFFFF;
    HRESULT hr = device->GetRenderTargetData(surface, copy);
    if (FAILED(hr)) hr = device->StretchRect(surface, nullptr, copy, nullptr, D3DTEXF_NONE);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(hr) && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixel = static_cast<const DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] & 0xFFFFFF;
        copy->UnlockRect();
    }
    copy->Release();
    return pixel;
}

// The clip frame's number (its 8 blocks) and colour, read from the back buffer of width x height.
struct FrameReading {
    int number;
    DWORD colour;
};

inline bool Near(DWORD colour, DWORD expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((colour >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 48 || b - a > 48) return false;
    }
    return true;
}

inline FrameReading ReadFrame(IDirect3DDevice9* device, int width, int height) {
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    FrameReading reading{0, ReadPixel(device, backBuffer, width / 2, height / 3)};
    const int bandY = height - height / 16;
    for (int bit = 0; bit < 8; ++bit) {
        const DWORD block = ReadPixel(device, backBuffer, width / 16 + bit * width / 8, bandY);
        reading.number = reading.number * 2 + (Near(block, 0xFFFFFF) ? 1 : 0);
    }
    backBuffer->Release();
    return reading;
}

// The colour the clips give frame n.
inline DWORD ClipColour(int n) {
    static const DWORD palette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return palette[(n / 10) % 4];
}

// A device of 640 x 480 (the recording one unless the test asks for OpenGL), the clips' archive
// mounted from a copy of this process's own.
class VideoDeviceTest : public ::testing::Test {
protected:
    explicit VideoDeviceTest(bool recording = true) : recording(recording) {}

    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        window = OpenTestWindow(640, 480, recording);
        ASSERT_NE(window, nullptr);
        LoadDefaultConfig();
        if (recording) D3D9UseRecordingBackend(&config);
        ASSERT_TRUE(CreateDirect3D());
        ASSERT_TRUE(CreateRenderDevice(window, 0, 0, 640, 480, 0, 24, 2));
        std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : testName)
            if (c == '/') c = '_';
        archiveCopy =
            std::filesystem::temp_directory_path() / ("video-clips-" + std::to_string(getpid()) + testName + ".vrk");
        std::filesystem::copy_file(SKYVORN_VIDEO_CLIPS, archiveCopy, std::filesystem::copy_options::overwrite_existing);
        ArchiveManager::Instance()->Mount(archiveCopy.string(), 0);
        liveObjects = g_LiveComObjectCount.load();
        liveGraphObjects = DShowLiveGraphObjectCount();
        defaultPool = D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT);
    }

    void TearDown() override {
        ExpectNothingLeft();
        ArchiveManager::DestroyInstance();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("video test", nullptr);
        std::error_code ignored;
        std::filesystem::remove(archiveCopy, ignored);
    }

    void ExpectNothingLeft() {
        EXPECT_EQ(g_LiveComObjectCount.load(), liveObjects);
        EXPECT_EQ(DShowLiveGraphObjectCount(), liveGraphObjects);
        if (GetDevice()) {
            EXPECT_EQ(D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT), defaultPool);
        }
    }

    ArchiveEntry* Entry(const char* name) { return ArchiveManager::Instance()->FindEntry(name); }

    bool recording;
    D3D9TestConfig config;
    HWND window = nullptr;
    std::filesystem::path archiveCopy;
    LONG liveObjects = 0;
    LONG liveGraphObjects = 0;
    UINT defaultPool = 0;
};

}  // namespace videotest
