/*
 * Turns an archive entry that holds an image file into a Direct3D texture. Compressed entries are
 * inflated into a temporary buffer, while others are read straight from the entry's own data; D3DX
 * parses either one, and the buffer is freed on return.
 */
#include "engine/core/TextureResource.h"

#include "engine/archive/ArchiveStream.h"
#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"

#include <memory>
#include <new>

// Pairs with the extern template in the header, so the cache's code is generated here.
template class ResourceCache<TextureResource>;

bool TextureResource::LoadFromStream(ArchiveStream* stream) {
    if (!stream || !stream->entry) {
        return false;
    }
    const ArchiveEntry* source = stream->entry;
    const std::uint32_t size = source->uncompressedSize;
    const void* bytes = source->data;
    std::unique_ptr<std::uint8_t[]> buffer;
    if (source->flags & EntryFlagCompressed) {
        // An empty entry still gets one byte, and a failed allocation gives null and so a failed
        // load.
        buffer.reset(new (std::nothrow) std::uint8_t[size ? size : 1]);
        // A failed inflate is a failed load, not an image made of whatever the buffer held.
        if (!buffer || stream->Read(buffer.get(), size) == 0) {
            return false;
        }
        bytes = buffer.get();
    }
    IDirect3DDevice9* device = GetDevice();
    if (!device || !bytes) {
        return false;
    }
    const HRESULT result =
        D3DXCreateTextureFromFileInMemoryEx(device, bytes, size, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture);
    if (FAILED(result)) {
        texture = nullptr;
        return false;
    }
    return true;
}

void TextureResource::Release() {
    // The null test lets the destructor run this again after an explicit Release.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
}
