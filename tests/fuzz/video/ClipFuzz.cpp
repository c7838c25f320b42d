// Clip bytes through the whole graph on a recording device: the read filter over exactly the
// input's bytes, our parser and decoder, the renderer and the allocator-presenter. The first byte
// picks the container (0 AVI, 1 QuickTime, else MPEG-1 system stream); the rest is the clip. Each
// input is paused, run briefly and stopped; nothing may crash, read outside the bytes or leak.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/RenderDevice.h"
#include "platform/com/Com.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/dshow/DShowGraph.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/video/player/GraphRun.h"
#include "video/com/ComObjectBase.h"
#include "video/player/VideoAllocatorPresenter.h"
#include "video/reader/ArchiveReadFilter.h"
#include "video/reader/MemoryByteStream.h"

namespace {

D3D9TestConfig g_Config;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Win32UseHeadlessWindows(true);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "clip fuzz";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(0, "clip fuzz", "fuzz", WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    D3D9DefaultTestConfig(&g_Config);
    g_Config.recordMode = D3D9RecordMode::Counts;
    D3D9UseRecordingBackend(&g_Config);
    LoadDefaultConfig();
    if (!window || !CreateDirect3D() || !CreateRenderDevice(window, 0, 0, 320, 240, 0, 24, 2)) std::abort();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    DShowRegisterGraphClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const GUID* const subtypes[] = {&MEDIASUBTYPE_Avi, &MEDIASUBTYPE_QTMovie, &MEDIASUBTYPE_MPEG1System};
    // A block of exactly the clip's size, so that a read past it is caught.
    std::vector<BYTE> bytes(data + 1, data + size);
    const LONG objects = g_LiveComObjectCount.load();
    const LONG graphObjects = DShowLiveGraphObjectCount();
    const UINT surfaces = D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT);
    {
        MemoryByteStream stream(bytes.data(), static_cast<LONGLONG>(bytes.size()), MemoryByteStreamUnlimited);
        AM_MEDIA_TYPE type{};
        type.majortype = MEDIATYPE_Stream;
        type.subtype = *subtypes[data[0] < 2 ? data[0] : 2];
        HRESULT hr = S_OK;
        auto* source = new ArchiveReadFilter(&stream, &type, &hr);
        source->NonDelegatingAddRef();
        videotest::PlayThroughGraph(source, source->GetPin(0),
                                    [](IMediaControl* control, VideoAllocatorPresenter* presenter) {
                                        OAFilterState state = 0;
                                        control->Pause();
                                        control->GetState(100, &state);
                                        control->Run();
                                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                        control->Stop();
                                        presenter->DrawFrame(nullptr);
                                    });
        source->NonDelegatingRelease();
    }
    if (g_LiveComObjectCount.load() != objects || DShowLiveGraphObjectCount() != graphObjects ||
        D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT) != surfaces)
        std::abort();  // something of this input was left alive
    return 0;
}
