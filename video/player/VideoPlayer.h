// Plays one video stored uncompressed in the data archive into the engine's device: a graph of
// the archive read filter (the entry's mapped bytes through a memory byte stream), the parser
// and decoder the graph inserts, and the video renderer in renderless mode handing its frames to
// a VideoAllocatorPresenter. DrawFrame stretches the latest frame into the back buffer. Only the
// picture plays: sound streams in the clip are left unconnected.
//
// The container follows the entry name's extension (after the last '\' or '/', from its last
// dot, exact case): ".avi" AVI, ".mov" QuickTime, anything else (".AVI" too) an MPEG-1 system
// stream.
//
// Threads: call everything from one thread (the game's). Lock/Unlock hold the presenter's lock
// around the caller's own device use; while the calling thread holds it, Play, Pause, Stop and
// Close answer VFW_E_WRONG_STATE, since they wait for the renderer's thread, which may be waiting
// for that lock.
#pragma once

#include <memory>
#include <string_view>

#include "platform/dshow/DShowGraph.h"
#include "video/com/MediaType.h"

class ArchiveStream;
struct ArchiveEntry;
class MemoryByteStream;
class ArchiveReadFilter;
class VideoAllocatorPresenter;
class Callback;

// The subtype for an entry name.
const GUID& VideoSubtypeForName(std::string_view name);

class VideoPlayer {
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Builds the graph, left stopped. False for a null stream, a compressed entry (before COM is
    // touched), no device, an entry that cannot be mapped, or any failing step; nothing is kept
    // then. A second Open closes and frees the first clip's set first.
    bool Open(ArchiveStream* stream);
    // S_OK without a graph; VFW_E_WRONG_STATE while this thread holds Lock.
    HRESULT Play();
    HRESULT Pause();
    HRESULT Stop();
    // Stops and releases the graph, then the read filter, the byte stream and the mapping.
    // VFW_E_WRONG_STATE (nothing done) while this thread holds Lock; S_OK otherwise.
    HRESULT Close();
    void DrawFrame(const RECT* destination);
    void RestoreRenderTarget();
    void Lock();
    void Unlock();

    // For tests and tools: the presenter and the graph's control, null while closed (not counted).
    VideoAllocatorPresenter* Presenter() const { return presenter; }
    IMediaControl* Control() const { return control; }
    bool IsOpen() const { return control != nullptr; }

private:
    bool Build();
    void ReleaseGraph();
    void FreeSource();
    bool HeldByCaller() const;
    bool OnDeviceLost();
    bool OnDeviceReset();

    ArchiveEntry* entry = nullptr;
    std::unique_ptr<MemoryByteStream> byteStream;
    ArchiveReadFilter* readFilter = nullptr;  // counted: the player's reference
    MediaType mediaType;
    IGraphBuilder* graph = nullptr;
    IBaseFilter* renderer = nullptr;
    IMediaControl* control = nullptr;
    IVMRSurfaceAllocator9* allocator = nullptr;
    VideoAllocatorPresenter* presenter = nullptr;  // the same object as allocator
    Callback* lostCallback = nullptr;              // linked on the device-lost list while a graph exists
    Callback* resetCallback = nullptr;             // linked on the device-reset list while a graph exists
    int lockDepth = 0;                             // Lock calls of the owning thread not yet undone
};
