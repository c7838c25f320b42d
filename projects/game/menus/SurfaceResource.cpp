/*
 * Builds a picture's surface from archive bytes, keeps it in step with the Direct3D device and
 * copies it to the back buffer. The constructor links two callbacks: device loss releases the
 * surface, and device reset maps the entry and goes through LoadFromStream again.
 */
#include "projects/game/menus/SurfaceResource.h"

#include <cstdint>
#include <memory>
#include <new>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/core/Callback.h"
#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Tex.h"

template class ResourceCache<SurfaceResource>;

SurfaceResource::SurfaceResource() {
    lostCallback = new MemberCallback<SurfaceResource>(this, &SurfaceResource::OnDeviceLost);
    resetCallback = new MemberCallback<SurfaceResource>(this, &SurfaceResource::OnDeviceReset);
    GetDeviceLostCallbacks()->Link(lostCallback);
    GetDeviceResetCallbacks()->Link(resetCallback);
}

SurfaceResource::~SurfaceResource() {
    OnDeviceLost();
    // Both callbacks hold this object's address, so they leave the lists before they are deleted.
    GetDeviceLostCallbacks()->Unlink(lostCallback);
    GetDeviceResetCallbacks()->Unlink(resetCallback);
    delete lostCallback;
    delete resetCallback;
}

bool SurfaceResource::LoadFromStream(ArchiveStream* stream) {
    if (!stream || !stream->entry) return false;
    const ArchiveEntry* source = stream->entry;
    const std::uint32_t size = source->uncompressedSize;
    const void* bytes = source->data;
    std::unique_ptr<std::uint8_t[]> buffer;
    // A compressed entry is unpacked into a buffer that lives until the decode below is done; a
    // plain one is read straight from its mapped data.
    if (source->flags & EntryFlagCompressed) {
        buffer.reset(new (std::nothrow) std::uint8_t[size ? size : 1]);
        if (!buffer || stream->Read(buffer.get(), size) == 0) return false;
        bytes = buffer.get();
    }
    IDirect3DDevice9* device = GetDevice();
    if (!device || !bytes || size == 0) return false;
    OnDeviceLost();  // a rebuild replaces any surface left from before
    // StretchRect to the back buffer needs a source in the default pool, which is why a device
    // reset destroys this surface.
    if (FAILED(device->CreateOffscreenPlainSurface(Width, Height, static_cast<D3DFORMAT>(GetScreenFormat()),
                                                   D3DPOOL_DEFAULT, &surface, nullptr))) {
        surface = nullptr;
        return false;
    }
    if (FAILED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes, size, nullptr, D3DX_DEFAULT, 0,
                                               nullptr))) {
        return false;  // the surface stays: the picture is black, as after a failed decode
    }
    return true;
}

bool SurfaceResource::OnDeviceLost() {
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
    return false;
}

bool SurfaceResource::OnDeviceReset() {
    if (!entry) return false;
    ArchiveManager* manager = ArchiveManager::Instance();
    if (!manager->MapEntry(entry)) return false;
    ArchiveStream stream(entry);
    // A failed decode leaves an undefined surface behind, so it is dropped here. The entry stays
    // mapped until the stream is closed.
    if (!LoadFromStream(&stream)) OnDeviceLost();
    stream.Close();
    manager->UnmapEntry(entry);
    // False comes back after success too; only the surface pointer tells whether the rebuild
    // worked.
    return false;
}

void DrawFullScreenPicture(const SurfaceResource* picture) {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    if (!picture || !picture->surface) return;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer) return;
    // The result is ignored: if the copy fails, the black from Clear stays.
    device->StretchRect(picture->surface, nullptr, backBuffer, nullptr, GetStretchRectFilter());
    // GetBackBuffer added a reference; left unreleased, it would make the next device reset fail.
    backBuffer->Release();
}
