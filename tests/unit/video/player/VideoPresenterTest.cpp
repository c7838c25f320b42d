// The allocator-presenter against a fake renderer notify that makes its surfaces on the
// recording device and records what it was asked.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Callback.h"
#include "tests/unit/video/player/ForwardingDevice.h"
#include "tests/unit/video/player/VideoTestDevice.h"
#include "video/player/VideoAllocatorPresenter.h"

namespace {

// The tests drive the presenter by hand in the order a renderer would: AdviseNotify,
// InitializeDevice, GetSurface and PresentImage, then DrawFrame for the back buffer. FakeNotify
// answers the presenter's requests for surfaces and can be told to grant fewer or to fail at a
// chosen call. PresenterTest makes a fresh presenter and fake for each test, and its teardown
// checks that both reference counts fall to zero. Leaks of surfaces show as live default-pool
// resources above the fixture's baseline.
class FakeNotify final : public IVMRSurfaceAllocatorNotify9 {
public:
    explicit FakeNotify(IDirect3DDevice9* device) : device(device) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Only the two interfaces this object really has are granted; the out pointer is already
        // null by then, so a refusal leaves no stale value behind.
        if (iid != IID_IUnknown && iid != IID_IVMRSurfaceAllocatorNotify9) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    // Never deletes: the object belongs to a unique_ptr or to the stack, so it must outlive the
    // presenter that holds references to it.
    ULONG Release() override { return --count; }
    HRESULT AdviseSurfaceAllocator(DWORD_PTR, IVMRSurfaceAllocator9*) override { return S_OK; }
    HRESULT SetD3DDevice(IDirect3DDevice9* given, HMONITOR) override {
        deviceSet = given;
        return S_OK;
    }
    HRESULT ChangeD3DDevice(IDirect3DDevice9* given, HMONITOR) override {
        ++changes;
        return S_OK;
    }
    // The request is recorded before anything can fail, so a refused call still counts towards
    // failCall. A lowered count is written back through `buffers`, which is how the caller learns
    // that it got fewer surfaces than it asked for.
    HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers, IDirect3DSurface9** surfaces) override {
        requested.push_back(*buffers);
        if (failCall == static_cast<int>(requested.size())) return E_OUTOFMEMORY;
        if (lowerTo && *buffers > lowerTo) *buffers = lowerTo;
        for (DWORD i = 0; i < *buffers; ++i)
            device->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, info->Format, info->Pool, &surfaces[i],
                                                nullptr);
        return S_OK;
    }
    HRESULT NotifyEvent(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

    IDirect3DDevice9* device;
    // Starts at 0 rather than the usual 1, so it counts only references taken by others and
    // returns to 0 when they are balanced.
    ULONG count = 0;
    IDirect3DDevice9* deviceSet = nullptr;
    int changes = 0;
    std::vector<DWORD> requested;
    // Upper limit on the surfaces granted per call; 0 grants what was asked. With 2, a request for
    // 3 gets 2 and a request for 1 is untouched.
    DWORD lowerTo = 0;
    int failCall = 0;  // 1-based AllocateSurfaceHelper call that fails, 0 for none
};

class PresenterTest : public videotest::VideoDeviceTest {
protected:
    void SetUp() override {
        VideoDeviceTest::SetUp();
        // Starts as a failure, so the S_OK expected below must have been written by the
        // constructor.
        HRESULT hr = E_FAIL;
        presenter = new VideoAllocatorPresenter(&hr, GetDirect3D(), GetDevice());
        ASSERT_EQ(hr, S_OK);
        notify = std::make_unique<FakeNotify>(GetDevice());
        info.dwFlags = VMR9AllocFlag_OffscreenSurface;
        info.dwWidth = 64;
        info.dwHeight = 32;
        info.Format = D3DFMT_X8R8G8B8;
        info.Pool = D3DPOOL_DEFAULT;
        info.MinBuffers = 1;
    }
    // The presenter goes first, because its release is what drops the reference on the fake. The
    // base teardown comes last, once nothing of the presenter's is left on the device.
    void TearDown() override {
        if (presenter) {
            EXPECT_EQ(presenter->Release(), 0u);
        }
        EXPECT_EQ(notify->count, 0u);  // the presenter gave its reference back
        VideoDeviceTest::TearDown();
    }
    UINT PoolCount() { return D3D9LiveResourceCount(GetDevice(), D3DPOOL_DEFAULT) - defaultPool; }

    VideoAllocatorPresenter* presenter = nullptr;
    std::unique_ptr<FakeNotify> notify;
    VMR9AllocationInfo info{};
};

// One object answers for two interfaces, so references taken through either side add up: 1 from
// creation, 2 with `image`, 3 with `unknown`, then 2 and 1 as they are released. IUnknown must be
// the same pointer whichever side is asked, as COM identity requires; here it is the allocator
// side.
TEST_F(PresenterTest, OneCountForBothSides) {
    IVMRImagePresenter9* image = nullptr;
    ASSERT_EQ(presenter->QueryInterface(IID_IVMRImagePresenter9, reinterpret_cast<void**>(&image)), S_OK);
    EXPECT_EQ(static_cast<void*>(image), static_cast<void*>(static_cast<IVMRImagePresenter9*>(presenter)));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(image->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(static_cast<IVMRSurfaceAllocator9*>(presenter)));
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(image->Release(), 1u);
    // A non-null start value shows that the failed query clears the pointer itself.
    void* other = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(presenter->QueryInterface(IID_IVMRFilterConfig9, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(presenter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(PresenterTest, RefusalsBeforeAndAroundInitializeDevice) {
    DWORD count = 2;
    IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(0x1);
    EXPECT_EQ(presenter->InitializeDevice(0, &info, &count), E_FAIL);  // no notify yet
    EXPECT_EQ(presenter->SurfaceCount(), 0u);
    EXPECT_EQ(presenter->GetSurface(0, 0, 0, &surface), E_FAIL);
    EXPECT_EQ(surface, nullptr);
    VMR9PresentationInfo frame{};
    EXPECT_EQ(presenter->PresentImage(0, &frame), E_FAIL);  // no private surface
    ASSERT_EQ(presenter->AdviseNotify(notify.get()), S_OK);
    EXPECT_EQ(notify->deviceSet, GetDevice());
    EXPECT_EQ(presenter->InitializeDevice(0, &info, nullptr), E_POINTER);
    EXPECT_EQ(presenter->InitializeDevice(0, nullptr, &count), E_POINTER);
    // The notify is in place by now, so the refusal comes from the zero count alone, and the empty
    // request list below shows that it came before the renderer was asked.
    count = 0;
    EXPECT_EQ(presenter->InitializeDevice(0, &info, &count), E_INVALIDARG);
    EXPECT_TRUE(notify->requested.empty());
    EXPECT_EQ(presenter->GetSurface(0, 0, 0, nullptr), E_POINTER);
}

TEST_F(PresenterTest, SurfacesTheirCountsAndTheirRelease) {
    ASSERT_EQ(presenter->AdviseNotify(notify.get()), S_OK);
    DWORD count = 3;
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &count), S_OK);
    EXPECT_EQ(notify->requested, (std::vector<DWORD>{3, 1}));  // the private surface has a count of its own
    EXPECT_EQ(PoolCount(), 4u);
    IDirect3DSurface9* surface = nullptr;
    // Index 2 is the last of three. The surface comes with a reference for the caller; without the
    // Release it would stay alive and upset the pool counts further down.
    ASSERT_EQ(presenter->GetSurface(0, 2, 0, &surface), S_OK);
    surface->Release();
    EXPECT_EQ(presenter->GetSurface(0, 3, 0, &surface), E_FAIL);  // index equal to the size
    EXPECT_EQ(surface, nullptr);

    // A second initialisation lets the first set go; the renderer lowering the count shrinks the table.
    notify->lowerTo = 2;
    count = 3;
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &count), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(presenter->SurfaceCount(), 2u);
    // Two lowered surfaces plus the private one; the four of the first round are gone.
    EXPECT_EQ(PoolCount(), 3u);
    EXPECT_EQ(presenter->GetSurface(0, 2, 0, &surface), E_FAIL);

    // After TerminateDevice the entries are empty: nothing is handed out.
    EXPECT_EQ(presenter->TerminateDevice(0), S_OK);
    EXPECT_EQ(PoolCount(), 0u);
    surface = reinterpret_cast<IDirect3DSurface9*>(0x1);
    EXPECT_EQ(presenter->GetSurface(0, 0, 0, &surface), E_FAIL);
    EXPECT_EQ(surface, nullptr);

    // A failing private allocation releases everything.
    notify->failCall = static_cast<int>(notify->requested.size()) + 2;
    count = 1;
    EXPECT_EQ(presenter->InitializeDevice(0, &info, &count), E_FAIL);
    EXPECT_EQ(PoolCount(), 0u);
    EXPECT_FALSE(presenter->HasFrameSurface());
}

TEST_F(PresenterTest, PresentedFrameReachesTheBackBuffer) {
    ASSERT_EQ(presenter->AdviseNotify(notify.get()), S_OK);
    DWORD count = 1;
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &count), S_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(presenter->GetSurface(0, 0, 0, &surface), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    // The left half gets one colour and the right half another, so a mirrored or cropped picture
    // would show. Pitch is in bytes and may exceed the width, hence the row step of Pitch / 4
    // four-byte pixels.
    for (UINT y = 0; y < info.dwHeight; ++y)
        for (UINT x = 0; x < info.dwWidth; ++x)
            static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] = x < info.dwWidth / 2 ? 0x20C040 : 0xE01080;
    surface->UnlockRect();
    VMR9PresentationInfo frame{};
    // The private surface exists here, so the missing lpSurf is what gets refused; without a
    // private surface the same empty info gives E_FAIL.
    EXPECT_EQ(presenter->PresentImage(0, &frame), E_POINTER);  // an info without a surface
    frame.lpSurf = surface;
    ASSERT_EQ(presenter->PresentImage(0, &frame), S_OK);
    surface->Release();
    presenter->DrawFrame(nullptr);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // On a back buffer 640 pixels wide, x 100 and 540 correspond to columns 10 and 54 of the 64
    // pixel frame, well to either side of the colour edge at 32, where scaling could blend the
    // two.
    EXPECT_TRUE(videotest::Near(videotest::ReadPixel(GetDevice(), backBuffer, 100, 240), 0x20C040));
    EXPECT_TRUE(videotest::Near(videotest::ReadPixel(GetDevice(), backBuffer, 540, 240), 0xE01080));
    backBuffer->Release();
}

TEST_F(PresenterTest, DeviceLossLetsTheResetThrough) {
    ASSERT_EQ(presenter->AdviseNotify(notify.get()), S_OK);
    DWORD count = 2;
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &count), S_OK);
    IDirect3DDevice9* device = GetDevice();
    ASSERT_TRUE(D3D9LoseDevice(device));
    ASSERT_TRUE(D3D9MakeDeviceResettable(device));
    // Holding surfaces and the back buffer, the device cannot be reset.
    D3DPRESENT_PARAMETERS parameters = GetPresentParameters();
    // Direct3D 9 refuses a Reset while default-pool resources are alive, so this failure proves
    // that OnDeviceLost is what makes the later Reset succeed.
    EXPECT_NE(device->Reset(&parameters), D3D_OK);
    presenter->OnDeviceLost();
    EXPECT_EQ(PoolCount(), 0u);
    VMR9PresentationInfo frame{};
    // The info has no surface, yet the result is S_OK: the lost state is looked at before the
    // checks that would give E_FAIL or E_POINTER.
    EXPECT_EQ(presenter->PresentImage(0, &frame), S_OK);  // dropped while lost
    presenter->DrawFrame(nullptr);                        // draws nothing, no crash
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(presenter->OnDeviceReset(), S_OK);
    // OnDeviceReset told the renderer about the device exactly once.
    EXPECT_EQ(notify->changes, 1);
}

// The renderer is always given adapter 0's monitor; MonitorChanged tells whether the device sits
// on an adapter with another one. The recording Direct3D object here has two adapters, each with
// a monitor of its own.
TEST_F(PresenterTest, MonitorChangedComparesTheDeviceAdapterWithAdapterZero) {
    D3D9TestConfig twoAdapters = config;
    twoAdapters.adapterCount = 2;
    IDirect3D9* direct3D = Direct3DCreate9Recording(twoAdapters);
    ASSERT_NE(direct3D, nullptr);
    ASSERT_NE(direct3D->GetAdapterMonitor(0), nullptr);
    ASSERT_NE(direct3D->GetAdapterMonitor(1), direct3D->GetAdapterMonitor(0));
    struct Case {
        const char* what;
        UINT adapter;
        bool advised;
        bool parametersFail;
        bool changed;
    };
    // A change is reported only when a notify was advised, the creation parameters can be read and
    // the adapter's monitor differs from adapter 0's. Each of the other cases must answer false.
    const Case cases[] = {
        {"adapter 0, no notify", 0, false, false, false},
        {"adapter 1, no notify", 1, false, false, false},
        {"adapter 0", 0, true, false, false},
        {"adapter 1", 1, true, false, true},
        {"adapter 1, creation parameters unreadable", 1, true, true, false},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS parameters{};
        parameters.Windowed = TRUE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        IDirect3DDevice9* real = nullptr;
        ASSERT_EQ(direct3D->CreateDevice(c.adapter, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                         &parameters, &real),
                  D3D_OK)
            << c.what;
        D3DDEVICE_CREATION_PARAMETERS created{};
        // Asked of the real device, not the wrapper, so it also holds in the case where the
        // wrapper is set to fail this call.
        ASSERT_EQ(real->GetCreationParameters(&created), D3D_OK);
        EXPECT_EQ(created.AdapterOrdinal, c.adapter);
        auto* device = new videotest::ForwardingDevice(real);
        device->failCreationParameters = c.parametersFail;
        HRESULT hr = E_FAIL;
        auto* tested = new VideoAllocatorPresenter(&hr, direct3D, device);
        EXPECT_EQ(hr, S_OK) << c.what;
        FakeNotify caseNotify(device);
        if (c.advised) {
            EXPECT_EQ(tested->AdviseNotify(&caseNotify), S_OK) << c.what;
        }
        EXPECT_EQ(tested->MonitorChanged(), c.changed) << c.what;
        // Releases run from the outside in: the presenter before the fake and the wrapper it uses,
        // then the wrapper, then the real device. Each zero shows that the layer above kept no
        // reference.
        EXPECT_EQ(tested->Release(), 0u);
        EXPECT_EQ(caseNotify.count, 0u);
        EXPECT_EQ(device->Release(), 0u);
        EXPECT_EQ(real->Release(), 0u) << c.what;
    }
    EXPECT_EQ(direct3D->Release(), 0u);
}

}  // namespace
