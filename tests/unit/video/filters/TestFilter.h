// A concrete filter and pin over the bases for the tests: the filter owns its critical section
// and a list of pins; each pin offers a list of types, accepts a chosen set of subtypes, logs
// its state calls and can be told to fail them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "video/filters/FilterBase.h"
#include "video/filters/PinBase.h"

inline const CLSID kTestFilterClass = {0x7E570001, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kSubtypeA = {0xA0000001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kSubtypeB = {0xB0000002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kSubtypeC = {0xC0000003, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kFormatX = {0xF0000004, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A fully specified stream type of the given subtype.
inline MediaType StreamType(const GUID& subtype) {
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    type.subtype = subtype;
    type.formattype = kFormatX;
    return type;
}

class TestPin : public PinBase {
public:
    TestPin(FilterBase* filter, CRITICAL_SECTION* lock, const char16_t* name, PIN_DIRECTION direction,
            std::vector<std::string>* log)
        : PinBase("test pin", filter, lock, nullptr, name, direction), log(log) {}

    std::vector<MediaType> offered;
    std::vector<GUID> accepted;  // empty: every type
    HRESULT refusal = S_FALSE;   // CheckMediaType's answer for a type not accepted
    HRESULT activeResult = S_OK;
    HRESULT inactiveResult = S_OK;
    HRESULT runResult = S_OK;
    HRESULT completeResult = S_OK;
    std::function<void()> onActive;
    std::vector<GUID> checked;  // subtypes given to CheckMediaType
    int breaks = 0;
    std::vector<std::string>* log;

    HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) override {
        checked.push_back(type->subtype);
        if (accepted.empty()) return S_OK;
        for (const GUID& subtype : accepted) {
            if (subtype == type->subtype) return S_OK;
        }
        return refusal;
    }
    HRESULT GetMediaType(int position, MediaType* type) override {
        if (position < 0) return E_INVALIDARG;
        if (position >= static_cast<int>(offered.size())) return VFW_S_NO_MORE_ITEMS;
        return type->Set(offered[static_cast<std::size_t>(position)]);
    }
    HRESULT Active() override {
        Log("Active");
        if (onActive) onActive();
        return activeResult;
    }
    HRESULT Inactive() override {
        Log("Inactive");
        PinBase::Inactive();
        return inactiveResult;
    }
    HRESULT Run(REFERENCE_TIME start) override {
        Log("Run " + std::to_string(start));
        return runResult;
    }
    HRESULT CompleteConnect(IPin*) override { return completeResult; }
    HRESULT BreakConnect() override {
        ++breaks;
        return S_OK;
    }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }

    void ChangeTypes() { IncrementTypeVersion(); }
    const double& SegmentRate() const { return segmentRate; }

private:
    void Log(const std::string& what) {
        if (log == nullptr) return;
        std::string name;
        for (const char16_t* c = Name(); c != nullptr && *c != 0; ++c) name += static_cast<char>(*c);
        log->push_back(name + " " + what);
    }
};

class TestFilter : public FilterBase {
public:
    TestFilter() : FilterBase("test filter", nullptr, &section, kTestFilterClass) {
        InitializeCriticalSection(&section);
    }
    ~TestFilter() override {
        pins.clear();
        DeleteCriticalSection(&section);
    }

    // Adds a pin (named "0", "1", ... by default) and raises the pin version.
    TestPin* AddPin(PIN_DIRECTION direction = PINDIR_OUTPUT, const char16_t* name = nullptr) {
        std::u16string fallback = u"" + std::u16string(1, static_cast<char16_t>(u'0' + pins.size()));
        pins.push_back(
            std::make_unique<TestPin>(this, &section, name != nullptr ? name : fallback.c_str(), direction, &log));
        IncrementPinVersion();
        return pins.back().get();
    }
    // Removes the last pin; `announce` false keeps the pin version, as a filter that forgets to
    // raise it would.
    void RemoveLastPin(bool announce = true) {
        pins.pop_back();
        if (announce) IncrementPinVersion();
    }

    int GetPinCount() override { return static_cast<int>(pins.size()); }
    PinBase* GetPin(int index) override {
        if (index < 0 || index >= static_cast<int>(pins.size())) return nullptr;
        return pins[static_cast<std::size_t>(index)].get();
    }
    const AMOVIESETUP_FILTER* GetSetupData() override { return setup; }

    CRITICAL_SECTION* Lock() { return &section; }
    REFERENCE_TIME StartTime() const { return startTime; }
    IMediaEventSink* EventSink() const { return eventSink; }

    std::vector<std::string> log;
    const AMOVIESETUP_FILTER* setup = nullptr;

private:
    CRITICAL_SECTION section;
    std::vector<std::unique_ptr<TestPin>> pins;
};

// A filter made on the heap with the caller's reference, and the live count it started from.
struct FilterHandle {
    FilterHandle() : liveBefore(g_LiveComObjectCount.load()), filter(new TestFilter) { filter->AddRef(); }
    ~FilterHandle() {
        if (filter != nullptr) filter->Release();
    }
    LONG liveBefore;
    TestFilter* filter;
};
