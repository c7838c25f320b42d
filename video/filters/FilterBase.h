// The base of a DirectShow filter: its run state and clock, graph membership, pin lookup and
// enumeration (IBaseFilter, with IMediaFilter and IPersist) and setup (IAMovieSetup). A
// concrete filter supplies its pins (GetPinCount, GetPin) and owns the critical section that
// the filter and its pins share; every state change, the clock, the graph and pin lookup run
// under it. The lock is recursive: Run enters Pause while holding it.
#pragma once

#include <atomic>
#include <memory>

#include "platform/dshow/DShow.h"
#include "platform/win32/Win32System.h"
#include "video/com/ComObjectBase.h"

class PinBase;

class FilterBase : public ComObjectBase, public IBaseFilter, public IAMovieSetup {
public:
    FilterBase(const char* name, IUnknown* outer, CRITICAL_SECTION* lock, REFCLSID classId);
    ~FilterBase() override;

    // IID_IBaseFilter, IID_IMediaFilter and IID_IPersist give the IBaseFilter side,
    // IID_IAMovieSetup the setup side.
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IUnknown of every side: the owner's.
    HRESULT QueryInterface(REFIID iid, void** object) override { return OwnerQueryInterface(iid, object); }
    ULONG AddRef() override { return OwnerAddRef(); }
    ULONG Release() override { return OwnerRelease(); }

    // IPersist
    HRESULT GetClassID(CLSID* classId) override;

    // IMediaFilter
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD milliSecsTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    // IBaseFilter
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* vendorInfo) override;

    // IAMovieSetup: through the filter mapper with GetSetupData's description (S_FALSE without
    // one). Both return the failure of the mapper's creation or of a mapper call, except that
    // "not found" (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) counts as done.
    HRESULT Register() override;
    HRESULT Unregister() override;

    // The clock's time minus the start given to Run; VFW_E_NO_CLOCK without a clock.
    virtual HRESULT StreamTime(REFERENCE_TIME* time);
    // Raised whenever pins are added or removed, so that pin enumerators resynchronise.
    virtual LONG GetPinVersion();
    virtual int GetPinCount() = 0;
    // The pin at index, or null.
    virtual PinBase* GetPin(int index) = 0;
    virtual const AMOVIESETUP_FILTER* GetSetupData();

    // The state as the pins see it (read under the shared lock, which they hold).
    bool IsStopped() const { return state == State_Stopped; }
    bool IsActive() const { return state != State_Stopped; }

protected:
    void IncrementPinVersion() { pinVersion.fetch_add(1); }
    HRESULT SetupWithMapper(bool registering);

    FILTER_STATE state = State_Stopped;
    IReferenceClock* clock = nullptr;  // counted
    REFERENCE_TIME startTime = 0;
    CLSID classId;
    CRITICAL_SECTION* filterLock;          // the concrete filter's
    std::unique_ptr<WCHAR[]> name;         // from JoinFilterGraph, null when none
    IFilterGraph* graph = nullptr;         // not counted: the graph holds the filter
    IMediaEventSink* eventSink = nullptr;  // not counted, for the same reason
    std::atomic<LONG> pinVersion{1};
};

// Describes a filter to the mapper: UnregisterFilter first; when registering, RegisterFilter,
// then every pin (RegisterPin) with its media types (RegisterPinType); the first failure
// stops. Null setup: S_FALSE; null mapper or a description with a missing pointer: E_POINTER.
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) is answered as S_OK.
HRESULT RegisterFilterSetupData(const AMOVIESETUP_FILTER* setup, IFilterMapper* mapper, bool registering);
