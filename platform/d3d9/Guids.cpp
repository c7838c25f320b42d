// Interface identifiers of the Direct3D 9 objects. They only tell our own interfaces apart in
// QueryInterface; nothing stores them.
#include "platform/d3d9/D3D9Interfaces.h"

namespace {
constexpr GUID MakeD3D9Iid(DWORD index) {
    return GUID{0x5d3d9000u + index, 0x7a11, 0x4c0e, {0x9b, 0x21, 0x53, 0x4b, 0x59, 0x56, 0x4f, 0x52}};
}
}  // namespace

const IID IID_IDirect3D9 = MakeD3D9Iid(1);
const IID IID_IDirect3DDevice9 = MakeD3D9Iid(2);
const IID IID_IDirect3DResource9 = MakeD3D9Iid(3);
const IID IID_IDirect3DBaseTexture9 = MakeD3D9Iid(4);
const IID IID_IDirect3DTexture9 = MakeD3D9Iid(5);
const IID IID_IDirect3DSurface9 = MakeD3D9Iid(6);
const IID IID_IDirect3DVertexBuffer9 = MakeD3D9Iid(7);
const IID IID_IDirect3DIndexBuffer9 = MakeD3D9Iid(8);
const IID IID_IDirect3DVertexDeclaration9 = MakeD3D9Iid(9);
