// Device creation, default states, pools, lost and reset on the recording back end.
#include <cmath>

#include "tests/unit/d3d9/D3D9TestFixture.h"

namespace {

// One render state and the value it must have on a new or freshly reset device.
struct StateDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

const StateDefault kRenderDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_POINTSIZE, 0x3F800000},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, 0x3F800000},
    {D3DRS_POINTSCALE_B, 0},
    {D3DRS_POINTSCALE_C, 0},
    {D3DRS_POINTSIZE_MAX, 0x42800000},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_TWEENFACTOR, 0},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
};

class DeviceLife : public RecordingDeviceTest {
protected:
    // Reads the states back through the device and compares them with the defaults. It is used
    // after creation and after a reset, so it may only expect what holds in both cases.
    void ExpectDefaults() {
        for (const StateDefault& d : kRenderDefaults)
            EXPECT_EQ(RenderState(d.state), d.value) << "render state " << d.state;
        DWORD v = 0;
        device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, D3DTOP_MODULATE);
        device->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
        EXPECT_EQ(v, D3DTOP_SELECTARG1);
        device->GetTextureStageState(0, D3DTSS_COLORARG1, &v);
        EXPECT_EQ(v, D3DTA_TEXTURE);
        // A disabled stage ends texture blending, so by default only stage 0 has an effect. The
        // default coordinate set of a stage is its own index, hence 1 for stage 1.
        device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, D3DTOP_DISABLE);
        device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &v);
        EXPECT_EQ(v, 1u);
        for (D3DSAMPLERSTATETYPE t : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV}) {
            device->GetSamplerState(0, t, &v);
            EXPECT_EQ(v, D3DTADDRESS_WRAP);
        }
        device->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
        EXPECT_EQ(v, D3DTEXF_POINT);
        device->GetSamplerState(0, D3DSAMP_MIPFILTER, &v);
        EXPECT_EQ(v, D3DTEXF_NONE);
        D3DMATRIX world;
        device->GetTransform(D3DTS_WORLD, &world);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(world.m[i][j], i == j ? 1.0f : 0.0f);
        D3DVIEWPORT9 vp;
        device->GetViewport(&vp);
        // The default viewport covers the whole back buffer.
        EXPECT_EQ(vp.Width, params.BackBufferWidth);
        EXPECT_EQ(vp.Height, params.BackBufferHeight);
        EXPECT_EQ(vp.MaxZ, 1.0f);
        D3DMATERIAL9 m;
        device->GetMaterial(&m);
        EXPECT_EQ(m.Diffuse.r, 0.0f);
        EXPECT_EQ(m.Power, 0.0f);
        BOOL enabled = TRUE;
        // This must hold after a reset too, although ChangeEverything sets and enables light 0:
        // the reset has to forget the light, not just switch it off.
        EXPECT_EQ(device->GetLightEnable(0, &enabled), D3DERR_INVALIDCALL);  // no light ever set
        // The made-up address is not dereferenced. It only shows that GetTexture really writes
        // null when nothing is bound.
        IDirect3DBaseTexture9* t = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        device->GetTexture(0, &t);
        EXPECT_EQ(t, nullptr);
    }

    // Moves one or more values away from the default in each group that ExpectDefaults reads,
    // except the bound texture. Without these changes a reset that restores nothing would pass
    // unnoticed.
    void ChangeEverything() {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The bits of 120.0f.
        device->SetRenderState(D3DRS_POINTSCALE_B, 0x42F00000);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        // All elements but _11 are 0, so the whole diagonal differs from the identity.
        D3DMATRIX m{};
        m._11 = 2;
        device->SetTransform(D3DTS_WORLD, &m);
        D3DMATERIAL9 mat{};
        mat.Power = 30;
        device->SetMaterial(&mat);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Direction = {0, 0, 1};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        D3DVIEWPORT9 vp{10, 10, 100, 100, 0, 1};
        device->SetViewport(&vp);
    }
};

TEST_F(DeviceLife, DefaultStatesAfterCreationAndAfterEveryReset) {
    ExpectDefaults();
    ChangeEverything();
    // Reset takes a pointer it may write through, so a copy is passed and params stays as creation
    // left it.
    D3DPRESENT_PARAMETERS p = params;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    ExpectDefaults();
    EXPECT_EQ(Rec().resetCount, 1u);
}

TEST_F(DeviceLife, ZTestIsOffWithoutAnAutomaticDepthBuffer) {
    D3DPRESENT_PARAMETERS p = params;
    // Without the automatic depth buffer the default of the depth test turns to off, and a depth
    // clear has nothing to work on and fails.
    p.EnableAutoDepthStencil = FALSE;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceLife, CreationParametersDisplayModeAndDirect3D) {
    D3DDEVICE_CREATION_PARAMETERS cp{};
    ASSERT_EQ(device->GetCreationParameters(&cp), D3D_OK);
    EXPECT_EQ(cp.AdapterOrdinal, 0u);
    EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(cp.BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);  // windowed: the desktop's
    // The width is that of the desktop mode, not the 640 of the back buffer.
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);  // filled in by creation
    IDirect3D9* back = nullptr;
    ASSERT_EQ(device->GetDirect3D(&back), D3D_OK);
    EXPECT_EQ(back, d3d);
    // GetDirect3D adds a reference; keeping it would make the final count in TearDown 1 instead of
    // 0.
    back->Release();
    EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
    // The configuration has a single adapter, number 0, so 1 is out of range.
    EXPECT_EQ(d3d->GetAdapterMonitor(1), nullptr);
}

TEST_F(DeviceLife, ModesAreEnumeratedPerFormat) {
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 6u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 6u);
    // A format without modes gives a count of 0, not an error.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A2R10G10B10), 0u);
    D3DDISPLAYMODE m{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &m), D3D_OK);
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    // With 6 modes the valid indexes run from 0 to 5, so 6 is the first one refused.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 6, &m), D3DERR_INVALIDCALL);
    D3DADAPTER_IDENTIFIER9 id{};
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
}

TEST_F(DeviceLife, DefaultPoolResourcesBlockResetManagedOnesSurvive) {
    IDirect3DVertexBuffer9* dynamic = MakeVertexBuffer(64, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Marks the first texel, to be found again after the reset.
    static_cast<DWORD*>(lr.pBits)[0] = 0x12345678;
    managed->UnlockRect(0);

    D3DPRESENT_PARAMETERS p = params;
    // The dynamic buffer is still alive in the default pool, and Direct3D refuses a reset while
    // such a resource exists.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);  // a failed reset leaves it lost
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_DEFAULT), 1u);
    dynamic->Release();
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_DEFAULT), 0u);
    // Releasing the buffer is enough to recover: the same device accepts the next reset.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // Managed resources are backed by a copy in system memory, so the texel is still there without
    // being written again.
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(lr.pBits)[0], 0x12345678u);
    managed->UnlockRect(0);
    EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(DeviceLife, BindingsAndSwapChainReferencesCountForReset) {
    // A released default-pool buffer that is still bound does not block the reset ...
    IDirect3DVertexBuffer9* vb = MakeVertexBuffer(64, D3DPOOL_DEFAULT);
    device->SetStreamSource(0, vb, 0, 16);
    // The count seen by the caller is 0, but the binding keeps the object itself alive. The test
    // must not use vb from here on.
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_DEFAULT), 1u);  // kept by the binding
    D3DPRESENT_PARAMETERS p = params;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_DEFAULT), 0u);  // the reset dropped the binding
    // ... but a held back buffer does.
    IDirect3DSurface9* bb = nullptr;
    // The back buffer belongs to the swap chain, which a reset has to rebuild, so a reference held
    // outside blocks it in the same way as a default-pool resource.
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    bb->Release();
    EXPECT_EQ(device->Reset(&p), D3D_OK);
}

TEST_F(DeviceLife, LostThenNotResetThenReset) {
    ASSERT_TRUE(D3D9LoseDevice(device));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = params;
    // A device that is still lost cannot be reset; the program has to wait until
    // TestCooperativeLevel answers D3DERR_DEVICENOTRESET.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    // Drawing while lost succeeds and does nothing.
    IDirect3DVertexBuffer9* vb = MakeVertexBuffer(28 * 4, D3DPOOL_MANAGED);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetStreamSource(0, vb, 0, 28);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // The calls above returned D3D_OK, so a caller cannot tell from them that the device is lost;
    // the empty recording shows that nothing was drawn or cleared.
    EXPECT_TRUE(Rec().draws.empty());
    EXPECT_TRUE(Rec().clears.empty());

    ASSERT_TRUE(D3D9MakeDeviceResettable(device));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asking twice shows that the query does not change the state; only a reset does.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    vb->Release();
}

TEST_F(DeviceLife, ScenesMustPairAndPresentOutsideThem) {
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // The scene is still open here, as the refused second BeginScene did not end it, and Present
    // is not allowed inside one.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Only calls that succeed are counted: two BeginScene and two Present calls were made, and one
    // of each was refused.
    EXPECT_EQ(Rec().beginSceneCount, 1u);
    EXPECT_EQ(Rec().presentCount, 1u);
}

TEST_F(DeviceLife, ResourcesKeepTheDeviceAlive) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    EXPECT_EQ(device->AddRef(), 3u);  // ours, the texture's, this one
    EXPECT_EQ(device->Release(), 2u);
    // A level counts on its texture.
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    // The level shares the count of its texture: one for tex, one for level and this one make 3.
    EXPECT_EQ(tex->AddRef(), 3u);
    tex->Release();
    IDirect3DTexture9* container = nullptr;
    // GetContainer also adds a reference, which is given back below.
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
    EXPECT_EQ(container, tex);
    container->Release();
    level->Release();
    // Bound and released: the binding keeps it, but not the device.
    device->SetTexture(0, tex);
    EXPECT_EQ(tex->Release(), 0u);
    // The texture's own reference to the device went with its last outside reference, so this
    // count is 2, ours and this one, where it was 3 before.
    EXPECT_EQ(device->AddRef(), 2u);
    device->Release();
    // The binding was the last thing to hold the texture, so clearing it destroys the texture and
    // the live count drops to 0.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_MANAGED), 0u);
}

// Prepares just the configuration, because these tests change it first or expect creation to fail,
// which the other fixture treats as an error. Each test therefore creates and releases its own
// objects.
class DeviceCreation : public ::testing::Test {
protected:
    void SetUp() override { D3D9DefaultTestConfig(&config); }
    D3D9TestConfig config;
};

TEST_F(DeviceCreation, FailsThenSucceedsAndRejectsUnsupportedDepthFormats) {
    // The first two CreateDevice calls will fail whatever their parameters are, as if the device
    // were not available for the moment.
    config.failingCreateDeviceCalls = 2;
    IDirect3D9* d3d = Direct3DCreate9Recording(config);
    D3DPRESENT_PARAMETERS p = RecordingDeviceTest::WindowedParams(320, 200);
    // Starts as a non-null value, to show that a failed creation sets the pointer to null.
    IDirect3DDevice9* dev = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(dev, nullptr);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              D3DERR_NOTAVAILABLE);
    // The configured failures are used up, so the third refusal comes from the depth format alone.
    p.AutoDepthStencilFormat = D3DFMT_D32;  // not in the default list
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              D3DERR_NOTAVAILABLE);
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &dev), D3DERR_INVALIDCALL);  // no processing
    // Everything but the adapter number is valid in this call, so the number is the cause of the
    // failure.
    EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &dev), D3D_OK);
    EXPECT_TRUE(dev->GetSoftwareVertexProcessing());
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(DeviceCreation, CapsAreTheTestsChoiceAndTheSwitchSelectsRecording) {
    // The changes are made before the Direct3D object exists. Both the object and the device
    // created from it must report them.
    config.caps.VertexProcessingCaps &= ~D3DVTXPCAPS_TWEENING;
    config.caps.MaxPointSize = 1.0f;
    D3D9UseRecordingBackend(&config);
    IDirect3D9* d3d = Direct3DCreate9(31);
    // The switch is global, so it is turned off right after the one creation it is meant for. The
    // object made in between goes on recording, which the non-null D3D9GetRecording below
    // confirms.
    D3D9UseRecordingBackend(nullptr);
    ASSERT_NE(d3d, nullptr);
    // The argument is the interface version: 31 was accepted above, while 30 gives null.
    EXPECT_EQ(Direct3DCreate9(30), nullptr);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING, 0u);
    EXPECT_EQ(caps.MaxPointSize, 1.0f);
    D3DPRESENT_PARAMETERS p = RecordingDeviceTest::WindowedParams(320, 200);
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &dev), D3D_OK);
    EXPECT_NE(D3D9GetRecording(dev), nullptr);
    ASSERT_EQ(dev->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING, 0u);
    dev->Release();
    d3d->Release();
}

TEST_F(DeviceCreation, FullScreenNeedsADisplayFormatAndSize) {
    IDirect3D9* d3d = Direct3DCreate9Recording(config);
    D3DPRESENT_PARAMETERS p = RecordingDeviceTest::WindowedParams(1024, 768);
    p.Windowed = FALSE;
    // A windowed device can take its format from the desktop, but a full-screen one sets the
    // display mode itself and needs a real format, so this is refused.
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice9* dev = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              D3DERR_INVALIDCALL);
    p.BackBufferFormat = D3DFMT_R5G6B5;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), D3D_OK);
    D3DDISPLAYMODE mode{};
    dev->GetDisplayMode(0, &mode);
    // In full screen the display mode follows the back buffer, so it is now R5G6B5 at a width of
    // 1024 and no longer the desktop's.
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(mode.Width, 1024u);
    dev->Release();
    d3d->Release();
}

}  // namespace
