// What a filter and its pins report: interfaces and identity, pins counted through their
// filter, pin lookup, names, graph membership and null out pointers.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/video/filters/TestFilter.h"
#include "video/com/WideString.h"

namespace {

// A graph that also answers IMediaEventSink, counting the references it is given.
struct FakeGraph : IFilterGraph, IMediaEventSink {
    // Starts at zero because the graph is a local of the test, not a heap object. The number is
    // then exactly the references others still hold on it.
    LONG count = 0;
    // When false, QueryInterface refuses the event sink, as a graph without event support would.
    bool hasSink = true;
    // Answers for the event sink and nothing else, not even IUnknown or IFilterGraph. The struct
    // has two interface bases at different addresses, so the cast to IMediaEventSink is needed
    // before the pointer goes into a void*.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IMediaEventSink && hasSink) {
            *object = static_cast<IMediaEventSink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    // Reaching zero deletes nothing, since the test owns the graph on its stack.
    ULONG Release() override { return static_cast<ULONG>(--count); }
    HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT Disconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT SetDefaultSyncSource() override { return E_NOTIMPL; }
    HRESULT Notify(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
};

TEST(FilterInfo, FilterInterfacesShareOneIdentityAndCount) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    // The non-delegating unknown is the filter's COM identity, the pointer that every query for
    // IID_IUnknown has to lead back to.
    IUnknown* identity = filter->GetNonDelegatingUnknown();

    // These three interfaces form one inheritance chain, IBaseFilter from IMediaFilter from
    // IPersist, so a single pointer value serves for all of them.
    for (const IID* iid : {&IID_IBaseFilter, &IID_IMediaFilter, &IID_IPersist}) {
        void* object = nullptr;
        ASSERT_EQ(identity->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<IBaseFilter*>(filter));
        static_cast<IUnknown*>(object)->Release();
    }
    // IAMovieSetup is a separate base with its own pointer. Sharing one object is therefore shown
    // by asking it for IUnknown and comparing that with the identity.
    IAMovieSetup* setup = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IAMovieSetup, reinterpret_cast<void**>(&setup)), S_OK);
    EXPECT_EQ(setup, static_cast<IAMovieSetup*>(filter));
    IUnknown* back = nullptr;
    ASSERT_EQ(setup->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, identity);
    back->Release();
    setup->Release();
    // Starts non-null, so the null seen afterwards must have been written by the failing call.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(filter->QueryInterface(IID_IPin, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Each successful query above was paired with a Release, which leaves just the handle's
    // reference.
    EXPECT_EQ(filter->GetReferenceCount(), 1);

    CLSID classId = GUID_NULL;
    EXPECT_EQ(filter->GetClassID(&classId), S_OK);
    EXPECT_EQ(classId, kTestFilterClass);
    EXPECT_EQ(filter->GetClassID(nullptr), E_POINTER);
    LPWSTR vendor = nullptr;
    EXPECT_EQ(filter->QueryVendorInfo(&vendor), E_NOTIMPL);
}

TEST(FilterInfo, PinsAreCountedThroughTheirFilter) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* pin = filter->AddPin(PINDIR_OUTPUT, u"Output");
    // The filter and the pin each count as one live object.
    EXPECT_EQ(g_LiveComObjectCount.load(), handle.liveBefore + 2);

    // Querying the pin raises the filter's count from 1 to 2, so holding a pin interface keeps the
    // whole filter alive.
    IPin* asPin = nullptr;
    ASSERT_EQ(pin->GetNonDelegatingUnknown()->QueryInterface(IID_IPin, reinterpret_cast<void**>(&asPin)), S_OK);
    EXPECT_EQ(filter->GetReferenceCount(), 2);
    IQualityControl* quality = nullptr;
    ASSERT_EQ(asPin->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&quality)), S_OK);
    EXPECT_EQ(filter->GetReferenceCount(), 3);
    EXPECT_EQ(quality->SetSink(nullptr), S_OK);
    quality->Release();
    asPin->AddRef();
    // Dropping the quality interface went from 3 to 2, and AddRef on the pin took the filter back
    // to 3.
    EXPECT_EQ(filter->GetReferenceCount(), 3);
    asPin->Release();
    EXPECT_EQ(pin->GetReferenceCount(), 0);  // the pin keeps no count of its own

    // The last reference may be the pin's: the filter then goes, and its pin with it.
    handle.filter->Release();
    // The handle's reference was given up just above, so the pointer is cleared too.
    handle.filter = nullptr;
    // Both objects are still alive: of the two references, the one behind asPin remains.
    EXPECT_EQ(g_LiveComObjectCount.load(), handle.liveBefore + 2);
    EXPECT_EQ(asPin->Release(), 0u);
    EXPECT_EQ(g_LiveComObjectCount.load(), handle.liveBefore);
}

TEST(FilterInfo, PinsReportTheirFilterNameAndDirection) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* pin = filter->AddPin(PINDIR_OUTPUT, u"Output");
    filter->AddPin(PINDIR_INPUT, u"In");

    PIN_INFO info{};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(filter));
    EXPECT_EQ(std::u16string(info.achName), u"Output");
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    // QueryPinInfo hands out the filter with a reference of its own, which the caller must
    // release.
    EXPECT_EQ(filter->GetReferenceCount(), 2);
    info.pFilter->Release();

    LPWSTR id = nullptr;
    ASSERT_EQ(pin->QueryId(&id), S_OK);
    EXPECT_EQ(std::u16string(id), u"Output");
    // The id string is allocated for the caller, who frees it with the COM task allocator.
    CoTaskMemFree(id);

    IPin* found = nullptr;
    ASSERT_EQ(filter->FindPin(u"In", &found), S_OK);
    // Pins are indexed from zero in the order they were added, so index 1 is the second pin.
    EXPECT_EQ(found, static_cast<IPin*>(filter->GetPin(1)));
    found->Release();
    // "Out" is only the beginning of "Output", so this shows that the lookup compares whole names.
    // The non-null start value shows that a miss clears the out pointer.
    found = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(filter->FindPin(u"Out", &found), VFW_E_NOT_FOUND);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(filter->FindPin(nullptr, &found), E_POINTER);
    EXPECT_EQ(filter->GetReferenceCount(), 1);

    // Null out pointers.
    EXPECT_EQ(pin->QueryPinInfo(nullptr), E_POINTER);
    EXPECT_EQ(pin->QueryDirection(nullptr), E_POINTER);
    EXPECT_EQ(pin->QueryId(nullptr), E_POINTER);
    EXPECT_EQ(pin->ConnectedTo(nullptr), E_POINTER);
    EXPECT_EQ(pin->ConnectionMediaType(nullptr), E_POINTER);
    EXPECT_EQ(pin->QueryAccept(nullptr), E_POINTER);
    EXPECT_EQ(pin->EnumMediaTypes(nullptr), E_POINTER);
    EXPECT_EQ(filter->EnumPins(nullptr), E_POINTER);
    EXPECT_EQ(filter->FindPin(u"In", nullptr), E_POINTER);
    EXPECT_EQ(filter->QueryFilterInfo(nullptr), E_POINTER);
    IPin* pins = nullptr;
    ULONG count = 0;
    EXPECT_EQ(pin->QueryInternalConnections(&pins, &count), E_NOTIMPL);
    EXPECT_EQ(pin->EndOfStream(), S_OK);
    // The third argument is the rate, which the pin has to keep for SegmentRate to return below.
    EXPECT_EQ(pin->NewSegment(10, 20, 2.0), S_OK);
    EXPECT_EQ(pin->SegmentRate(), 2.0);
}

TEST(FilterInfo, JoiningAGraphKeepsNoReferenceAndNamesAreBounded) {
    // Declared before the handle so that it is destroyed after it: the test ends with the filter
    // still joined to this graph, without a reference to keep it alive.
    FakeGraph graph;
    FilterHandle handle;
    TestFilter* filter = handle.filter;

    FILTER_INFO info;
    // Filled with a visible character, so an empty name can only come from the call writing the
    // terminator.
    std::fill(std::begin(info.achName), std::end(info.achName), u'#');
    ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(info.achName[0], 0);  // no name: empty
    EXPECT_EQ(info.pGraph, nullptr);

    std::u16string longName(200, u'x');
    // The letters run through the alphabet and start again, so index 26 is 'a' and index 126 is
    // 'w'. A name cut at the wrong place or shifted would not compare equal.
    for (std::size_t i = 0; i < longName.size(); ++i) longName[i] = static_cast<char16_t>(u'a' + i % 26);
    ASSERT_EQ(filter->JoinFilterGraph(&graph, longName.c_str()), S_OK);
    EXPECT_EQ(graph.count, 0);  // the graph holds the filter, not the other way round
    // The graph's QueryInterface added a reference when it gave out the sink. The zero count above
    // therefore means that the filter released it and keeps a bare pointer.
    EXPECT_EQ(filter->EventSink(), static_cast<IMediaEventSink*>(&graph));

    ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
    // The array holds 128 characters: the first 127 of the 200 are kept and the last place goes to
    // the terminator.
    EXPECT_EQ(std::u16string(info.achName), longName.substr(0, 127));
    EXPECT_EQ(info.achName[127], 0);
    EXPECT_EQ(info.pGraph, static_cast<IFilterGraph*>(&graph));
    // Unlike the filter's own pointer, the graph returned in the info is counted, hence the
    // Release that follows.
    EXPECT_EQ(graph.count, 1);
    info.pGraph->Release();

    // Leaving the graph clears the sink and the name.
    ASSERT_EQ(filter->JoinFilterGraph(nullptr, nullptr), S_OK);
    EXPECT_EQ(filter->EventSink(), nullptr);
    ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(info.achName[0], 0);
    EXPECT_EQ(info.pGraph, nullptr);

    // A graph without an event sink.
    graph.hasSink = false;
    // A graph that refuses the sink interface can still be joined, and the filter then has no
    // sink.
    ASSERT_EQ(filter->JoinFilterGraph(&graph, u"reader"), S_OK);
    EXPECT_EQ(filter->EventSink(), nullptr);
    EXPECT_EQ(graph.count, 0);
}

}  // namespace
