// The device's scenes, clears and draws.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/DeviceObjects.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

namespace {
// Counted in 64 bits: a huge primitive count must not wrap to a small element count.
unsigned long long PrimitiveElements(D3DPRIMITIVETYPE type, UINT primitives) {
    // With 0x80000000 lines in a list, count * 2 is 0x100000000 here; in 32 bits it would be 0.
    const unsigned long long count = primitives;
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        // Strips and fans share vertices: 3 lines in a strip need 4, and 10 triangles in a strip
        // or fan need 12, against 30 in a list.
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        // The draw methods do not get here, since ValidateDraw has already refused unknown types.
        return 0;
    }
}

// A draw of more elements than 32 bits hold cannot be served.
constexpr unsigned long long kMaxElements = 0xFFFFFFFFull;
}  // namespace

// ---------------------------------------------------------------------------------------------
HRESULT Device::BeginScene() {
    DeviceLock lock(this);
    // Scenes do not nest. The loss state is not looked at, so a program can run its frame on a
    // lost device and learn of the loss from Present.
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    if (D3D9Recording* rec = renderer->Recording()) ++rec->beginSceneCount;
    renderer->BeginScene();
    return D3D_OK;
}

HRESULT Device::EndScene() {
    DeviceLock lock(this);
    // An EndScene without an open scene is an error and reaches neither the counter nor the
    // renderer.
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    if (D3D9Recording* rec = renderer->Recording()) ++rec->endSceneCount;
    renderer->EndScene();
    return D3D_OK;
}

// On a lost device, draws and clears return D3D_OK without drawing. They ask this last, so bad
// arguments are still reported.
bool Device::CanDraw() const { return lost == LostState::Operational; }

// The checks that all four draws share. It reads the scene flag and the bindings, so the caller
// must hold the device lock.
HRESULT Device::ValidateDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) const {
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (!inScene) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0) return D3DERR_INVALIDCALL;
    // Either an FVF code or a declaration must describe the vertex layout.
    if (deviceState.fvf == 0 && !deviceState.declaration) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    // A count of 0 may come with null rectangles; a flag bit outside the three known ones fails
    // the call.
    if ((count > 0 && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    DeviceLock lock(this);
    // Clear needs no open scene, but clearing depth or stencil needs a bound surface.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !deviceState.depthStencil) return D3DERR_INVALIDCALL;
    if (!CanDraw()) return D3D_OK;
    renderer->Clear(ClearCall{count, rects, flags, color, z, stencil});
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    DeviceLock lock(this);
    HRESULT hr = ValidateDraw(type, primitiveCount);
    if (FAILED(hr)) return hr;
    const StreamBinding& s0 = deviceState.streams[0];
    // A stride of 0 would make the size check below meaningless, as each vertex would take no
    // bytes.
    if (!s0.buffer || s0.stride == 0) return D3DERR_INVALIDCALL;
    // For 10 listed triangles this is 30. With startVertex 6, stride 32 and offset 0, the buffer
    // must hold (6 + 30) * 32 = 1152 bytes.
    const unsigned long long elements = PrimitiveElements(type, primitiveCount);
    // Every vertex read must lie inside the buffer (summed in 64 bits so that a start near the top
    // of the range cannot wrap around).
    if (elements > kMaxElements || (static_cast<unsigned long long>(startVertex) + elements) * s0.stride + s0.offset >
                                       s0.buffer->data.bytes.size())
        return D3DERR_INVALIDCALL;
    if (!CanDraw()) return D3D_OK;
    DrawCall call{type, false, 0, 0, 0, startVertex, primitiveCount, static_cast<UINT>(elements)};
    renderer->Draw(call);
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) {
    DeviceLock lock(this);
    HRESULT hr = ValidateDraw(type, primitiveCount);
    if (FAILED(hr)) return hr;
    if (!deviceState.indices || !deviceState.streams[0].buffer) return D3DERR_INVALIDCALL;
    const unsigned long long elements = PrimitiveElements(type, primitiveCount);
    // Beyond this limit the cast to UINT in the DrawCall would cut the number short.
    if (elements > kMaxElements) return D3DERR_INVALIDCALL;
    // The vertex range the draw names must lie inside stream 0.
    const StreamBinding& s0 = deviceState.streams[0];
    // One past the last vertex, in signed 64 bits because the base may be negative: base -4,
    // minimum 4 and 100 vertices give a range from 0 up to 100.
    long long lastVertex = static_cast<long long>(baseVertexIndex) + minVertexIndex + numVertices;
    // Once the first vertex is known to be 0 or more, lastVertex cannot be negative, so the
    // unsigned cast keeps its value.
    if (baseVertexIndex + static_cast<long long>(minVertexIndex) < 0 ||
        (s0.stride &&
         static_cast<unsigned long long>(lastVertex) * s0.stride + s0.offset > s0.buffer->data.bytes.size()))
        return D3DERR_INVALIDCALL;
    UINT indexSize = deviceState.indices->format == D3DFMT_INDEX32 ? 4 : 2;
    // With startIndex 6 and 30 elements of 2 bytes, the index buffer must hold 72 bytes.
    if ((static_cast<unsigned long long>(startIndex) + elements) * indexSize > deviceState.indices->data.bytes.size())
        return D3DERR_INVALIDCALL;
    if (!CanDraw()) return D3D_OK;
    DrawCall call{type,        true,       baseVertexIndex, minVertexIndex,
                  numVertices, startIndex, primitiveCount,  static_cast<UINT>(elements)};
    renderer->Draw(call);
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) {
    if (!data || stride == 0) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Validation runs before the unbinding, so a call it refuses leaves stream 0 as it was.
    HRESULT hr = ValidateDraw(type, primitiveCount);
    if (FAILED(hr)) return hr;
    // As in Direct3D, a user-pointer draw leaves stream 0 unset.
    if (deviceState.streams[0].buffer) deviceState.streams[0].buffer->core.UnbindRef();
    deviceState.streams[0] = StreamBinding{};
    const unsigned long long elements = PrimitiveElements(type, primitiveCount);
    if (elements > kMaxElements) return D3DERR_INVALIDCALL;
    // Stream 0 is already empty here, so the binding state ends up the same on a lost device.
    if (!CanDraw()) return D3D_OK;
    DrawCall call{type, false, 0, 0, 0, 0, primitiveCount, static_cast<UINT>(elements)};
    // The vertices come from the caller's memory, so the start vertex in the call is 0.
    call.userVertices = data;
    call.userStride = stride;
    renderer->Draw(call);
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* data, UINT stride) {
    if (!data || !indexData || stride == 0 || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    HRESULT hr = ValidateDraw(type, primitiveCount);
    if (FAILED(hr)) return hr;
    if (deviceState.streams[0].buffer) deviceState.streams[0].buffer->core.UnbindRef();
    deviceState.streams[0] = StreamBinding{};
    // The indexed form also empties the index binding, so the program must set indices again
    // before DrawIndexedPrimitive.
    if (deviceState.indices) deviceState.indices->core.UnbindRef();
    deviceState.indices = nullptr;
    const unsigned long long elements = PrimitiveElements(type, primitiveCount);
    if (elements > kMaxElements) return D3DERR_INVALIDCALL;
    if (!CanDraw()) return D3D_OK;
    // Base vertex and start index are 0, because both user pointers already mark the start of
    // their data.
    DrawCall call{type, true, 0, minVertexIndex, numVertices, 0, primitiveCount, static_cast<UINT>(elements)};
    call.userVertices = data;
    call.userStride = stride;
    call.userIndices = indexData;
    call.userIndexFormat = indexFormat;
    renderer->Draw(call);
    return D3D_OK;
}

}  // namespace d3d9impl
