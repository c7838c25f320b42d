/*
 * Opens a container stream through IAsyncReader and decodes one video stream into timed frames for
 * a FrameSink. A connection runs Open, which builds reader, I/O context, demuxer and codec in that
 * order; Close takes them down. Pause or Run starts DecodeLoop on a thread, provided a sink is
 * set, and Stop ends it. The thread uses the decoding fields without stateMutex, so other code may
 * touch them only before it starts or after it is joined.
 */
#include "platform/dshow/MediaDecoder.h"

#include <cstring>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <mutex>

namespace {

// Reads of the demuxer come in blocks of this size.
constexpr int IoBufferSize = 32768;
// A timestamp further than this past the previous frame is taken as broken.
constexpr REFERENCE_TIME MaxFrameGap = 10LL * 10000000;
// One REFERENCE_TIME unit, 100 ns, as a fraction of a second.
constexpr AVRational ReferenceTimeBase = {1, 10000000};

// Gives libavformat's short name for the container. Null also serves as the refusal in
// QueryAccept, which runs before Open, so Open can use the name unchecked.
const char* DemuxerFor(const GUID& subtype) {
    if (subtype == MEDIASUBTYPE_Avi) return "avi";
    if (subtype == MEDIASUBTYPE_QTMovie) return "mov";
    if (subtype == MEDIASUBTYPE_MPEG1System) return "mpeg";
    return nullptr;
}

// The allocator the parser proposes to the reader: it has no buffers of its own and declines
// every property set, so the reader lends its own allocator (RequestAllocator's fallback).
class DecliningAllocator final : public IMemAllocator {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMemAllocator) return E_NOINTERFACE;
        *object = static_cast<IMemAllocator*>(this);
        return S_OK;  // lives on the stack of the caller of RequestAllocator: not counted
    }
    // Fixed counts: the object ends with Open's scope, and no Release may delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetProperties(ALLOCATOR_PROPERTIES*, ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT Commit() override { return E_NOTIMPL; }
    HRESULT Decommit() override { return E_NOTIMPL; }
    HRESULT GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_NOTIMPL; }
    HRESULT ReleaseBuffer(IMediaSample*) override { return E_NOTIMPL; }
};

}  // namespace

// ---- the input pin ----------------------------------------------------------------------

HRESULT MediaDecoderInputPin::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPin) {
        *object = static_cast<IPin*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The pin is a member of the filter and has no lifetime of its own, so a reference to the pin
// keeps the whole filter alive.
ULONG MediaDecoderInputPin::AddRef() { return filter->AddRef(); }
ULONG MediaDecoderInputPin::Release() { return filter->Release(); }

HRESULT MediaDecoderInputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) {
    if (!connector || !mediaType) return E_POINTER;
    // This mutex is not recursive and stays held through Open. A source must not call ConnectedTo
    // or Disconnect on this pin from the same thread meanwhile.
    std::lock_guard<std::mutex> lock(filter->stateMutex);
    if (filter->connected) return VFW_E_ALREADY_CONNECTED;
    if (filter->state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Compared with S_OK because the refusal, S_FALSE, is a success code that FAILED would let
    // through.
    if (QueryAccept(mediaType) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    return filter->Open(connector, *mediaType);
}

HRESULT MediaDecoderInputPin::Disconnect() {
    std::lock_guard<std::mutex> lock(filter->stateMutex);
    // Close frees what the decoding thread works on, so the filter has to be stopped first.
    if (filter->state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!filter->connected) return S_FALSE;
    filter->Close();
    return S_OK;
}

HRESULT MediaDecoderInputPin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    std::lock_guard<std::mutex> lock(filter->stateMutex);
    *pin = filter->connected;
    if (!*pin) return VFW_E_NOT_CONNECTED;
    (*pin)->AddRef();
    return S_OK;
}

HRESULT MediaDecoderInputPin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    std::memset(info, 0, sizeof(*info));
    // The caller receives a counted filter pointer and has to release it.
    info->pFilter = filter;
    filter->AddRef();
    info->dir = PINDIR_INPUT;
    const char16_t name[] = u"Input";
    // Copies 12 bytes: five characters and the terminating zero, two bytes each.
    std::memcpy(info->achName, name, sizeof(name));
    return S_OK;
}

HRESULT MediaDecoderInputPin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = PINDIR_INPUT;
    return S_OK;
}

HRESULT MediaDecoderInputPin::QueryAccept(const AM_MEDIA_TYPE* mediaType) {
    if (!mediaType) return E_POINTER;
    return mediaType->majortype == MEDIATYPE_Stream && DemuxerFor(mediaType->subtype) ? S_OK : S_FALSE;
}

// The pin proposes no type: the source's own type is the one to take.
HRESULT MediaDecoderInputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types) *types = nullptr;
    return E_NOTIMPL;
}

// ---- the filter ----------------------------------------------------------------------------

MediaDecoderFilter::MediaDecoderFilter() = default;

MediaDecoderFilter::~MediaDecoderFilter() {
    // The thread goes first, since Close frees the codec and demuxer it uses.
    StopThread();
    Close();
}

HRESULT MediaDecoderFilter::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter) {
        *object = static_cast<IBaseFilter*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT MediaDecoderFilter::GetClassID(CLSID* classId) {
    if (!classId) return E_POINTER;
    *classId = GUID_NULL;
    return S_OK;
}

HRESULT MediaDecoderFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    *clock = nullptr;
    return S_OK;
}

// The one pin answers to its name, "Input"; any other id is not found.
HRESULT MediaDecoderFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!pin) return E_POINTER;
    *pin = nullptr;
    if (!id) return E_POINTER;
    if (std::u16string_view(id) != u"Input") return VFW_E_NOT_FOUND;
    *pin = &inputPin;
    inputPin.AddRef();
    return S_OK;
}

HRESULT MediaDecoderFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    std::memset(info, 0, sizeof(*info));
    // The graph pointer is counted for the caller. The name stays empty because JoinFilterGraph
    // does not store it.
    info->pGraph = graph;
    if (graph) graph->AddRef();
    return S_OK;
}

HRESULT MediaDecoderFilter::JoinFilterGraph(IFilterGraph* newGraph, LPCWSTR name) {
    std::lock_guard<std::mutex> lock(stateMutex);
    // A counted pointer here would form a cycle with the graph's reference to the filter, and
    // neither would be freed. The graph passes null when the filter leaves.
    graph = newGraph;
    return S_OK;
}

void MediaDecoderFilter::SetSink(FrameSink* frameSink) {
    std::lock_guard<std::mutex> lock(stateMutex);
    // DecodeLoop reads this pointer without the lock, so it should change only while no thread
    // runs.
    sink = frameSink;
}

HRESULT MediaDecoderFilter::Stop() {
    std::lock_guard<std::mutex> lock(stateMutex);
    // Joining under stateMutex works because the decoding loop never takes that mutex.
    StopThread();
    state = State_Stopped;
    return S_OK;
}

HRESULT MediaDecoderFilter::Pause() {
    std::lock_guard<std::mutex> lock(stateMutex);
    // Decoding begins already in pause, so the sink can hold a first frame before the graph runs.
    StartThread();
    state = State_Paused;
    return S_OK;
}

HRESULT MediaDecoderFilter::Run(REFERENCE_TIME start) {
    std::lock_guard<std::mutex> lock(stateMutex);
    // After a pause the thread exists and this does nothing. The start time is not needed, as
    // frames carry stream time.
    StartThread();
    state = State_Running;
    return S_OK;
}

HRESULT MediaDecoderFilter::GetState(DWORD milliSecsTimeout, FILTER_STATE* current) {
    if (!current) return E_POINTER;
    std::lock_guard<std::mutex> lock(stateMutex);
    *current = state;
    return S_OK;
}

void MediaDecoderFilter::StartThread() {
    // Starting is skipped silently and the filter still changes state. The joinable test comes
    // first, so the thread's own flag, ended, is read only after a join.
    if (thread.joinable() || !connected || !sink || ended) return;
    // Cleared before the thread exists; a flag left from the last stop would end the loop at once.
    stopRequested = false;
    thread = std::thread([this] { DecodeLoop(); });
}

void MediaDecoderFilter::StopThread() {
    if (!thread.joinable()) return;
    // The flag is set before the wake-up, so a Deliver that waits on a full queue sees it when it
    // looks again.
    stopRequested = true;
    if (sink) sink->WakeSenders();
    thread.join();
}

// ---- opening the stream --------------------------------------------------------------------

int MediaDecoderFilter::ReadBytes(void* opaque, unsigned char* buffer, int size) {
    auto* self = static_cast<MediaDecoderFilter*>(opaque);
    if (size <= 0) return 0;
    // libavformat expects AVERROR_EOF at the end, not a count of 0.
    if (self->readPosition >= self->totalLength) return AVERROR_EOF;
    const LONGLONG left = self->totalLength - self->readPosition;
    // Cuts the last block to what is left: of 100,000 bytes, a read at 98,304 gets 1,696 instead
    // of 32,768. The position moves only after a successful read.
    const LONG count = static_cast<LONG>(left < size ? left : size);
    if (FAILED(self->reader->SyncRead(self->readPosition, count, buffer))) return AVERROR(EIO);
    self->readPosition += count;
    return count;
}

std::int64_t MediaDecoderFilter::SeekBytes(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MediaDecoderFilter*>(opaque);
    // AVSEEK_FORCE is a flag added to the mode and would spoil the comparisons below.
    whence &= ~AVSEEK_FORCE;
    // A question for the length only; the position stays.
    if (whence == AVSEEK_SIZE) return self->totalLength;
    LONGLONG target = offset;
    if (whence == SEEK_CUR)
        target = self->readPosition + offset;
    else if (whence == SEEK_END)
        target = self->totalLength + offset;
    else if (whence != SEEK_SET)
        return -1;
    // The end itself is a valid target, and the next read there reports the end. With length
    // 1,000, SEEK_END and -128 lead to 872. Nothing is read here.
    if (target < 0 || target > self->totalLength) return -1;
    self->readPosition = target;
    return target;
}

HRESULT MediaDecoderFilter::Open(IPin* connector, const AM_MEDIA_TYPE& mediaType) {
    // A clip is outside input: its faults come back as results, not as lines on the console.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // Nothing is held yet at this point, so this failure returns without Close; the later ones all
    // go through it.
    if (FAILED(connector->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader))) || !reader) {
        reader = nullptr;
        return VFW_E_NO_TRANSPORT;
    }
    connected = connector;
    connected->AddRef();
    // Asks for one buffer of a block's size, with alignment 1 and no prefix.
    ALLOCATOR_PROPERTIES wanted = {1, IoBufferSize, 1, 0};
    LONGLONG available = 0;
    DecliningAllocator proposed;
    HRESULT hr = reader->RequestAllocator(&proposed, &wanted, &allocator);
    if (SUCCEEDED(hr)) hr = reader->Length(&totalLength, &available);
    // Both I/O callbacks work from the total length, so an empty stream is refused.
    if (FAILED(hr) || totalLength <= 0) {
        Close();
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    }
    readPosition = 0;
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    io = buffer ? avio_alloc_context(buffer, IoBufferSize, 0, this, &ReadBytes, nullptr, &SeekBytes) : nullptr;
    // The I/O context owns the buffer only once it has been created; until then it must be freed
    // here.
    if (!io) av_free(buffer);
    format = io ? avformat_alloc_context() : nullptr;
    if (!format) {
        Close();
        return E_OUTOFMEMORY;
    }
    format->pb = io;
    // Tells libavformat that the I/O context is ours, so closing the input leaves it for Close to
    // free.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* demuxer = av_find_input_format(DemuxerFor(mediaType.subtype));
    if (avformat_open_input(&format, nullptr, demuxer, nullptr) < 0) {
        format = nullptr;  // freed by the failed open
        Close();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        Close();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const AVCodec* decoder = nullptr;
    // The library picks the stream together with a decoder for it; a negative index means it found
    // none.
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    const AVCodecParameters* parameters = streamIndex >= 0 ? format->streams[streamIndex]->codecpar : nullptr;
    // Sizes of 1 to 8192 pass in each direction; 0 or 8193 is refused before any codec memory is
    // taken.
    if (!decoder || !parameters || parameters->width <= 0 || parameters->height <= 0 ||
        parameters->width > MaxDecodedDimension || parameters->height > MaxDecodedDimension) {
        Close();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    codec = avcodec_alloc_context3(decoder);
    packet = av_packet_alloc();
    if (!codec || !packet || avcodec_parameters_to_context(codec, parameters) < 0) {
        Close();
        return E_OUTOFMEMORY;
    }
    // Keeps the decoding on the filter's own thread.
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
        Close();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const AVStream* stream = format->streams[streamIndex];
    const AVRational rate = av_guess_frame_rate(format, format->streams[streamIndex], nullptr);
    // The duration is the inverse of the rate: 25/1 gives 400,000 units, 30000/1001 gives 333,667
    // after rounding.
    if (rate.num > 0 && rate.den > 0) frameDuration = av_rescale_q(1, av_inv_q(rate), ReferenceTimeBase);
    // Falls back to 40 ms, or 25 frames a second. FrameTime needs a positive step to keep its
    // times rising.
    if (frameDuration <= 0 || frameDuration > MaxFrameGap) frameDuration = 400000;
    (void)stream;
    // Set last, so a failed connection leaves the size at 0.
    width = parameters->width;
    height = parameters->height;
    return S_OK;
}

// Copes with a half-built connection and with repeated calls, since each pointer may be null and
// is null afterwards. The thread must have ended.
void MediaDecoderFilter::Close() {
    if (pending) av_frame_free(&pending);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    // Closed before the I/O context, which the demuxer refers to until then.
    if (format) avformat_close_input(&format);
    if (io) {
        // Freed through the context because libavformat may have replaced the buffer that Open
        // allocated.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    if (allocator) allocator->Release();
    if (reader) reader->Release();
    if (connected) connected->Release();
    allocator = nullptr;
    reader = nullptr;
    connected = nullptr;
    streamIndex = -1;
    width = height = 0;
    // Clearing ended lets a new connection start a thread again.
    draining = ended = false;
    firstTime = lastTime = -1;
}

// ---- decoding ------------------------------------------------------------------------------

REFERENCE_TIME MediaDecoderFilter::FrameTime(const AVFrame* frame) {
    REFERENCE_TIME time = -1;
    const int64_t stamp = frame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE) {
        // The first stamp becomes time 0. With a time base of 1/25, stamp 10 is 4,000,000 and is
        // kept as firstTime; stamp 11 is 4,400,000 and yields 400,000.
        time = av_rescale_q(stamp, format->streams[streamIndex]->time_base, ReferenceTimeBase);
        if (firstTime < 0) firstTime = time;
        time -= firstTime;
    }
    // No stamp, one going back, or one that jumps far ahead: one frame after the last.
    if (lastTime >= 0 && (time < 0 || time <= lastTime || time > lastTime + MaxFrameGap))
        time = lastTime + frameDuration;
    // Reached with a negative time only for a first frame without a stamp.
    if (time < 0) time = 0;
    // Keeps the corrected time, so the next frame is measured against what was handed out. After
    // 800,000 with a duration of 400,000, a frame without a stamp gets 1,200,000.
    lastTime = time;
    return time;
}

AVFrame* MediaDecoderFilter::NextFrame() {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return nullptr;
    while (!stopRequested) {
        // Asks for a frame before feeding a packet, because one packet may yield no frame or
        // several.
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            if (frame->width > 0 && frame->height > 0 && frame->format >= 0) return frame;
            av_frame_unref(frame);
            continue;
        }
        if (received != AVERROR(EAGAIN)) break;  // the end, or a decoder that cannot go on
        if (draining) break;
        const int read = av_read_frame(format, packet);
        // A read error is treated like the end of the file: what was decoded so far still comes
        // out.
        if (read < 0) {
            draining = true;
            // The null packet makes the decoder give up the frames it holds back for reordering.
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        // A packet the decoder refuses is skipped: the next key frame recovers.
        if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet);
        // The packet is reused, so its data is dropped each round, also for packets of other
        // streams.
        av_packet_unref(packet);
    }
    // Null means a stop as well as the end; DecodeLoop tells them apart by stopRequested.
    av_frame_free(&frame);
    return nullptr;
}

void MediaDecoderFilter::DecodeLoop() {
    while (!stopRequested) {
        // A frame refused at the last stop goes first, with the start time it already has, so
        // resuming skips nothing.
        if (!pending) {
            pending = NextFrame();
            if (!pending) {
                // Without this test a stop would be recorded as the end, and StartThread would
                // refuse to resume.
                if (stopRequested) return;
                ended = true;
                sink->EndOfStream();
                return;
            }
            // Called once for each frame, since every call moves lastTime on.
            pendingStart = FrameTime(pending);
        }
        // On false the frame stays in pending, for the next start or for Close to free.
        if (!sink->Deliver(pending, pendingStart, pendingStart + frameDuration, stopRequested)) return;
        // The sink owns the frame now; the pointer is cleared without freeing it.
        pending = nullptr;
    }
}
