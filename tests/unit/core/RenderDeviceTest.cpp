/*
 * Checks the stored engine configuration and the life of the render device on a recording backend.
 * Tests alter the pretended hardware in the fixture's record, create a device, and compare the
 * present parameters, capability answers and recorded calls with tables. A second fixture links a
 * probe to the four device callback lists, which shows when they run relative to creation, loss,
 * reset and release. The order lose, make resettable, reset is needed wherever a reset is tested.
 * Configuration tests change global data and load the defaults again when others could be
 * affected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/RenderDevice.h"
#include "tests/unit/core/RecordingDeviceFixture.h"

namespace {

TEST(EngineConfig, DefaultsAndWholeRecordCopies) {
    EngineConfig scrambled;
    // Every byte gets a value that differs from the defaults, so a field checked below that
    // LoadDefaultConfig failed to write would show up.
    std::memset(&scrambled, 0x5A, sizeof(scrambled));
    SetEngineConfig(&scrambled);
    LoadDefaultConfig();
    EngineConfig config;
    GetEngineConfig(&config);
    EXPECT_EQ(config.width, 1024u);
    EXPECT_EQ(config.height, 768u);
    EXPECT_EQ(config.depthBits, 24);
    EXPECT_EQ(config.reservedWord, 2u);
    EXPECT_EQ(config.fullscreen, 1);
    EXPECT_EQ(config.fixedSizeWindow, 1);
    EXPECT_EQ(config.backBufferFormat, 0u);
    EXPECT_EQ(config.particleQuality, 2);
    EXPECT_EQ(config.adapter, 0u);

    config.width = 640;
    config.adapter = 3;
    SetEngineConfig(&config);
    EngineConfig back;
    GetEngineConfig(&back);
    EXPECT_EQ(back.width, 640u);
    EXPECT_EQ(back.adapter, 3u);
    // Two fields were changed and this one was not, so the whole record has to come back and not
    // just the edited part.
    EXPECT_EQ(back.height, 768u);
}

TEST(EngineConfig, ParticleQualityFactor) {
    const struct {
        // Quality 0 gives 0.5 and 1 gives 0.75; from 2 up to the byte's limit of 255 the factor
        // stays at 1.
        BYTE quality;
        float factor;
    } cases[] = {{0, 0.5f}, {1, 0.75f}, {2, 1.0f}, {3, 1.0f}, {255, 1.0f}};
    EngineConfig config;
    LoadDefaultConfig();
    for (const auto& c : cases) {
        GetEngineConfig(&config);
        config.particleQuality = c.quality;
        SetEngineConfig(&config);
        // Exact comparison works because 0.5, 0.75 and 1 have exact float representations. The
        // cast makes the byte print as a number instead of a character.
        EXPECT_EQ(GetParticleQualityFactor(), c.factor) << int(c.quality);
    }
    LoadDefaultConfig();
}

using RenderDevice = RecordingDeviceTest;

TEST_F(RenderDevice, CreationTriesAndDepthFormats) {
    struct Case {
        const char* name;
        INT depthBits;
        UINT failingCalls;  // CreateDevice calls that fail whatever is asked
        bool acceptD32;
        bool created;
        BOOL autoDepth;
        D3DFORMAT depthFormat;
    };
    // Up to three tries are made, and the third replaces a 32-bit depth format by D24S8. With 32
    // bits and one failing call, the second try still gets D32; with two failing calls, the third
    // gets D24S8 even though D32 is accepted. Where D32 is not accepted, the first two tries fail
    // by themselves.
    const Case cases[] = {
        {"24 bits", 24, 0, false, true, TRUE, D3DFMT_D24S8},
        {"16 for other values", 15, 0, false, true, TRUE, D3DFMT_D16},
        {"no depth buffer for 0", 0, 0, false, true, FALSE, D3DFMT_UNKNOWN},
        {"no depth buffer below 0", -1, 0, false, true, FALSE, D3DFMT_UNKNOWN},
        {"32 bits where the hardware has them", 32, 0, true, true, TRUE, D3DFMT_D32},
        {"32 bits fall back to D24S8 on the third try", 32, 0, false, true, TRUE, D3DFMT_D24S8},
        {"second try succeeds unchanged", 32, 1, true, true, TRUE, D3DFMT_D32},
        {"third try succeeds with D24S8", 32, 2, true, true, TRUE, D3DFMT_D24S8},
        {"third try unchanged for 24 bits", 24, 2, false, true, TRUE, D3DFMT_D24S8},
        {"three failures", 24, 3, false, false, TRUE, D3DFMT_D24S8},
        {"32 bits and the third try failing too", 32, 3, false, false, TRUE, D3DFMT_D24S8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from fresh settings, so neither the failure count nor an added depth
        // format carries over.
        D3D9DefaultTestConfig(&config);
        config.failingCreateDeviceCalls = c.failingCalls;
        if (c.acceptD32) config.depthFormats.push_back(D3DFMT_D32);
        EXPECT_EQ(CreateDevice(0, 1024, 768, 0, c.depthBits), c.created);
        EXPECT_EQ(GetDevice() != nullptr, c.created);
        // The parameters stay readable after a failure and hold what the last try asked for, which
        // is why the failing rows also expect D24S8.
        const D3DPRESENT_PARAMETERS& pp = GetPresentParameters();
        EXPECT_EQ(pp.EnableAutoDepthStencil, c.autoDepth);
        // Without an automatic depth buffer the format has no meaning, so it is not compared.
        if (c.autoDepth) {
            EXPECT_EQ(pp.AutoDepthStencilFormat, c.depthFormat);
        }
        // Also needed after a failed creation, because the Direct3D object exists even when no
        // device does.
        ReleaseRenderDevice();
    }
}

TEST_F(RenderDevice, WindowedUsesTheDesktopFormat) {
    // Asks for a 16-bit format on purpose: in windowed mode the request has to be ignored.
    ASSERT_TRUE(CreateDevice(0, 800, 600, D3DFMT_R5G6B5));
    const D3DPRESENT_PARAMETERS& pp = GetPresentParameters();
    EXPECT_EQ(pp.Windowed, TRUE);
    // Asked as D3DFMT_UNKNOWN (the device may write the format it chose back into the record).
    EXPECT_TRUE(pp.BackBufferFormat == D3DFMT_UNKNOWN || pp.BackBufferFormat == config.desktopMode.Format);
    // The parameter record may hold either of two values, so the real surface is asked for its
    // format. GetBackBuffer adds a reference, which has to be released again.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    backBuffer->Release();
    EXPECT_EQ(desc.Format, config.desktopMode.Format);
    // This comparison says something only because the desktop format differs from the requested
    // one.
    EXPECT_NE(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferHeight, 600u);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.hDeviceWindow, window);
    EXPECT_EQ(GetScreenFormat(), static_cast<UINT>(config.desktopMode.Format));
    // The requested size, not the display mode's.
    EXPECT_EQ(GetScreenWidth(), 800);
    EXPECT_EQ(GetScreenHeight(), 600);
}

TEST_F(RenderDevice, WindowedCentresTheWindowWithAnExactClientArea) {
    // Fixes the screen size that the expected position is computed from: for 800 x 600 the
    // window's corner lands at 560, 300.
    Win32TestSetScreen(1920, 1200);
    ASSERT_TRUE(CreateDevice(0, 800, 600));
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    // Moved to the centre with an outer size of 800 x 600 first, then grown by the frame.
    EXPECT_EQ(outer.left, (1920 - 800) / 2);
    EXPECT_EQ(outer.top, (1200 - 600) / 2);
}

TEST_F(RenderDevice, FullScreenFormats) {
    const struct {
        UINT requested;
        D3DFORMAT backBuffer;
    } cases[] = {{0, D3DFMT_X8R8G8B8}, {D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // The first row requests format 0 and expects this same format, so the desktop is checked
        // to use it before a device is created.
        ASSERT_EQ(config.desktopMode.Format, D3DFMT_X8R8G8B8);
        ASSERT_TRUE(CreateDevice(1, 1024, 768, c.requested));
        const D3DPRESENT_PARAMETERS& pp = GetPresentParameters();
        EXPECT_EQ(pp.Windowed, FALSE);
        // Full screen discards the back buffer and uses the default interval, whereas windowed
        // mode copies and waits for one refresh.
        EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
        EXPECT_EQ(pp.BackBufferFormat, c.backBuffer);
        EXPECT_EQ(GetScreenWidth(), 1024);
        EXPECT_EQ(GetScreenHeight(), 768);
        ReleaseRenderDevice();
    }
}

TEST_F(RenderDevice, CapabilityAnswers) {
    struct Case {
        const char* name;
        DWORD vertexProcessing;
        DWORD fvfCaps;
        float maxPointSize;
        DWORD stretchFilters;
        bool tweening, sphereMap, pointSprites, linearStretch;
        DWORD behaviour;
    };
    // Linear stretching needs both bits. The last two rows have one each, and both must answer
    // with no filter.
    const DWORD bothLinear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // Point sprites need three things together: hardware vertex processing, a point size in the
    // vertex format, and a maximum size above 1. After the first row, each row takes away one of
    // them. Row two keeps the size of 64 and the vertex flag, yet still answers no.
    const Case cases[] = {
        {"capable", D3DVTXPCAPS_TWEENING | D3DVTXPCAPS_TEXGEN_SPHEREMAP, D3DFVFCAPS_PSIZE, 64.0f, bothLinear, true,
         true, true, true, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {"software vertex processing has no point sprites", 0, D3DFVFCAPS_PSIZE, 64.0f, bothLinear, false, false, false,
         true, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {"point size 1 is no sprite", D3DVTXPCAPS_TWEENING, D3DFVFCAPS_PSIZE, 1.0f, D3DPTFILTERCAPS_MINFLINEAR, true,
         false, false, false, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {"no point size in vertices", D3DVTXPCAPS_TWEENING, 0, 64.0f, D3DPTFILTERCAPS_MAGFLINEAR, true, false, false,
         false, D3DCREATE_HARDWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9DefaultTestConfig(&config);
        config.caps.VertexProcessingCaps = c.vertexProcessing;
        config.caps.FVFCaps = c.fvfCaps;
        config.caps.MaxPointSize = c.maxPointSize;
        config.caps.StretchRectFilterCaps = c.stretchFilters;
        ASSERT_TRUE(CreateDevice());
        EXPECT_EQ(GetDeviceBehaviorFlags(), c.behaviour);
        D3DDEVICE_CREATION_PARAMETERS creation{};
        GetDevice()->GetCreationParameters(&creation);
        // The device may carry further creation flags, so only the expected bit is compared.
        EXPECT_EQ(creation.BehaviorFlags & c.behaviour, c.behaviour);
        EXPECT_EQ(SupportsTweening(), c.tweening);
        EXPECT_EQ(SupportsSphereMapTexGen(), c.sphereMap);
        EXPECT_EQ(SupportsPointSprites(), c.pointSprites);
        EXPECT_EQ(GetStretchRectFilter(), c.linearStretch ? D3DTEXF_LINEAR : D3DTEXF_NONE);
        ReleaseRenderDevice();
    }
}

TEST_F(RenderDevice, NoRuntimeNoDevice) {
    // Without CreateDirect3D there is nothing to create a device with.
    EXPECT_FALSE(CreateRenderDevice(window, 0, 0, 640, 480, 0, 24, 2));
    // The failed call must not leave a device pointer behind.
    EXPECT_EQ(GetDevice(), nullptr);
}

// Records which callbacks ran and what the device looked like then.
struct CallbackProbe {
    std::vector<std::string> log;
    // The text depends on whether the device pointer is already set, so the log shows that
    // creation callbacks can use the device.
    bool Created() {
        log.push_back(GetDevice() != nullptr ? "created with device" : "created without device");
        return false;
    }
    // Reads the recording through the device, which therefore has to exist still when the lost
    // callbacks run. The reset count in the text tells whether the reset had already happened.
    bool Lost() {
        const D3D9Recording* r = D3D9GetRecording(GetDevice());
        log.push_back("lost after " + std::to_string(r->resetCount) + " resets");
        return false;
    }
    bool Reset() {
        const D3D9Recording* r = D3D9GetRecording(GetDevice());
        log.push_back("reset after " + std::to_string(r->resetCount) + " resets");
        // The default states are set again after this callback.
        GetDevice()->SetRenderState(D3DRS_ALPHAREF, 99);
        return false;
    }
    // Shows that the destroy callbacks run while the device is still there, which is their last
    // chance to release resources made with it.
    bool Destroyed() {
        log.push_back(GetDevice() != nullptr ? "destroyed with device" : "destroyed without device");
        return false;
    }
};

class RenderDeviceCallbacks : public RecordingDeviceTest {
protected:
    // The nodes are linked before a device is created, or the created callback would be missed.
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        Link(GetDeviceCreatedCallbacks(), &CallbackProbe::Created);
        Link(GetDeviceLostCallbacks(), &CallbackProbe::Lost);
        Link(GetDeviceResetCallbacks(), &CallbackProbe::Reset);
        Link(GetDeviceDestroyCallbacks(), &CallbackProbe::Destroyed);
    }
    // The base class releases the device, which runs the destroy callbacks, so the nodes have to
    // remain linked until it is done. They are unlinked before deletion because the lists outlive
    // the test.
    void TearDown() override {
        RecordingDeviceTest::TearDown();
        for (auto& [list, node] : nodes) {
            list->Unlink(node);
            delete node;
        }
    }
    void Link(CallbackList* list, bool (CallbackProbe::*method)()) {
        auto* node = new MemberCallback<CallbackProbe>(&probe, method);
        list->Link(node);
        nodes.emplace_back(list, node);
    }
    // A member and not a local of the test, because the release in TearDown can still call it.
    CallbackProbe probe;
    std::vector<std::pair<CallbackList*, Callback*>> nodes;
};

TEST_F(RenderDeviceCallbacks, LifeOfTheDevice) {
    ASSERT_TRUE(CreateDevice());
    // The backend has to lose the device first and then allow a reset; ResetRenderDevice follows
    // as the engine's own part.
    ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
    ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
    ASSERT_TRUE(ResetRenderDevice());
    ReleaseRenderDevice();
    EXPECT_EQ(GetDevice(), nullptr);
    EXPECT_EQ(GetDirect3D(), nullptr);
    // The count is 0 in the lost callback and 1 in the reset callback, so the actual reset lies
    // between the two.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"created with device", "lost after 0 resets", "reset after 1 resets",
                                                   "destroyed with device"}));
}

TEST_F(RenderDeviceCallbacks, DefaultRenderStatesAfterCreationAndReset) {
    ASSERT_TRUE(CreateDevice());
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
        // A value unlike the default, written before the reset so that an untouched state would be
        // noticed.
        DWORD other;
    } states[] = {
        {D3DRS_ALPHABLENDENABLE, TRUE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE},
        {D3DRS_DITHERENABLE, TRUE, FALSE},
        {D3DRS_ALPHATESTENABLE, TRUE, FALSE},
        {D3DRS_ALPHAREF, 10, 200},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS},
    };
    auto expectDefaults = [&] {
        for (const auto& s : states) EXPECT_EQ(RenderState(s.state), s.value) << "state " << s.state;
        // Starts at 0, which is not the expected operation, so a read that stores nothing fails
        // the comparison.
        DWORD alphaOp = 0;
        GetDevice()->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
        EXPECT_EQ(alphaOp, static_cast<DWORD>(D3DTOP_MODULATE));
    };
    expectDefaults();

    // The alpha reference goes through three values: 200 here, 99 from the reset callback, and 10
    // once the defaults are set again.
    for (const auto& s : states) GetDevice()->SetRenderState(s.state, s.other);
    GetDevice()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
    ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
    ASSERT_TRUE(ResetRenderDevice());
    // Including the alpha reference that the reset callback changed.
    expectDefaults();
}

TEST_F(RenderDeviceCallbacks, ResetFailsWhileADefaultPoolResourceLives) {
    ASSERT_TRUE(CreateDevice());
    // The last argument of 1 asks for a dynamic buffer in the default pool. No lost callback knows
    // about it, so it is still alive when the reset is tried.
    IDirect3DVertexBuffer9* unregistered = CreateDeviceVertexBuffer(280, 0x144, 1);
    ASSERT_NE(unregistered, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    unregistered->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.Size, 280u);

    ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
    ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
    // Removes the line from the creation, so the log holds only what the failed reset causes.
    probe.log.clear();
    EXPECT_FALSE(ResetRenderDevice());
    // The lost callbacks ran; the reset callbacks did not.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"lost after 0 resets"}));
    // The failed attempt leaves the device waiting for a reset, so the same call can succeed once
    // the buffer is released.
    EXPECT_EQ(GetDevice()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    unregistered->Release();
    EXPECT_TRUE(ResetRenderDevice());
    EXPECT_EQ(GetDevice()->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RenderDevice, StaticVertexBufferOnRequest) {
    ASSERT_TRUE(CreateDevice());
    // With 0 as the last argument the usage lacks the dynamic flag, while the vertex format is
    // passed through unchanged.
    IDirect3DVertexBuffer9* buffer = CreateDeviceVertexBuffer(240, 0x142, 0);
    ASSERT_NE(buffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.FVF, 0x142u);
    // The caller owns the buffer and gives it back before the device is released.
    buffer->Release();
    ReleaseRenderDevice();
    // With no device left the function answers null, so callers have to check the result.
    EXPECT_EQ(CreateDeviceVertexBuffer(240, 0x142, 0), nullptr);
}

}  // namespace
