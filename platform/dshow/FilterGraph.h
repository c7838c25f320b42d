// Our filter graph: filters added by the program, Render of a pull-model source pin (inserting
// one MediaDecoderFilter and connecting it to the renderer in the graph), IMediaControl over the
// filters' states and a reference clock on the monotonic system time. As published: Stop keeps
// the stream position and Run continues from it; a paused graph reports
// VFW_S_STATE_INTERMEDIATE until its renderer holds its first frame.
#pragma once

#include <mutex>
#include <vector>

#include "platform/dshow/GraphInternal.h"

class MediaDecoderFilter;
class VideoRendererFilter;

class SystemReferenceClock final : public IReferenceClock, public GraphObject {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    // 100 ns units of the monotonic clock.
    HRESULT GetTime(REFERENCE_TIME* time) override;
    // Not built: the renderer reads GetTime and waits for each frame's time itself, and nothing in
    // the program asks the clock for advice. The three answer E_NOTIMPL.
    HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event, DWORD_PTR* cookie) override {
        return E_NOTIMPL;
    }
    HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE semaphore,
                           DWORD_PTR* cookie) override {
        return E_NOTIMPL;
    }
    HRESULT Unadvise(DWORD_PTR cookie) override { return E_NOTIMPL; }
};

class FilterGraph final : public IGraphBuilder, public IMediaControl, public GraphObject {
public:
    FilterGraph();
    ~FilterGraph() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }

    // IFilterGraph
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** filters) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mediaType) override;
    HRESULT Reconnect(IPin* pin) override { return E_NOTIMPL; }
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override { return S_OK; }

    // IGraphBuilder
    HRESULT Connect(IPin* output, IPin* input) override { return ConnectDirect(output, input, nullptr); }
    // The source pin to a new decoder, the decoder to the graph's renderer.
    HRESULT Render(IPin* output) override;
    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override { return E_NOTIMPL; }
    HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override { return E_NOTIMPL; }
    HRESULT SetLogFile(DWORD_PTR file) override { return S_OK; }
    HRESULT Abort() override { return S_OK; }
    HRESULT ShouldOperationContinue() override { return S_OK; }

    // IDispatch: not offered.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID iid, LPWSTR* names, UINT count, LCID locale, DISPID* ids) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override {
        return E_NOTIMPL;
    }

    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG milliSecsTimeout, OAFilterState* state) override;
    HRESULT RenderFile(BSTR file) override { return E_NOTIMPL; }
    HRESULT AddSourceFilter(BSTR file, IDispatch** unknown) override { return E_NOTIMPL; }
    HRESULT get_FilterCollection(IDispatch** unknown) override { return E_NOTIMPL; }
    HRESULT get_RegFilterCollection(IDispatch** unknown) override { return E_NOTIMPL; }
    HRESULT StopWhenReady() override { return Stop(); }

private:
    VideoRendererFilter* FindRenderer();
    void StopLocked();
    HRESULT PauseLocked();
    REFERENCE_TIME ClockTime();

    std::recursive_mutex mutex;
    std::vector<IBaseFilter*> filters;          // counted, in the order they were added
    std::vector<MediaDecoderFilter*> decoders;  // also in filters
    SystemReferenceClock* clock = nullptr;      // counted
    FILTER_STATE state = State_Stopped;
    REFERENCE_TIME position = 0;  // stream time reached when last stopped or paused
    REFERENCE_TIME runStart = 0;  // clock time of stream time 0 while running
};
