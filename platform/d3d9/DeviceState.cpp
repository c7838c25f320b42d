// The device's targets, fixed-function state and vertex input setters.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/DeviceObjects.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

namespace {
// Starts from an all-zero matrix, so only the diagonal needs setting. GetTransform returns this
// for the blend matrices, which are not stored.
D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Returns a * b, rows of a against columns of b. The sum goes into a separate result because each
// element needs the unmodified inputs. Direct3D multiplies row vectors from the left, so a point
// sent through the product meets a first and b second.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
    if (index != 0) return D3DERR_INVALIDCALL;
    auto* s = static_cast<Surface*>(target);
    if (!s) return D3DERR_INVALIDCALL;  // render target 0 cannot be unset
    // Three kinds of surface qualify: a created render target, the back buffer, or a texture level
    // whose usage includes D3DUSAGE_RENDERTARGET. The container test is what tells a texture level
    // from a free-standing surface.
    if (s->kind != SurfaceKind::RenderTarget && s->kind != SurfaceKind::BackBuffer &&
        !(s->container && (s->core.usage & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    // The argument checks come first, so a refused call never takes the lock. From here to the
    // return the lock covers the binding and the viewport, scissor and counter that go with it.
    DeviceLock lock(this);
    SetTargetRef(deviceState.renderTarget, s);
    // Setting a render target resets the viewport to the whole of it.
    deviceState.viewport = {0, 0, s->width, s->height, 0.0f, 1.0f};
    // The scissor follows the target too: for a 256 x 128 target it becomes left 0, top 0, right
    // 256, bottom 128. A RECT holds edges and not a size, and its fields are signed, hence the
    // casts.
    deviceState.scissor = {0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
    // The viewport shares the counter of the matrices, so a back end comparing transformSerial
    // also notices the new viewport.
    ++deviceState.transformSerial;
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** target) {
    if (!target || index != 0) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (!deviceState.renderTarget) return D3DERR_NOTFOUND;
    // The reference added here belongs to the caller, who must release it. The same holds for the
    // other getters in this file that return an object.
    deviceState.renderTarget->AddRef();
    *target = deviceState.renderTarget;
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    auto* s = static_cast<Surface*>(surface);
    // Null is accepted here, unlike for render target 0, and leaves the device without a depth
    // buffer. The viewport is not touched.
    if (s && s->kind != SurfaceKind::DepthStencil) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    SetTargetRef(deviceState.depthStencil, s);
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (!deviceState.depthStencil) {
        *surface = nullptr;
        return D3DERR_NOTFOUND;
    }
    deviceState.depthStencil->AddRef();
    *surface = deviceState.depthStencil;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Each state maps to its own slot, and D3DTS_TEXTURE0 to D3DTS_TEXTURE7 to array indexes 0 to
    // 7. The blend matrices D3DTS_WORLD1 to D3DTS_WORLD3 succeed without being stored and return
    // before the counter moves, so they trigger no upload.
    if (state == D3DTS_WORLD)
        deviceState.world = *matrix;
    else if (state == D3DTS_VIEW)
        deviceState.view = *matrix;
    else if (state == D3DTS_PROJECTION)
        deviceState.projection = *matrix;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        deviceState.textureTransforms[state - D3DTS_TEXTURE0] = *matrix;
    else if (state >= D3DTS_WORLD1 && state <= D3DTS_WORLD3)
        return D3D_OK;  // blend matrices: not used
    else
        return D3DERR_INVALIDCALL;
    ++deviceState.transformSerial;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Mirrors the cases of SetTransform. The blend matrices read back as identity whatever was
    // set, because SetTransform drops them.
    if (state == D3DTS_WORLD)
        *matrix = deviceState.world;
    else if (state == D3DTS_VIEW)
        *matrix = deviceState.view;
    else if (state == D3DTS_PROJECTION)
        *matrix = deviceState.projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        *matrix = deviceState.textureTransforms[state - D3DTS_TEXTURE0];
    else if (state >= D3DTS_WORLD1 && state <= D3DTS_WORLD3)
        *matrix = Identity();
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    D3DMATRIX current;
    HRESULT hr = GetTransform(state, &current);
    if (FAILED(hr)) return hr;
    // The new matrix goes on the left, so it acts on a point before the current one. With a
    // current translation of 5 along x and a new scale of 2, x = 1 becomes 2 and then 7; the
    // opposite order would give 12.
    D3DMATRIX product = Multiply(*matrix, current);
    // Going through SetTransform also advances transformSerial. For a blend matrix the product is
    // dropped there and the call still succeeds.
    return SetTransform(state, &product);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    Surface* rt = deviceState.renderTarget;
    // The viewport must fit the current target, and touching the edge is allowed: on a 640-wide
    // target, X 600 with Width 40 passes and Width 41 fails. With no target bound there is nothing
    // to compare with. A refused viewport leaves the old one in force.
    if (rt && (viewport->X + viewport->Width > rt->width || viewport->Y + viewport->Height > rt->height))
        return D3DERR_INVALIDCALL;
    if (viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ) return D3DERR_INVALIDCALL;
    deviceState.viewport = *viewport;
    ++deviceState.transformSerial;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *viewport = deviceState.viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
    if (!material) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    deviceState.material = *material;
    // The material counts as lighting input, so it shares lightSerial with the lights.
    ++deviceState.lightSerial;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) {
    if (!material) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *material = deviceState.material;
    return D3D_OK;
}

namespace {
D3DLIGHT9 DefaultLight() {
    // The light that LightEnable creates for an index never set: white directional along +z.
    D3DLIGHT9 l{};
    // The value initialisation above leaves position, range, attenuation, specular and ambient at
    // zero; only these three fields differ.
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    return l;
}
}  // namespace

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    // The index sizes the list directly, so this limit also caps its memory at 4096 slots.
    if (index >= 4096) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Grows the list to reach the index and fills the gap with disabled default lights. Setting
    // light 5 on an empty list creates slots 0 to 5, and GetLight then succeeds for 0 to 4 as
    // well.
    if (deviceState.lights.size() <= index) deviceState.lights.resize(index + 1, LightSlot{DefaultLight(), false});
    // Only the description is replaced; a light that was enabled stays enabled.
    deviceState.lights[index].light = *light;
    ++deviceState.lightSerial;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
    if (!light) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (index >= deviceState.lights.size()) return D3DERR_INVALIDCALL;
    *light = deviceState.lights[index].light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    if (index >= 4096) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Enabling or disabling an index that was never set creates it with the default light, which
    // GetLight can then return.
    if (deviceState.lights.size() <= index) deviceState.lights.resize(index + 1, LightSlot{DefaultLight(), false});
    if (enable) {
        UINT active = 0;
        for (const LightSlot& l : deviceState.lights)
            if (l.enabled) ++active;
        // The limit applies only when a disabled light is switched on. With MaxActiveLights at 8
        // and eight lights on, a ninth is refused, but enabling one of the eight again succeeds.
        if (!deviceState.lights[index].enabled && active >= deviceCaps.MaxActiveLights) return D3DERR_INVALIDCALL;
    }
    deviceState.lights[index].enabled = enable != FALSE;
    ++deviceState.lightSerial;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    if (!enable) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (index >= deviceState.lights.size()) return D3DERR_INVALIDCALL;
    *enable = deviceState.lights[index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= D3D9_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    deviceState.renderStates[state] = value;
    // The counter moves even when the value is unchanged; it signals that a state was set, not
    // that it differs.
    ++deviceState.renderStateSerial;
    // The ambient colour is a render state that feeds the lighting, so both counters must move.
    // Otherwise a back end watching only lightSerial would keep lighting with the old colour.
    if (state == D3DRS_AMBIENT) ++deviceState.lightSerial;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state >= D3D9_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *value = deviceState.renderStates[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (!texture || stage >= D3D9_MAX_TEXTURE_STAGES) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *texture = deviceState.textures[stage];
    // The device's own binding is not a program reference, so the caller gets one of its own. An
    // empty stage yields null and still succeeds.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= D3D9_MAX_TEXTURE_STAGES) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    auto* t = static_cast<Texture*>(texture);
    // Setting the same texture again, or null on an empty stage, changes no counts.
    if (t == deviceState.textures[stage]) return D3D_OK;
    // Bindings use BindRef and UnbindRef, not AddRef and Release, so the program's count stays as
    // it was. The new texture is bound before the old one is let go, and the slot is overwritten
    // last, while its old pointer is still needed.
    if (t) t->core.BindRef();
    if (deviceState.textures[stage]) deviceState.textures[stage]->core.UnbindRef();
    deviceState.textures[stage] = t;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= D3D9_MAX_TEXTURE_STAGES || type >= D3D9_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *value = deviceState.stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= D3D9_MAX_TEXTURE_STAGES || type >= D3D9_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // DeviceState has no change counter for stage or sampler states, so a back end cannot learn of
    // this change from the serials.
    deviceState.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (!value || sampler >= D3D9_MAX_SAMPLERS || type >= D3D9_SAMPLER_STATE_COUNT) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *value = deviceState.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= D3D9_MAX_SAMPLERS || type >= D3D9_SAMPLER_STATE_COUNT) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    deviceState.samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
    if (!rect) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Holds until the next SetRenderTarget, which replaces it with the whole target.
    deviceState.scissor = *rect;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) {
    if (!rect) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *rect = deviceState.scissor;
    return D3D_OK;
}

HRESULT Device::SetSoftwareVertexProcessing(BOOL software) {
    DeviceLock lock(this);
    // A hardware-only device cannot switch to software processing.
    if (software && (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING)) return D3DERR_INVALIDCALL;
    // Stores exactly TRUE or FALSE, so the getter returns one of these whatever nonzero value came
    // in. Switching software processing off is accepted on every device.
    deviceState.softwareVertexProcessing = software ? TRUE : FALSE;
    return D3D_OK;
}

BOOL Device::GetSoftwareVertexProcessing() {
    DeviceLock lock(this);
    return deviceState.softwareVertexProcessing;
}

// ---------------------------------------------------------------------------------------------
HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    DeviceLock lock(this);
    auto* d = static_cast<VertexDeclaration*>(declaration);
    // Only the reference swap depends on the declaration being different. The vertex format below
    // is cleared in either case.
    if (d != deviceState.declaration) {
        if (d) d->core.BindRef();
        if (deviceState.declaration) deviceState.declaration->core.UnbindRef();
        deviceState.declaration = d;
    }
    // A declaration replaces the vertex format; a null one leaves none set.
    deviceState.fvf = 0;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    if (!declaration) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *declaration = deviceState.declaration;
    if (*declaration) (*declaration)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    DeviceLock lock(this);
    deviceState.fvf = fvf;
    // A nonzero format drops the declaration, and SetVertexDeclaration clears the format, so
    // neither setter leaves both in force. SetFVF(0) clears only the format and keeps the
    // declaration bound.
    if (fvf != 0 && deviceState.declaration) {
        deviceState.declaration->core.UnbindRef();
        deviceState.declaration = nullptr;
    }
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *fvf = deviceState.fvf;
    return D3D_OK;
}

// Shaders are never created in this system; only the fixed function (null) is accepted.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
// Null matches the setter, which accepts nothing else.
HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader) {
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    return D3D_OK;
}
HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader) {
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride) {
    if (stream >= kMaxStreams) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    auto* vb = static_cast<VertexBuffer*>(data);
    StreamBinding& slot = deviceState.streams[stream];
    // There is no early return for the same buffer, because offset and stride may still change.
    // Moving one buffer from offset 0 to 1024 must update the slot but leave its binding count
    // alone.
    if (vb != slot.buffer) {
        if (vb) vb->core.BindRef();
        if (slot.buffer) slot.buffer->core.UnbindRef();
    }
    // Runs after the counts are settled, since it overwrites the old buffer pointer. A null buffer
    // empties the slot but still records the offset and stride passed in.
    slot = {vb, offset, stride};
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** data, UINT* offset, UINT* stride) {
    // All three outputs are required, so a caller interested only in the buffer must still pass
    // pointers for offset and stride.
    if (stream >= kMaxStreams || !data || !offset || !stride) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    const StreamBinding& slot = deviceState.streams[stream];
    *data = slot.buffer;
    if (slot.buffer) slot.buffer->AddRef();
    *offset = slot.offset;
    *stride = slot.stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* data) {
    DeviceLock lock(this);
    auto* ib = static_cast<IndexBuffer*>(data);
    // Same order as for textures: bind the new buffer, unbind the old, then store. Null unbinds
    // the index buffer.
    if (ib != deviceState.indices) {
        if (ib) ib->core.BindRef();
        if (deviceState.indices) deviceState.indices->core.UnbindRef();
        deviceState.indices = ib;
    }
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** data) {
    if (!data) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    *data = deviceState.indices;
    if (*data) (*data)->AddRef();
    return D3D_OK;
}

}  // namespace d3d9impl
