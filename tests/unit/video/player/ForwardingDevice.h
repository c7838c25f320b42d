// A device that passes every call to a real one, except that reading its creation parameters can
// be made to fail: for the presenter's monitor check, which reads them.
#pragma once

#include "platform/d3d9/Direct3D9.h"

namespace videotest {

// Wraps a Direct3D device and hands calls on with their arguments unchanged, returning the inner
// device's answer. The exceptions are the IUnknown methods, which work on the wrapper's own
// identity and count, and GetCreationParameters, whose result a test can override. One reference
// to the inner device is held from constructor to destructor, so the inner device lives at least
// as long as the wrapper. An object must be made with new, because the last Release deletes it. No
// device state is kept here, so calls made on the inner device directly and calls made through the
// wrapper see the same state.
class ForwardingDevice final : public IDirect3DDevice9 {
public:
    // Holds a reference to inner; count 1.
    explicit ForwardingDevice(IDirect3DDevice9* inner) : inner(inner) { inner->AddRef(); }
    // A copy would share inner without an AddRef of its own, and the two destructors would then
    // release one reference twice.
    ForwardingDevice(const ForwardingDevice&) = delete;
    ForwardingDevice& operator=(const ForwardingDevice&) = delete;

    // Answered here and not by the inner device, which would return its own pointer and let the
    // caller get past the override of GetCreationParameters.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The pointer is already null at this point, so a refusal leaves nothing to release. Any
        // other interface is refused even if the inner device supports it, so a caller asking for
        // an extended device sees a plain one.
        if (iid != IID_IUnknown && iid != IID_IDirect3DDevice9) return E_NOINTERFACE;
        *object = this;
        // The caller owns this reference and ends it with Release.
        AddRef();
        return S_OK;
    }
    // A plain increment with no interlocking, so references must be added and released by one
    // thread at a time.
    ULONG AddRef() override { return ++count; }
    // The new count is kept in a local because the member is gone once the object is deleted: with
    // count 1, left becomes 0, the object is destroyed and 0 is returned.
    ULONG Release() override {
        const ULONG left = --count;
        if (left == 0) delete this;
        return left;
    }

    // With failCreationParameters the inner device's parameters are still written, but the call
    // answers D3DERR_INVALIDCALL: a caller that uses them without testing the result is caught.
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override {
        // The inner call comes first whatever the switch says, since it fills the structure. With
        // the switch on, its result is dropped, even if it was itself a failure; with it off, the
        // result is returned as it is.
        const HRESULT hr = inner->GetCreationParameters(parameters);
        return failCreationParameters ? D3DERR_INVALIDCALL : hr;
    }

    // A lost device is reported just as the inner device reports it; the wrapper has no lost state
    // of its own.
    HRESULT TestCooperativeLevel() override { return inner->TestCooperativeLevel(); }
    UINT GetAvailableTextureMem() override { return inner->GetAvailableTextureMem(); }
    HRESULT EvictManagedResources() override { return inner->EvictManagedResources(); }
    HRESULT GetDirect3D(IDirect3D9** direct3D) override { return inner->GetDirect3D(direct3D); }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return inner->GetDeviceCaps(caps); }
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override {
        return inner->GetDisplayMode(swapChain, mode);
    }
    // This resets the inner device. The caller's own structure is passed on, so values that
    // Direct3D writes back into it reach the caller, and the wrapper has nothing to renew
    // afterwards.
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override {
        return inner->Reset(presentationParameters);
    }
    // Null rectangles, window and region go through as null and keep their Direct3D meaning.
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override {
        return inner->Present(sourceRect, destRect, destWindowOverride, dirtyRegion);
    }
    // The reference on the returned surface belongs to the caller; the wrapper neither counts nor
    // remembers it.
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override {
        return inner->GetBackBuffer(swapChain, backBuffer, type, surface);
    }
    // Resources made here and in the create methods below belong to the inner device. Their
    // GetDevice therefore returns the inner pointer, not this wrapper: comparing the two finds
    // them different, and calls through that pointer are not affected by the failure switch.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override {
        return inner->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** vertexBuffer,
                               HANDLE* sharedHandle) override {
        return inner->CreateVertexBuffer(length, usage, fvf, pool, vertexBuffer, sharedHandle);
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override {
        return inner->CreateIndexBuffer(length, usage, format, pool, indexBuffer, sharedHandle);
    }
    // The multisample quality and the lockable flag are both plain integers, so exchanging them
    // would still compile; their order must match the interface.
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override {
        return inner->CreateRenderTarget(width, height, format, multiSample, multisampleQuality, lockable, surface,
                                         sharedHandle);
    }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override {
        return inner->CreateDepthStencilSurface(width, height, format, multiSample, multisampleQuality, discard,
                                                surface, sharedHandle);
    }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override {
        return inner->CreateOffscreenPlainSurface(width, height, format, pool, surface, sharedHandle);
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                    IDirect3DVertexDeclaration9** declaration) override {
        return inner->CreateVertexDeclaration(vertexElements, declaration);
    }
    // Both surfaces must come from the inner device or through this wrapper, which comes to the
    // same thing, since the inner device does the copy.
    HRESULT UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                          IDirect3DSurface9* destinationSurface, const POINT* destPoint) override {
        return inner->UpdateSurface(sourceSurface, sourceRect, destinationSurface, destPoint);
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destinationTexture) override {
        return inner->UpdateTexture(sourceTexture, destinationTexture);
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override {
        return inner->GetRenderTargetData(renderTarget, destSurface);
    }
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override {
        return inner->StretchRect(sourceSurface, sourceRect, destSurface, destRect, filter);
    }
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override {
        return inner->ColorFill(surface, rect, color);
    }
    // Binding is left to the inner device, which keeps whatever reference it needs; the wrapper
    // adds none.
    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override {
        return inner->SetRenderTarget(renderTargetIndex, renderTarget);
    }
    // As with the other getters that return an interface, a successful call gives the caller a
    // reference to release.
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override {
        return inner->GetRenderTarget(renderTargetIndex, renderTarget);
    }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override {
        return inner->SetDepthStencilSurface(newZStencil);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override {
        return inner->GetDepthStencilSurface(zStencilSurface);
    }
    // The pairing of BeginScene and EndScene is checked by the inner device alone, so a scene may
    // be begun through one pointer and ended through the other.
    HRESULT BeginScene() override { return inner->BeginScene(); }
    HRESULT EndScene() override { return inner->EndScene(); }
    // The parameter count hides the member of the same name: here it is the number of rectangles,
    // and the reference count is not touched.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        return inner->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        return inner->SetTransform(state, matrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        return inner->GetTransform(state, matrix);
    }
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        return inner->MultiplyTransform(state, matrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return inner->SetViewport(viewport); }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return inner->GetViewport(viewport); }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override { return inner->SetMaterial(material); }
    HRESULT GetMaterial(D3DMATERIAL9* material) override { return inner->GetMaterial(material); }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override { return inner->SetLight(index, light); }
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override { return inner->GetLight(index, light); }
    HRESULT LightEnable(DWORD index, BOOL enable) override { return inner->LightEnable(index, enable); }
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override { return inner->GetLightEnable(index, enable); }
    // Nothing is cached or filtered: setting the same value twice makes two calls on the inner
    // device.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        return inner->SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return inner->GetRenderState(state, value);
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override {
        return inner->GetTexture(stage, texture);
    }
    // A null texture is passed on as well, which unbinds the stage.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
        return inner->SetTexture(stage, texture);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        return inner->GetTextureStageState(stage, type, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        return inner->SetTextureStageState(stage, type, value);
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        return inner->GetSamplerState(sampler, type, value);
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        return inner->SetSamplerState(sampler, type, value);
    }
    HRESULT SetScissorRect(const RECT* rect) override { return inner->SetScissorRect(rect); }
    HRESULT GetScissorRect(RECT* rect) override { return inner->GetScissorRect(rect); }
    HRESULT SetSoftwareVertexProcessing(BOOL software) override { return inner->SetSoftwareVertexProcessing(software); }
    // The answer is a BOOL and not an HRESULT, so it must not be tested with the result macros.
    BOOL GetSoftwareVertexProcessing() override { return inner->GetSoftwareVertexProcessing(); }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override {
        return inner->DrawPrimitive(primitiveType, startVertex, primitiveCount);
    }
    // The base index is signed and may be negative. The four unsigned values after it could be
    // exchanged without a compiler error, so their order has to be kept.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override {
        return inner->DrawIndexedPrimitive(primitiveType, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                                           primitiveCount);
    }
    // The vertex data is passed by pointer and not copied here, so it has to stay valid until the
    // call returns.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData,
                            UINT vertexStreamZeroStride) override {
        return inner->DrawPrimitiveUP(primitiveType, primitiveCount, vertexStreamZeroData, vertexStreamZeroStride);
    }
    // Indices and vertices both arrive as untyped pointers, each followed by its own format or
    // stride; an exchange of the two pointers would compile.
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override {
        return inner->DrawIndexedPrimitiveUP(primitiveType, minVertexIndex, numVertices, primitiveCount, indexData,
                                             indexDataFormat, vertexStreamZeroData, vertexStreamZeroStride);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
        return inner->SetVertexDeclaration(declaration);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override {
        return inner->GetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(DWORD fvf) override { return inner->SetFVF(fvf); }
    HRESULT GetFVF(DWORD* fvf) override { return inner->GetFVF(fvf); }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return inner->SetVertexShader(shader); }
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override { return inner->GetVertexShader(shader); }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return inner->SetPixelShader(shader); }
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override { return inner->GetPixelShader(shader); }
    // The offset goes in by value here but comes back through a pointer in GetStreamSource, like
    // the stride.
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override {
        return inner->SetStreamSource(streamNumber, streamData, offsetInBytes, stride);
    }
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                            UINT* stride) override {
        return inner->GetStreamSource(streamNumber, streamData, offsetInBytes, stride);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override { return inner->SetIndices(indexData); }
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override { return inner->GetIndices(indexData); }

    // Off at first, so the wrapper is transparent until a test sets it. It is read on each call
    // and can be switched between two calls.
    bool failCreationParameters = false;

private:
    // Private, so code outside the class can neither delete the object nor put it on the stack;
    // Release is the way to end it. This gives back the reference taken in the constructor, which
    // destroys the inner device if it was the last one.
    ~ForwardingDevice() override { inner->Release(); }

    // Must not be null: the constructor calls AddRef on it without a test. It is set there and not
    // changed afterwards.
    IDirect3DDevice9* inner;
    // The first reference belongs to whoever made the object, so a single Release with no AddRef
    // before it destroys the wrapper.
    ULONG count = 1;
};

}  // namespace videotest
