// Buffers, locks, textures, pixel formats, surface copies and recorded draws.
#include <cstring>
#include <vector>

#include "platform/d3d9/PixelFormats.h"
#include "tests/unit/d3d9/D3D9TestFixture.h"

namespace {

using Resources = RecordingDeviceTest;

// Walks one 100-byte buffer through its lock rules. At most one lock may be open at a time, an
// unlock needs an open lock, and a range must lie inside the buffer.
TEST_F(Resources, BufferLocksCheckBoundsAndPairs) {
    IDirect3DVertexBuffer9* vb = MakeVertexBuffer(100, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    void* a = nullptr;
    ASSERT_EQ(vb->Lock(0, 40, &a, D3DLOCK_DISCARD), D3D_OK);
    // This refused lock is handed the same pointer variable as the open one, and the memset below
    // still writes through it. A failing lock must therefore leave the caller's pointer as it was.
    EXPECT_EQ(vb->Lock(0, 40, &a, 0), D3DERR_INVALIDCALL);  // already locked
    std::memset(a, 0xAB, 40);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    void* b = nullptr;
    ASSERT_EQ(vb->Lock(40, 60, &b, D3DLOCK_NOOVERWRITE), D3D_OK);
    // The old pointer serves only for its address here. A no-overwrite lock must give the same
    // storage as the discard lock before it, so offset 40 lies 40 bytes further on.
    EXPECT_EQ(static_cast<BYTE*>(b) - static_cast<BYTE*>(a), 40);
    vb->Unlock();
    // 40 + 61 = 101, one byte past the end. The next call fails on its offset alone, although its
    // size of 0 would otherwise mean the whole buffer.
    EXPECT_EQ(vb->Lock(40, 61, &b, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(101, 0, &b, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(0, 0, &b, D3DLOCK_READONLY), D3D_OK);  // size 0: the whole buffer
    // Byte 39 is the last of the 40 written under the first lock, so this also shows that the
    // no-overwrite lock kept the earlier contents.
    EXPECT_EQ(static_cast<BYTE*>(b)[39], 0xAB);
    vb->Unlock();
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 100u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    vb->Release();
    IDirect3DVertexBuffer9* bad = nullptr;
    // Direct3D 9 does not allow dynamic usage in the managed pool, so creation itself has to fail.
    EXPECT_EQ(device->CreateVertexBuffer(16, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &bad, nullptr), D3DERR_INVALIDCALL);
}

// Asks for 0 levels, which means the whole chain down to 1x1. The longer side sets its length: 64,
// 32, 16, 8, 4, 2, 1 makes seven levels, numbered 0 to 6.
TEST_F(Resources, TexturesHaveFullMipChainsAndLevelDescriptions) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 16, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 7u);  // 64 .. 1
    D3DSURFACE_DESC d{};
    ASSERT_EQ(t->GetLevelDesc(2, &d), D3D_OK);
    EXPECT_EQ(d.Width, 16u);
    EXPECT_EQ(d.Height, 4u);
    EXPECT_EQ(d.Format, D3DFMT_A4R4G4B4);
    // At level 6 the height would be 16 >> 6 = 0. A side that has reached 1 stays at 1 while the
    // other goes on halving.
    ASSERT_EQ(t->GetLevelDesc(6, &d), D3D_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Height, 1u);
    EXPECT_EQ(t->GetLevelDesc(7, &d), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT lr{};
    RECT r{2, 1, 4, 3};
    ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
    // The pitch belongs to the whole row and not to the locked rectangle: 64 pixels of 2 bytes are
    // 128, where the two-pixel-wide rectangle alone would need 4. A larger pitch is accepted as
    // padding.
    EXPECT_GE(lr.Pitch, 128);
    t->UnlockRect(0);
    // The right edge is exclusive, so 65 asks for one column more than the 64 the level has.
    RECT outside{60, 0, 65, 1};
    EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    t->Release();
}

// One pixel's trip through a format: the ARGB value is packed into the given number of bytes and
// unpacked again, losing whatever the format cannot hold.
struct FormatCase {
    D3DFORMAT format;
    UINT bytes;
    DWORD argb;      // written
    DWORD expected;  // read back after the round trip
};

// Narrow channels come back scaled to the full 0 to 255 range and not merely shifted. In four bits
// 0x40 is kept as 4 and returns as 0x44. In five bits it is kept as 8 and returns as 0x42, since 8
// / 31 of 255 is about 66. In six bits it is kept as 16 and returns as 0x41.
const FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, 0x80FF4020, 0x80FF4020},
    {D3DFMT_X8R8G8B8, 4, 0x00FF4020, 0xFFFF4020},  // alpha reads as 1
    {D3DFMT_A4R4G4B4, 2, 0x80FF4020, 0x88FF4422},
    {D3DFMT_R5G6B5, 2, 0x00FF4020, 0xFFFF4121},
    {D3DFMT_X1R5G5B5, 2, 0x00FF4020, 0xFFFF4221},
    {D3DFMT_A1R5G5B5, 2, 0x7FFF4020, 0x00FF4221},  // alpha below half is clear
    {D3DFMT_A2R10G10B10, 4, 0xFFFF4020, 0xFFFF4020},
};

// Encoding and decoding could share a mistake and still agree with each other, so after the round
// trips the packed bytes of pure red are checked against fixed layouts.
TEST(PixelFormats, RoundTripsThroughArgbAndPacksLikeDirect3D) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(d3d9impl::BytesPerPixel(c.format), c.bytes);
        BYTE packed[4] = {};
        d3d9impl::EncodeFromArgb(c.format, &c.argb, 1, packed);
        DWORD back = 0;
        d3d9impl::DecodeToArgb(c.format, packed, 1, &back);
        EXPECT_EQ(back, c.expected);
    }
    // Bit layouts: the colour word in memory, little-endian.
    BYTE p[4];
    DWORD red = 0xFFFF0000;
    d3d9impl::EncodeFromArgb(D3DFMT_R5G6B5, &red, 1, p);
    // Red fills the top five bits of the 16-bit word. In the four-bit format below, alpha takes
    // the top four bits and red the next four, which gives 0xFF00.
    EXPECT_EQ(p[0] | (p[1] << 8), 0xF800);
    d3d9impl::EncodeFromArgb(D3DFMT_A4R4G4B4, &red, 1, p);
    EXPECT_EQ(p[0] | (p[1] << 8), 0xFF00);
    d3d9impl::EncodeFromArgb(D3DFMT_A8R8G8B8, &red, 1, p);
    EXPECT_EQ(p[0], 0x00);  // B, G, R, A
    EXPECT_EQ(p[2], 0xFF);
    EXPECT_EQ(p[3], 0xFF);
    d3d9impl::EncodeFromArgb(D3DFMT_A2R10G10B10, &red, 1, p);
    // Alpha 3 in the top two bits and red 1023 in the next ten make 0xFFF00000. The last byte is
    // widened to an unsigned DWORD before the shift, because 0xFF << 24 does not fit a signed int.
    EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24), 0xFFF00000u);
}

// A copy between images of one 32-bit format and size gives what a copy through ARGB gives: every
// pixel at its own place, an X format's unused byte as 0xFF, the pixels around the rectangles kept.
TEST(PixelFormats, SameSizeCopiesMatchTheConvertedCopy) {
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
        SCOPED_TRACE(format);
        const UINT bpp = d3d9impl::BytesPerPixel(format);
        // Room for 8 x 6 pixels at four bytes each; the 16-bit format uses just the first half.
        // Both targets start with the same filler, so a write outside the rectangle shows up as a
        // difference.
        std::vector<BYTE> source(8 * 6 * 4), copied(8 * 6 * 4, 0x11), converted(8 * 6 * 4, 0x11);
        // 29 is odd, so the pattern does not repeat within 256 bytes and the 192 bytes here all
        // differ. A pixel copied from the wrong place cannot match by chance.
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>(i * 29 + 7);
        // Both rectangles are 5 x 4 at different origins, so nothing is scaled, and the linear
        // filter requested below must not blend neighbouring pixels.
        const RECT from{1, 1, 6, 5}, to{2, 0, 7, 4};
        d3d9impl::StretchImage({source.data(), 8 * bpp, 8, 6, format}, from, {copied.data(), 8 * bpp, 8, 6, format}, to,
                               D3DTEXF_LINEAR);
        for (LONG y = 0; y < 4; ++y) {
            std::vector<DWORD> argb(5);
            // Builds the reference row by row: five pixels are decoded from the source rectangle
            // and encoded at the matching place in the target.
            d3d9impl::DecodeToArgb(format, source.data() + (from.top + y) * 8 * bpp + from.left * bpp, 5, argb.data());
            d3d9impl::EncodeFromArgb(format, argb.data(), 5, converted.data() + (to.top + y) * 8 * bpp + to.left * bpp);
        }
        EXPECT_EQ(std::vector<BYTE>(copied.begin(), copied.begin() + 8 * 6 * bpp),
                  std::vector<BYTE>(converted.begin(), converted.begin() + 8 * 6 * bpp));
    }
}

// Stretches two pixels to four while converting 32-bit colour to 16-bit, first by nearest pixel
// and then with blending, and afterwards checks which calls are refused.
TEST_F(Resources, StretchRectPointAndLinearBetweenPlainSurfaces) {
    IDirect3DSurface9* src = nullptr;
    IDirect3DSurface9* dst = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 1, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &src, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 1, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &dst, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(src->LockRect(&lr, nullptr, 0), D3D_OK);
    // 0xF8 has its top five bits set, so it becomes a full 31 in the 16-bit format: 0x001F for
    // blue and 0xF800 for red.
    static_cast<DWORD*>(lr.pBits)[0] = 0x000000F8;  // blue
    static_cast<DWORD*>(lr.pBits)[1] = 0x00F80000;  // red
    src->UnlockRect();

    // Opens and closes its own lock for each pixel, so the surface is unlocked again by the time
    // of the next stretch.
    auto read = [&](int x) {
        D3DLOCKED_RECT l{};
        dst->LockRect(&l, nullptr, D3DLOCK_READONLY);
        WORD v = static_cast<WORD*>(l.pBits)[x];
        dst->UnlockRect();
        return v;
    };
    ASSERT_EQ(device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(read(0), 0x001F);
    EXPECT_EQ(read(1), 0x001F);
    EXPECT_EQ(read(2), 0xF800);
    EXPECT_EQ(read(3), 0xF800);
    ASSERT_EQ(device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(read(0), 0x001F);  // clamped at the edge
    // Pixel 1 samples a quarter of the way from blue to red: 0.75 blue, 0.25 red.
    EXPECT_EQ(read(1) >> 11, 0x3Eu * 0 + 7u);
    // 0.75 x 248 = 186, and 186 / 8 drops to 23. The red share is 62, which drops to 7 in the same
    // way.
    EXPECT_EQ(read(1) & 31, 23u);
    EXPECT_EQ(read(3), 0xF800);
    ASSERT_EQ(Rec().stretches.size(), 2u);
    EXPECT_EQ(Rec().stretches[1].filter, D3DTEXF_LINEAR);
    // No destination rectangle was passed, yet the record holds the resolved one, whose right edge
    // is the surface width of 4.
    EXPECT_EQ(Rec().stretches[1].destRect.right, 4);

    // The source is two pixels wide, so a right edge of 3 lies outside it.
    RECT tooBig{0, 0, 3, 1};
    EXPECT_EQ(device->StretchRect(src, &tooBig, dst, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    IDirect3DSurface9* sys = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 1, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    // The sizes and formats are those of the earlier stretches; what rules this call out is the
    // destination's system memory pool.
    EXPECT_EQ(device->StretchRect(src, nullptr, sys, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // Comes after the other stretches because the device is lost from here on: a copy between the
    // two default-pool surfaces that worked before now reports the loss.
    EXPECT_TRUE(D3D9LoseDevice(device));
    EXPECT_EQ(device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_NONE), D3DERR_DEVICELOST);
    sys->Release();
    src->Release();
    dst->Release();
}

// Fills a small rectangle of the back buffer and reads it back through a system memory surface,
// because render target contents have to be copied there before they can be locked.
TEST_F(Resources, ColorFillAndBackBufferReadBack) {
    IDirect3DSurface9* bb = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    // Right and bottom are exclusive, so this covers the two pixels (1, 1) and (2, 1). The checks
    // below look at both, and at one neighbour to the right and one above.
    RECT r{1, 1, 3, 2};
    ASSERT_EQ(device->ColorFill(bb, &r, 0xFF102030), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(640, 480, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(bb, copy), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto px = [&](int x, int y) {
        // The pitch is in bytes and the index in DWORDs, hence the division by 4. The X format's
        // top byte carries no colour, so it is forced to 0xFF before comparing.
        return static_cast<DWORD*>(lr.pBits)[y * lr.Pitch / 4 + x] | 0xFF000000u;
    };
    EXPECT_EQ(px(1, 1), 0xFF102030u);
    EXPECT_EQ(px(2, 1), 0xFF102030u);
    EXPECT_EQ(px(3, 1), 0xFF000000u);
    EXPECT_EQ(px(1, 0), 0xFF000000u);
    copy->UnlockRect();
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &rt), D3D_OK);
    // The back buffer is the render target until another is set. Both getters add a reference, so
    // the one surface is released twice.
    EXPECT_EQ(rt, bb);
    rt->Release();
    copy->Release();
    bb->Release();
}

TEST_F(Resources, DeclarationsRoundTrip) {
    const D3DVERTEXELEMENT9 tween[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                       {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
                                       {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
                                       {2, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                       D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(tween, &decl), D3D_OK);
    UINT n = 0;
    // A null array asks for the count alone. It includes the end marker: five elements and the
    // terminator make 6.
    ASSERT_EQ(decl->GetDeclaration(nullptr, &n), D3D_OK);
    EXPECT_EQ(n, 6u);
    D3DVERTEXELEMENT9 back[6];
    decl->GetDeclaration(back, &n);
    EXPECT_EQ(back[2].UsageIndex, 1);
    EXPECT_EQ(back[5].Stream, 0xFF);
    // A vertex format of 0 leaves the declaration in force; a real format replaces it.
    device->SetVertexDeclaration(decl);
    device->SetFVF(0);
    IDirect3DVertexDeclaration9* current = nullptr;
    ASSERT_EQ(device->GetVertexDeclaration(&current), D3D_OK);
    EXPECT_EQ(current, decl);
    // The getter returns an added reference, which has to be given back separately from the one
    // obtained at creation.
    if (current) current->Release();
    device->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(device->GetVertexDeclaration(&current), D3D_OK);
    EXPECT_EQ(current, nullptr);
    decl->Release();
}

class Recording : public RecordingDeviceTest {};

// Makes two valid draws with a state change between them, and several invalid ones, then checks
// that the records hold what was bound at each draw.
TEST_F(Recording, DrawsCarryTheStatesStreamsTexturesAndVertices) {
    IDirect3DVertexBuffer9* vb = MakeVertexBuffer(28 * 8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    float* v = nullptr;
    // The buffer holds eight vertices of 28 bytes. This fills the last four with the numbers 0 to
    // 27, seven floats to a vertex.
    ASSERT_EQ(vb->Lock(28 * 4, 28 * 4, reinterpret_cast<void**>(&v), D3DLOCK_NOOVERWRITE), D3D_OK);
    for (int i = 0; i < 28; ++i) v[i] = static_cast<float>(i);
    vb->Unlock();
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    device->SetFVF(0x144);
    device->SetStreamSource(0, vb, 0, 28);
    device->SetTexture(0, tex);
    device->SetRenderState(D3DRS_ALPHAREF, 10);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3DERR_INVALIDCALL);  // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    // A strip of two triangles reads 2 + 2 = 4 vertices. Starting at 5 it would need vertices 5 to
    // 8, and the last one is 7.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 5, 2), D3DERR_INVALIDCALL);            // past the end
    // 0xFFFFFFFE + 4 wraps to 2 in 32 bits, and 3 x 0x55555556 on the next line also wraps to 2.
    // Either would pass a bounds check done in plain 32-bit arithmetic.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0xFFFFFFFEu, 2), D3DERR_INVALIDCALL);  // start + 4 wraps
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x55555556u), D3DERR_INVALIDCALL);   // 3 x count wraps
    // Changed between the two draws to show that a record keeps its own copy of the states: the
    // first must still say 10 after the second has said 20.
    device->SetRenderState(D3DRS_ALPHAREF, 20);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    device->EndScene();

    ASSERT_EQ(Rec().draws.size(), 2u);
    const D3D9RecordedDraw& d = Rec().draws[0];
    EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.startVertex, 4u);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.vertexCount, 4u);
    EXPECT_EQ(d.fvf, 0x144u);
    EXPECT_EQ(d.streams[0].buffer, vb);
    EXPECT_EQ(d.streams[0].stride, 28u);
    EXPECT_EQ(d.textures[0], tex);
    EXPECT_EQ(d.renderStates[D3DRS_ALPHAREF], 10u);
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_MINFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(d.stageStates[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
    // The record holds the bytes of the four vertices drawn, 112 in all, and not the whole buffer.
    ASSERT_EQ(d.vertexData.size(), 28u * 4);
    float first = 0;
    // Four bytes in is the second float of the first recorded vertex. It reads 1 because the copy
    // begins at start vertex 4, where the numbering above began.
    std::memcpy(&first, d.vertexData.data() + 4, 4);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(Rec().draws[1].renderStates[D3DRS_ALPHAREF], 20u);
    EXPECT_EQ(Rec().draws[1].vertexCount, 3u);

    // The reference d points into the list being emptied, so it must not be used after this call.
    D3D9ClearRecording(device);
    EXPECT_TRUE(Rec().draws.empty());
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetTexture(0, nullptr);
    vb->Release();
    tex->Release();
}

// Draws two triangles from six indices and four vertices, then shifts one argument at a time so
// that each bad call fails for a reason of its own.
TEST_F(Recording, IndexedDrawsRecordTheirIndicesAndTheSoftwareProcessingSwitch) {
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    WORD* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    const WORD values[] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, values, sizeof values);
    ib->Unlock();
    IDirect3DVertexBuffer9* vb = MakeVertexBuffer(24 * 4, D3DPOOL_MANAGED);
    device->SetStreamSource(0, vb, 0, 24);
    device->SetIndices(ib);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    EXPECT_EQ(device->SetSoftwareVertexProcessing(TRUE), D3DERR_INVALIDCALL);  // hardware device
    device->BeginScene();
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Two triangles need six indices; starting at 3 they would end at 9, and the buffer has six.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);  // indices
    // The base vertex is added to each index. With 1, index 3 reaches vertex 4 of a buffer that
    // ends at 3; with -1 on the next line, index 0 falls before the start.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);  // vertices
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // 0xFFFFFFFF + 6 wraps to 5, which would look as if it lay within the six indices.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0xFFFFFFFFu, 2), D3DERR_INVALIDCALL);  // wraps
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 0x55555556u), D3DERR_INVALIDCALL);
    device->EndScene();
    ASSERT_EQ(Rec().draws.size(), 1u);
    const D3D9RecordedDraw& d = Rec().draws[0];
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(d.indices, ib);
    EXPECT_EQ(d.numVertices, 4u);
    // The buffer's 16-bit indices are recorded widened to UINT, so the expected values are widened
    // too.
    EXPECT_EQ(d.indexData, std::vector<UINT>(values, values + 6));
    EXPECT_EQ(d.vertexData.size(), 96u);
    EXPECT_EQ(d.renderStates[D3DRS_VERTEXBLEND], static_cast<DWORD>(D3DVBF_TWEENING));
    device->SetIndices(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    ib->Release();
    vb->Release();
}

TEST_F(Recording, ClearsAreRecordedWithTheirTarget) {
    D3DRECT r{0, 0, 10, 10};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    // A count of 1 without a rectangle array is contradictory. The call must fail and leave no
    // record, which is why one clear is expected below.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(Rec().clears.size(), 1u);
    EXPECT_EQ(Rec().clears[0].rects.size(), 1u);
    EXPECT_EQ(Rec().clears[0].color, 0xFF000000u);
    IDirect3DSurface9* bb = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    EXPECT_EQ(Rec().clears[0].renderTarget, bb);
    bb->Release();
}

// A device that only counts makes the same draws and clears, fails the same calls and keeps no
// records; clearing the recording resets the counts in both modes.
class RecordModes : public RecordingDeviceTest, public ::testing::WithParamInterface<D3D9RecordMode> {
    // Hands the suite's parameter to the fixture's configuration, so the same test body runs once
    // in each record mode.
    void Customize(D3D9TestConfig& c) override { c.recordMode = GetParam(); }
};

TEST_P(RecordModes, DrawsAndClearsAreCountedAndRecordedOnlyInFull) {
    IDirect3DVertexBuffer9* vb = MakeVertexBuffer(28 * 4, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    device->SetFVF(0x144);
    device->SetStreamSource(0, vb, 0, 28);
    // No rectangles and a count of 0 clear the whole target. Clearing is valid outside a scene,
    // unlike drawing.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // past the end: not counted
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    device->EndScene();

    // The counters must agree in both modes; the lists of draws and clears are filled in full mode
    // and stay empty in the other.
    const bool full = GetParam() == D3D9RecordMode::Full;
    EXPECT_EQ(Rec().drawCount, 2u);
    EXPECT_EQ(Rec().clearCount, 1u);
    EXPECT_EQ(Rec().draws.size(), full ? 2u : 0u);
    EXPECT_EQ(Rec().clears.size(), full ? 1u : 0u);
    EXPECT_EQ(Rec().beginSceneCount, 1u);

    D3D9ClearRecording(device);
    EXPECT_EQ(Rec().drawCount, 0u);
    EXPECT_EQ(Rec().clearCount, 0u);
    device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// A parameterised test has no cases to run until it is instantiated, so a new record mode has to
// be added here to be covered.
INSTANTIATE_TEST_SUITE_P(BothModes, RecordModes, ::testing::Values(D3D9RecordMode::Full, D3D9RecordMode::Counts));

// The other Recording tests read the lists of draws and clears without choosing a mode, so they
// depend on this default.
TEST_F(Recording, TheDefaultConfigurationRecordsInFull) { EXPECT_EQ(config.recordMode, D3D9RecordMode::Full); }

}  // namespace
