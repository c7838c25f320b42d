// Loading image files into textures and surfaces of a recording Direct3D device: sizes, mip chains,
// formats chosen from the file's content, conversions, colour keys, rectangles and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "TestImages.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Tex.h"

namespace {

using namespace d3dx9test;

// Gives each test a fresh recording device and checks afterwards that everything was released.
// Tests therefore have to release the textures and surfaces they receive, or TearDown reports them
// as leaks.
class TextureLoaderTest : public ::testing::Test {
protected:
    // The configuration is filled with defaults, then adjusted by Customize, then handed to the
    // recording Direct3D object, so a subclass can change the capabilities before the device
    // exists. If an assertion fails here, googletest skips the test body but still runs TearDown.
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        Customize(config);
        d3d = Direct3DCreate9Recording(config);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 640;
        params.BackBufferHeight = 480;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
    }
    // Copes with a SetUp that stopped half way, when either pointer may still be null. The device
    // goes before the Direct3D object that created it.
    void TearDown() override {
        if (device) {
            // Nothing a loader made may outlive what the test released.
            for (D3DPOOL pool : {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM}) {
                // The count is asked of the device, so it must be read before the device is
                // released.
                EXPECT_EQ(D3D9LiveResourceCount(device, pool), 0u) << "pool " << pool;
            }
            // Release returns the references that remain, so 0 shows that neither the loader nor
            // the test still holds the device.
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
    }
    // Hook for subclasses that need other device capabilities; the base keeps the defaults.
    virtual void Customize(D3D9TestConfig&) {}

    // Spares the tests the long parameter list: the defaults leave size, levels, format and
    // filters to the loader and turn the colour key off. The order differs from the D3DX call,
    // with the pool last. A successful call gives the caller a texture to release.
    HRESULT Load(const Bytes& file, IDirect3DTexture9** texture, UINT width = D3DX_DEFAULT, UINT height = D3DX_DEFAULT,
                 UINT levels = D3DX_DEFAULT, D3DFORMAT format = D3DFMT_UNKNOWN, DWORD filter = D3DX_DEFAULT,
                 DWORD mipFilter = D3DX_DEFAULT, D3DCOLOR key = 0, D3DXIMAGE_INFO* info = nullptr,
                 D3DPOOL pool = D3DPOOL_MANAGED) {
        return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), width, height,
                                                   levels, 0, format, pool, filter, mipFilter, key, info, nullptr,
                                                   texture);
    }

    // The 32-bit pixel at (x, y) of a texture level or surface in a 32-bit format.
    static DWORD Pixel32(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
        // Rows are Pitch bytes apart, which may be more than width * 4, so the offset is built
        // from Pitch. A failed lock is recorded as a test failure by EXPECT, which does not stop
        // the helper.
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        DWORD v = 0;
        std::memcpy(&v, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        texture->UnlockRect(level);
        return v;
    }
    // Reads `bytes` bytes into a value that starts at zero, so a 16-bit pixel comes back in the
    // low half with the upper half clear.
    static DWORD SurfacePixel(IDirect3DSurface9* surface, UINT x, UINT y, UINT bytes) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        DWORD v = 0;
        std::memcpy(&v, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
        surface->UnlockRect();
        return v;
    }
    // The value that an A8R8G8B8 pixel should have. For pixel (1, 1) of PatternPicture, with blue
    // 48, green 60, red 129 and alpha 209, it is 0xD1813C30.
    static DWORD Argb(const Picture& p, UINT x, UINT y) {
        const std::uint8_t* px = p.At(x, y);
        return D3DCOLOR_ARGB(px[3], px[2], px[1], px[0]);
    }

    // Creates a surface with every pixel set to the low bytes of `fill`, so that a test can tell
    // which pixels a load has touched. The caller releases it.
    IDirect3DSurface9* MakeSurface(UINT w, UINT h, D3DFORMAT format, DWORD fill) {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_DEFAULT, &surface, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        // Only R5G6B5 is known as a 16-bit format here; everything else is filled as 4 bytes per
        // pixel.
        const UINT bytes = format == D3DFMT_R5G6B5 ? 2 : 4;
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * bytes, &fill, bytes);
        surface->UnlockRect();
        return surface;
    }

    D3D9TestConfig config;
    // Both pointers start as null so that TearDown can tell what SetUp managed to create.
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// Uses the short entry point, which takes no sizes, formats or filters. The default PNG options
// write RGBA, which is why a format with alpha is expected.
TEST_F(TextureLoaderTest, DefaultsRoundUpToPowersOfTwoWithAFullChain) {
    const Bytes png = EncodePng(PatternPicture(5, 3), {});
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), static_cast<UINT>(png.size()), &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLevelCount(), 4u);  // 8 x 4, 4 x 2, 2 x 1, 1 x 1
    // A side that has reached 1 stays there while the other goes on halving.
    const UINT sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (UINT level = 0; level < 4; ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, sizes[level][0]);
        EXPECT_EQ(desc.Height, sizes[level][1]);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    texture->Release();
}

// Checks how requested sizes and level counts turn into real ones. The image description must give
// the file's own 5 x 3 and single level in every case, whatever size the texture gets.
TEST_F(TextureLoaderTest, SizesLevelsAndTheSourceDescription) {
    const Picture picture = PatternPicture(5, 3);
    const Bytes png = EncodePng(picture, {});
    struct Case {
        UINT width, height, levels;
        UINT expectWidth, expectHeight, expectLevels;
    };
    // Zero acts like the default, so it rounds up to 8 x 4 and makes the full chain of 4.
    // D3DX_FROM_FILE takes the level count from the file too, and a PNG has one. For 16 x 16 the
    // sides 16, 8, 4, 2, 1 allow 5 levels, so a request for 9 is cut to 5.
    const Case cases[] = {
        {0, 0, 0, 8, 4, 4},
        {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 5, 3, 1},
        {D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, 5, 3, 1},
        {16, 16, 2, 16, 16, 2},
        {16, 16, 9, 16, 16, 5},  // no more levels than down to 1 x 1
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(
            Load(png, &texture, c.width, c.height, c.levels, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info),
            D3D_OK);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.expectWidth);
        EXPECT_EQ(desc.Height, c.expectHeight);
        EXPECT_EQ(texture->GetLevelCount(), c.expectLevels);
        EXPECT_EQ(info.Width, 5u);
        EXPECT_EQ(info.Height, 3u);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
        texture->Release();
    }
}

TEST_F(TextureLoaderTest, FileSizedTextureHoldsTheFilesPixels) {
    const Picture picture = PatternPicture(5, 3);
    IDirect3DTexture9* texture = nullptr;
    // The texture has the file's size, so nothing is resampled and the pixels, alpha included, can
    // be compared exactly.
    ASSERT_EQ(Load(EncodePng(picture, {}), &texture, D3DX_FROM_FILE, D3DX_FROM_FILE, 1), D3D_OK);
    for (UINT y = 0; y < 3; ++y)
        for (UINT x = 0; x < 5; ++x) EXPECT_EQ(Pixel32(texture, 0, x, y), Argb(picture, x, y)) << x << ", " << y;
    texture->Release();
}

// With D3DFMT_UNKNOWN the loader picks the format from what the file holds: an alpha channel, the
// 16-bit layout, or a colour key that needs alpha in the result.
TEST_F(TextureLoaderTest, TheFormatFollowsTheFileContent) {
    const Picture picture = PatternPicture(4, 4);
    struct Case {
        const char* name;
        Bytes file;
        D3DCOLOR key;
        D3DFORMAT format;
        D3DXIMAGE_FILEFORMAT fileFormat;
    };
    // The option structs are filled by position, so their field order in the header matters here.
    // The 16-bit targa, for example, sets image type 2, 16 pixel bits, 24 map entry bits, no
    // flipping and 1 alpha bit. The same JPEG appears twice to show that a colour key alone
    // changes the format from X8R8G8B8 to A8R8G8B8.
    const Case cases[] = {
        {"png with alpha", EncodePng(picture, {PngKind::Rgba}), 0, D3DFMT_A8R8G8B8, D3DXIFF_PNG},
        {"png without alpha", EncodePng(picture, {PngKind::Rgb}), 0, D3DFMT_X8R8G8B8, D3DXIFF_PNG},
        {"grey png", EncodePng(picture, {PngKind::Grey}), 0, D3DFMT_X8R8G8B8, D3DXIFF_PNG},
        {"jpeg", EncodeJpeg(picture, 90, false, false), 0, D3DFMT_X8R8G8B8, D3DXIFF_JPG},
        {"jpeg with a colour key", EncodeJpeg(picture, 90, false, false), 0xFF000000, D3DFMT_A8R8G8B8, D3DXIFF_JPG},
        {"565 bitmap", EncodeBmp(picture, {16, false, 40, true, {0xF800, 0x07E0, 0x001F, 0}}), 0, D3DFMT_R5G6B5,
         D3DXIFF_BMP},
        {"555 bitmap", EncodeBmp(picture, {16, false, 40}), 0, D3DFMT_X1R5G5B5, D3DXIFF_BMP},
        {"16-bit targa with alpha", EncodeTga(picture, {2, 16, 24, false, false, 1}), 0, D3DFMT_A1R5G5B5, D3DXIFF_TGA},
        {"32-bit targa", EncodeTga(picture, {2, 32}), 0, D3DFMT_A8R8G8B8, D3DXIFF_TGA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(Load(c.file, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT,
                       D3DX_DEFAULT, c.key, &info),
                  D3D_OK);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        texture->Release();
    }
}

TEST_F(TextureLoaderTest, ConversionIntoEveryWritableFormat) {
    // One colour everywhere: red 0xFF, green 0x80, blue 0x40, alpha 0x80.
    Picture picture = PatternPicture(4, 4);
    // Only the size of the pattern is kept; each pixel is overwritten in B, G, R, A order.
    for (std::size_t i = 0; i < picture.bgra.size(); i += 4) {
        picture.bgra[i] = 0x40;
        picture.bgra[i + 1] = 0x80;
        picture.bgra[i + 2] = 0xFF;
        picture.bgra[i + 3] = 0x80;
    }
    const Bytes png = EncodePng(picture, {});
    struct Case {
        D3DFORMAT format;
        DWORD expected;  // worked out channel by channel, rounding to the nearest step
        UINT bytes;
    };
    // For R5G6B5, red 255 gives 31, green 128 * 63 / 255 = 31.6 gives 32 and blue 64 * 31 / 255 =
    // 7.8 gives 8, which pack to 0xFC08. In the formats with unused X bits, those bits are
    // expected to be set.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80FF8040u, 4},    {D3DFMT_X8R8G8B8, 0xFFFF8040u, 4},
        {D3DFMT_R5G6B5, 0xFC08u, 2},           // 31, 32, 8
        {D3DFMT_X1R5G5B5, 0xFE08u, 2},         // 1, 31, 16, 8
        {D3DFMT_A1R5G5B5, 0xFE08u, 2},         // alpha 0x80 rounds to 1
        {D3DFMT_A4R4G4B4, 0x8F84u, 2},         // 8, 15, 8, 4
        {D3DFMT_A2R10G10B10, 0xBFF80901u, 4},  // 2, 1023, 514, 257
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(
            Load(png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, c.format, D3DX_FILTER_POINT, D3DX_FILTER_BOX),
            D3D_OK);
        // Averaging equal pixels changes nothing, so every level must hold the same value. Pixel
        // (0, 0) exists in each of them, down to 1 x 1.
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            IDirect3DSurface9* surface = nullptr;
            ASSERT_EQ(texture->GetSurfaceLevel(level, &surface), D3D_OK);
            EXPECT_EQ(SurfacePixel(surface, 0, 0, c.bytes), c.expected) << "level " << level;
            // GetSurfaceLevel hands out a reference of its own, which would otherwise show up as a
            // leak in TearDown.
            surface->Release();
        }
        texture->Release();
    }
}

TEST_F(TextureLoaderTest, MipLevelsAverageTheLevelAbove) {
    // 4 x 4 of four solid 2 x 2 blocks: the box filter gives each block's colour, then their mean.
    Picture picture = PatternPicture(4, 4);
    const DWORD blocks[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            // Blocks are numbered left to right, then down: pixel (3, 1) gives 0 * 2 + 1 = 1, the
            // red block.
            const DWORD c = blocks[(y / 2) * 2 + x / 2];
            // On a little-endian machine the bytes of a 0xAARRGGBB value lie in memory as B, G, R,
            // A, the picture's own order.
            std::memcpy(picture.At(x, y), &c, 4);
        }
    }
    IDirect3DTexture9* texture = nullptr;
    // The file is already 4 x 4, so the main filter can be NONE and only the box filter shapes the
    // smaller levels.
    ASSERT_EQ(Load(EncodePng(picture, {}), &texture, 0, 0, 0, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, D3DX_FILTER_BOX),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(Pixel32(texture, 1, 0, 0), blocks[0]);
    EXPECT_EQ(Pixel32(texture, 1, 1, 0), blocks[1]);
    EXPECT_EQ(Pixel32(texture, 1, 0, 1), blocks[2]);
    EXPECT_EQ(Pixel32(texture, 1, 1, 1), blocks[3]);
    // 255 / 4 is 63.75, which rounds to 64 or 0x40. Alpha is 255 in all four blocks and so stays
    // 0xFF.
    EXPECT_EQ(Pixel32(texture, 2, 0, 0), 0xFF404040u);  // each channel (0 + 255 + 0 + 0) / 4, rounded
    texture->Release();
}

// Keyed pixels must become zero in all four channels, and their neighbours must stay as they were.
// The pattern cannot match the key by chance, since its green is 7 or 60 in these two rows and
// magenta has green 0.
TEST_F(TextureLoaderTest, ColourKeyCutsOutExactlyThatColour) {
    Picture picture = Opaque(PatternPicture(4, 2));
    const std::uint8_t magenta[4] = {0xFF, 0x00, 0xFF, 0xFF};
    std::memcpy(picture.At(1, 0), magenta, 4);
    std::memcpy(picture.At(3, 1), magenta, 4);
    IDirect3DTexture9* texture = nullptr;
    // The file has no alpha channel, so its pixels count as alpha 255, and the key needs 0xFF in
    // its top byte to match them. File size and no filter keep keyed and other colours from
    // mixing.
    ASSERT_EQ(Load(EncodePng(picture, {PngKind::Rgb}), &texture, D3DX_FROM_FILE, D3DX_FROM_FILE, 1, D3DFMT_UNKNOWN,
                   D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFFFF00FFu),
              D3D_OK);
    for (UINT y = 0; y < 2; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            const bool keyed = (x == 1 && y == 0) || (x == 3 && y == 1);
            EXPECT_EQ(Pixel32(texture, 0, x, y), keyed ? 0u : Argb(picture, x, y)) << x << ", " << y;
        }
    }
    texture->Release();
}

TEST_F(TextureLoaderTest, PointFilterEnlargesByRepeatingPixels) {
    const Picture picture = PatternPicture(2, 2);
    IDirect3DTexture9* texture = nullptr;
    // From 2 x 2 to 4 x 6, each file pixel covers a block 2 wide and 3 high, so texture pixel (3,
    // 5) comes from file pixel (1, 1).
    ASSERT_EQ(Load(EncodePng(picture, {}), &texture, 4, 6, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT), D3D_OK);
    for (UINT y = 0; y < 6; ++y)
        for (UINT x = 0; x < 4; ++x) EXPECT_EQ(Pixel32(texture, 0, x, y), Argb(picture, x / 2, y / 3));
    texture->Release();
}

TEST_F(TextureLoaderTest, DefaultPoolTexturesAreFilledThroughASystemMemoryCopy) {
    const Picture picture = PatternPicture(4, 4);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Load(EncodePng(picture, {}), &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE,
                   D3DX_DEFAULT, 0, nullptr, D3DPOOL_DEFAULT),
              D3D_OK);
    // A system-memory texture used on the way must be gone by the time the call returns, not just
    // at the end of the test.
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_SYSTEMMEM), 0u);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // Shows that the pixels arrived in the default pool, not just that a texture of the right kind
    // was made.
    EXPECT_EQ(Pixel32(texture, 0, 2, 3), Argb(picture, 2, 3));
    texture->Release();
}

// Covers damaged data, which must give D3DXERR_INVALIDDATA, and wrong arguments, which must give
// D3DERR_INVALIDCALL.
TEST_F(TextureLoaderTest, BrokenFilesAndBadArgumentsFail) {
    const Bytes png = EncodePng(PatternPicture(4, 4), {});
    Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Bytes corrupt = png;
    // XOR with 0xFF changes the byte whatever its value was.
    corrupt[png.size() / 2] ^= 0xFF;
    const Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(&texture);  // must be cleared
    // The casts give all list entries the same pointer type; without them the initializer list
    // mixes pointers to const and non-const and its type cannot be deduced.
    for (const Bytes* bad : {static_cast<const Bytes*>(&truncated), static_cast<const Bytes*>(&corrupt), &text}) {
        EXPECT_EQ(Load(*bad, &texture), D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, nullptr);
    }
    // One argument is wrong at a time: no device, no data, zero length, and nowhere to put the
    // texture.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(nullptr, png.data(), static_cast<UINT>(png.size()), &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, nullptr, 10, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), 0, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), static_cast<UINT>(png.size()), nullptr),
              D3DERR_INVALIDCALL);
    // The file is good in these three calls, so the refusal comes from the argument alone: 6 as
    // the filter, 0 as the mip filter and L8 as the format.
    EXPECT_EQ(Load(png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 6), D3DERR_INVALIDCALL);
    EXPECT_EQ(Load(png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Load(png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_L8), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

// The same fixture with a device that takes textures up to 64 x 32 and only with sides that are
// powers of two.
class SmallTextureLoaderTest : public TextureLoaderTest {
protected:
    void Customize(D3D9TestConfig& c) override {
        c.caps.MaxTextureWidth = 64;
        c.caps.MaxTextureHeight = 32;
        c.caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
        // Must be cleared along with setting POW2, because the two flags together mean that other
        // sizes are allowed under conditions.
        c.caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    }
};

TEST_F(SmallTextureLoaderTest, SizesKeepWithinTheDevicesLimits) {
    IDirect3DTexture9* texture = nullptr;
    // 100 x 10 rounds up to 128 x 16, and the width is then cut to 64 while the height already
    // fits.
    ASSERT_EQ(Load(EncodePng(PatternPicture(100, 10), {}), &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 16u);
    texture->Release();
    // A device that needs powers of two gets them even when the file's own size is asked for.
    ASSERT_EQ(Load(EncodePng(PatternPicture(5, 3), {}), &texture, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2), D3D_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    texture->Release();
    // Each side is limited by itself, so a square request of 200 x 200 ends up as 64 x 32 and does
    // not keep its proportions.
    ASSERT_EQ(Load(EncodePng(PatternPicture(50, 50), {}), &texture, 200, 200), D3D_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    texture->Release();
}

// ---------------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------------

TEST_F(TextureLoaderTest, PictureIsScaledOverTheWholeSurface) {
    // A 64 x 48 picture of four solid quadrants stretched over a 1024 x 768 screen-format surface.
    Picture picture = QuadrantPicture(64);
    // Cutting the height keeps the rows in place, as offsets depend only on the width. The
    // quadrants no longer meet in the middle, though, so the loop below paints them again with the
    // border at row 24.
    picture.height = 48;
    picture.bgra.resize(64 * 48 * 4);
    for (UINT y = 0; y < 48; ++y) {
        for (UINT x = 0; x < 64; ++x) {
            static const DWORD colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
            // Adds 2 for the lower half and 1 for the right half: pixel (40, 10) gets index 1,
            // green.
            std::memcpy(picture.At(x, y), &colours[(y >= 24 ? 2 : 0) + (x >= 32 ? 1 : 0)], 4);
        }
    }
    // Both sides grow by the factor 16, so the colours meet at x = 512 and y = 384 on the surface.
    IDirect3DSurface9* surface = MakeSurface(1024, 768, D3DFMT_X8R8G8B8, 0);
    const Bytes png = EncodePng(picture, {PngKind::Rgb});
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, png.data(), static_cast<UINT>(png.size()),
                                              nullptr, D3DX_DEFAULT, 0, &info),
              D3D_OK);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.Height, 48u);
    // The four sample points lie far from these borders and from the edges, so the filter sees a
    // single colour there and the values are exact.
    EXPECT_EQ(SurfacePixel(surface, 100, 100, 4), 0xFFFF0000u);
    EXPECT_EQ(SurfacePixel(surface, 900, 100, 4), 0xFF00FF00u);
    EXPECT_EQ(SurfacePixel(surface, 100, 700, 4), 0xFF0000FFu);
    EXPECT_EQ(SurfacePixel(surface, 900, 700, 4), 0xFFFFFFFFu);
    // Filters wrap around the picture's edges unless told to mirror: the corner then blends in the
    // opposite corners' colours, and with mirroring it keeps its own.
    EXPECT_NE(SurfacePixel(surface, 1023, 767, 4), 0xFFFFFFFFu);
    // Names the triangle filter explicitly because the mirror flag has to be combined with a
    // filter.
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, png.data(), static_cast<UINT>(png.size()),
                                              nullptr, D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR, 0, nullptr),
              D3D_OK);
    EXPECT_EQ(SurfacePixel(surface, 1023, 767, 4), 0xFFFFFFFFu);
    EXPECT_EQ(SurfacePixel(surface, 0, 0, 4), 0xFFFF0000u);
    surface->Release();
}

TEST_F(TextureLoaderTest, RectanglesChooseWhatGoesWhere) {
    // Made opaque because the file is written without alpha and its pixels are expected back with
    // alpha 255.
    const Picture picture = Opaque(PatternPicture(8, 8));
    const Bytes png = EncodePng(picture, {PngKind::Rgb});
    // The fill value marks untouched pixels, so the loop below also catches writes outside the
    // destination rectangle.
    IDirect3DSurface9* surface = MakeSurface(16, 16, D3DFMT_A8R8G8B8, 0x12345678u);
    const RECT source{2, 3, 6, 5};  // 4 x 2 pixels
    // Also 4 x 2, since right and bottom are exclusive. Equal sizes let D3DX_FILTER_NONE copy
    // pixel for pixel.
    const RECT dest{10, 4, 14, 6};
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &dest, png.data(), static_cast<UINT>(png.size()),
                                              &source, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    for (UINT y = 0; y < 16; ++y) {
        for (UINT x = 0; x < 16; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 4 && y < 6;
            // Moves the point from the destination's corner to the source's: surface pixel (11, 5)
            // comes from picture pixel (3, 4).
            const DWORD expected = inside ? Argb(picture, x - 10 + 2, y - 4 + 3) : 0x12345678u;
            ASSERT_EQ(SurfacePixel(surface, x, y, 4), expected) << x << ", " << y;
        }
    }
    // Rectangles outside their surface or image, or empty, are refused.
    const RECT bad[] = {{-1, 0, 4, 4}, {0, 0, 17, 4}, {4, 4, 4, 8}, {5, 0, 2, 2}};
    for (const RECT& r : bad) {
        EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &r, png.data(), static_cast<UINT>(png.size()),
                                                  nullptr, D3DX_DEFAULT, 0, nullptr),
                  D3DERR_INVALIDCALL);
    }
    // One column wider than the 8 x 8 picture, while the destination is the whole surface and so
    // valid.
    const RECT beyondImage{0, 0, 9, 8};
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, png.data(), static_cast<UINT>(png.size()),
                                              &beyondImage, D3DX_DEFAULT, 0, nullptr),
              D3DERR_INVALIDCALL);
    surface->Release();
}

// Loads a 24-bit bitmap into 5, 6 and 5 bits per channel, at equal size so that only the
// conversion is tested.
TEST_F(TextureLoaderTest, SurfaceInASixteenBitFormat) {
    Picture picture = Opaque(PatternPicture(4, 4));
    IDirect3DSurface9* surface = MakeSurface(4, 4, D3DFMT_R5G6B5, 0);
    const Bytes bmp = EncodeBmp(picture, {24, false, 40});
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bmp.data(), static_cast<UINT>(bmp.size()),
                                              nullptr, D3DX_FILTER_POINT, 0, nullptr),
              D3D_OK);
    const std::uint8_t* px = picture.At(3, 2);
    // Rounds each channel to its nearest step. Pixel (3, 2) has red 187, green 113 and blue 133,
    // which become 23, 28 and 16 and pack to 0xBB90.
    const DWORD expected = (((2u * px[2] * 31 + 255) / 510) << 11) | (((2u * px[1] * 63 + 255) / 510) << 5) |
                           ((2u * px[0] * 31 + 255) / 510);
    EXPECT_EQ(SurfacePixel(surface, 3, 2, 2), expected);
    surface->Release();
}

TEST_F(TextureLoaderTest, BrokenFileLeavesTheSurfaceAlone) {
    IDirect3DSurface9* surface = MakeSurface(8, 8, D3DFMT_X8R8G8B8, 0xFF112233u);
    const Bytes jpeg = EncodeJpeg(PatternPicture(8, 8), 80, false, false);
    // The start of the file is intact and only its last 20 bytes are gone, so the header alone
    // does not give the damage away.
    const Bytes truncated(jpeg.begin(), jpeg.end() - 20);
    D3DXIMAGE_INFO info{};
    // A marker value: a failed load must leave the caller's description untouched as well as the
    // surface.
    info.Width = 77;
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, truncated.data(),
                                              static_cast<UINT>(truncated.size()), nullptr, D3DX_DEFAULT, 0, &info),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(info.Width, 77u);
    // The fill colour must still be there, so no partly decoded picture may have been written.
    EXPECT_EQ(SurfacePixel(surface, 4, 4, 4), 0xFF112233u);
    // From here on the file is complete, so only the missing surface and then the filter value
    // 0x99 can be the reason for the refusal.
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(nullptr, nullptr, nullptr, jpeg.data(), static_cast<UINT>(jpeg.size()),
                                              nullptr, D3DX_DEFAULT, 0, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, jpeg.data(), static_cast<UINT>(jpeg.size()),
                                              nullptr, 0x99, 0, nullptr),
              D3DERR_INVALIDCALL);
    surface->Release();
}

}  // namespace
