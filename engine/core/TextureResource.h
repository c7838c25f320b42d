// A managed-pool Direct3D texture made from an image file in the archive, shared through
// TextureCache (g_TextureCache).
#pragma once

#include "engine/archive/ArchiveEntry.h"
#include "engine/archive/ResourceCache.h"
#include "platform/d3dx9/D3DX9Tex.h"

struct IDirect3DTexture9;

struct TextureResource {
    ArchiveEntry* entry = nullptr;
    IDirect3DTexture9* texture = nullptr;  // null when none
    D3DXIMAGE_INFO info{};                 // the source image as the loader described it

    TextureResource() = default;
    ~TextureResource() { Release(); }
    TextureResource(const TextureResource&) = delete;
    TextureResource& operator=(const TextureResource&) = delete;

    // Builds the texture from the whole entry on the engine's device (size, format and a full
    // mip chain from the file, managed pool, default filters, no colour key). False when the
    // entry cannot be read, there is no device, or the bytes are not a readable image.
    bool LoadFromStream(ArchiveStream* stream);
    // Releases the texture and clears the pointer (the destroy step).
    void Release();
};

using TextureCache = ResourceCache<TextureResource>;
extern template class ResourceCache<TextureResource>;
inline TextureCache g_TextureCache;
