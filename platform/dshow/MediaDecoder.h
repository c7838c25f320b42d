// The parser and decoder of our graph, on libavformat and libavcodec. Its input pin takes a
// pull-model connection (IAsyncReader, with the reader's allocator) from a source whose media
// type is a stream of a known container; the demuxer follows the subtype (AVI, QuickTime, or an
// MPEG-1 system stream) and reads the bytes through IAsyncReader alone. The first video stream
// is decoded on a thread that Pause and Run start and Stop ends (the demuxer keeps its place, so
// Run continues); other streams are skipped. Frames go to a FrameSink (the renderer).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dshow/GraphInternal.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;

class MediaDecoderFilter;

// Frames larger than this either way are refused before the decoder is opened.
constexpr int MaxDecodedDimension = 8192;

class MediaDecoderInputPin final : public IPin {
public:
    explicit MediaDecoderInputPin(MediaDecoderFilter* filter) : filter(filter) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) override { return E_UNEXPECTED; }
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mediaType) override { return E_NOTIMPL; }
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(LPWSTR* id) override { return E_NOTIMPL; }
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mediaType) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override { return E_NOTIMPL; }
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override { return S_OK; }

private:
    MediaDecoderFilter* filter;
};

class MediaDecoderFilter final : public IBaseFilter, public GraphObject {
public:
    MediaDecoderFilter();
    ~MediaDecoderFilter() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD milliSecsTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override { return S_OK; }
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    // Not built: our graph reaches the input pin through InputPin, and nothing in the program
    // enumerates the decoder's pins. Answers E_NOTIMPL.
    HRESULT EnumPins(IEnumPins** pins) override { return E_NOTIMPL; }
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* vendorInfo) override { return E_NOTIMPL; }

    IPin* InputPin() { return &inputPin; }
    // The decoded picture size of the connected stream (0 before a connection).
    int Width() const { return width; }
    int Height() const { return height; }
    // Frames go here once the filter runs; null detaches. The sink must outlive its attachment.
    void SetSink(FrameSink* frameSink);

private:
    friend class MediaDecoderInputPin;
    HRESULT Open(IPin* connector, const AM_MEDIA_TYPE& mediaType);
    void Close();
    void StartThread();
    void StopThread();
    void DecodeLoop();
    // The next decoded frame (owned), or null at the end of the stream.
    AVFrame* NextFrame();
    REFERENCE_TIME FrameTime(const AVFrame* frame);
    static int ReadBytes(void* opaque, unsigned char* buffer, int size);
    static std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence);

    MediaDecoderInputPin inputPin{this};
    std::mutex stateMutex;  // the state and the thread; the decoding fields belong to the thread while it runs
    FILTER_STATE state = State_Stopped;
    std::thread thread;
    std::atomic<bool> stopRequested{false};
    FrameSink* sink = nullptr;

    IPin* connected = nullptr;           // counted
    IAsyncReader* reader = nullptr;      // counted
    IMemAllocator* allocator = nullptr;  // counted: the reader's allocator of this connection
    LONGLONG readPosition = 0;
    LONGLONG totalLength = 0;
    AVIOContext* io = nullptr;          // owned: FFmpeg's C interface
    AVFormatContext* format = nullptr;  // owned
    AVCodecContext* codec = nullptr;    // owned
    AVPacket* packet = nullptr;         // owned
    int streamIndex = -1;
    int width = 0;
    int height = 0;
    bool draining = false;
    bool ended = false;
    AVFrame* pending = nullptr;  // a decoded frame the renderer did not take before a stop (owned)
    REFERENCE_TIME pendingStart = 0;
    REFERENCE_TIME firstTime = -1;
    REFERENCE_TIME lastTime = -1;
    REFERENCE_TIME frameDuration = 400000;
    IFilterGraph* graph = nullptr;  // not counted: the graph holds the filter
};
