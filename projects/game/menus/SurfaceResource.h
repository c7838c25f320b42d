// Full-screen pictures: a 1024 x 768 off-screen surface in the screen format made from a picture
// in the archive (any size is scaled to fit), stretched over the back buffer by the screens that
// show it. Surfaces live in the default pool, so each resource gives its surface up when the
// device is lost and builds it again from the archive after the reset. SurfaceCache shares them
// by file name like the other caches.
#pragma once

#include "engine/archive/ArchiveEntry.h"
#include "engine/archive/ResourceCache.h"

struct IDirect3DSurface9;
class Callback;

struct SurfaceResource {
    static constexpr unsigned Width = 1024;
    static constexpr unsigned Height = 768;

    ArchiveEntry* entry = nullptr;
    IDirect3DSurface9* surface = nullptr;  // null while released
    Callback* lostCallback = nullptr;      // owned by the device-lost list while linked
    Callback* resetCallback = nullptr;     // owned by the device-reset list while linked

    // Links both callbacks at the front of their lists; no surface yet.
    SurfaceResource();
    // Releases the surface, unlinks both callbacks and deletes them.
    ~SurfaceResource();
    SurfaceResource(const SurfaceResource&) = delete;
    SurfaceResource& operator=(const SurfaceResource&) = delete;

    // The cache's reader: the surface from the entry's picture. False when the bytes cannot be
    // read, there is no device, the surface cannot be made or the picture cannot be decoded.
    bool LoadFromStream(ArchiveStream* stream);
    // Device lost: the surface is released and the pointer cleared (a second call does nothing).
    bool OnDeviceLost();
    // Device reset: the entry is mapped and read again; a failure leaves no surface.
    bool OnDeviceReset();
};

using SurfaceCache = ResourceCache<SurfaceResource>;
extern template class ResourceCache<SurfaceResource>;

// Clears the back buffer to opaque black and, when the picture has a surface, stretches it over
// the whole back buffer.
void DrawFullScreenPicture(const SurfaceResource* picture);
