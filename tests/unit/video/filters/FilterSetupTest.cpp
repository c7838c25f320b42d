// IAMovieSetup through a filter mapper registered in the class table: the calls it gets, and
// that Register and Unregister report what went wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Win32System.h"
#include "tests/unit/video/filters/TestFilter.h"

namespace {

// A filter mapper that logs its calls and fails the call named in `failOn`.
struct FakeMapper : IFilterMapper {
    // Static because the mapper is created through the class table, so the test never holds the
    // instance. The fixture has to clear this state between tests.
    static inline std::vector<std::string> calls;
    // Compared with the full logged text, arguments included, so failing the filter registration
    // takes "RegisterFilter 6291456".
    static inline std::string failOn;
    static inline HRESULT failure = E_FAIL;
    // Instances not yet destroyed. TearDown expects zero, which catches a reference the filter
    // forgot to release.
    static inline int live = 0;
    // A new mapper has no references, so its creator must call AddRef before anything can release
    // it.
    LONG count = 0;
    FakeMapper() { ++live; }
    ~FakeMapper() override { --live; }

    // Logs the call before choosing the answer, so a call that fails is also in the list, as its
    // last entry if the caller stops there.
    HRESULT Answer(const std::string& call) {
        calls.push_back(call);
        return call == failOn ? failure : S_OK;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IFilterMapper || iid == IID_IUnknown) {
            *object = static_cast<IFilterMapper*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override {
        // Kept in a local because the object may be gone by the time the result is returned.
        const LONG left = --count;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT RegisterFilter(CLSID, LPCWSTR, DWORD merit) override {
        return Answer("RegisterFilter " + std::to_string(merit));
    }
    HRESULT RegisterFilterInstance(CLSID, LPCWSTR, CLSID*) override { return E_NOTIMPL; }
    // Of the four flags only the output one is logged, which is enough to tell the pin's
    // direction.
    HRESULT RegisterPin(CLSID, LPCWSTR, BOOL, BOOL output, BOOL, BOOL, CLSID, LPCWSTR) override {
        return Answer(output ? "RegisterPin output" : "RegisterPin input");
    }
    HRESULT RegisterPinType(CLSID, LPCWSTR, CLSID, CLSID subtype) override {
        return Answer(subtype == MEDIASUBTYPE_Avi ? "RegisterPinType avi" : "RegisterPinType other");
    }
    HRESULT UnregisterFilter(CLSID filter) override {
        return Answer(filter == kTestFilterClass ? "UnregisterFilter" : "UnregisterFilter other");
    }
    HRESULT UnregisterFilterInstance(CLSID) override { return E_NOTIMPL; }
    HRESULT UnregisterPin(CLSID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT EnumMatchingFilters(IEnumRegFilters**, DWORD, BOOL, CLSID, CLSID, BOOL, BOOL, CLSID, CLSID) override {
        return E_NOTIMPL;
    }
};

// Holds a temporary reference during the query. On success the caller's reference is the one left,
// and on a refused interface the Release deletes the mapper.
HRESULT CreateMapper(LPUNKNOWN, REFIID iid, LPVOID* object) {
    auto* mapper = new FakeMapper;
    mapper->AddRef();
    const HRESULT hr = mapper->QueryInterface(iid, object);
    mapper->Release();
    return hr;
}

// The value has its top bit set, which marks a failure, and does not fit a signed 32-bit literal,
// so it is written unsigned and converted.
constexpr HRESULT kAccessDenied = MakeHresult(0x80070005u);

// The order matters: the log is expected to show the AVI subtype first and then the other one.
const AMOVIESETUP_MEDIATYPE kTypes[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_Avi},
                                        {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG1System}};
// A writable array, since the pin description takes its name as a non-const string pointer.
char16_t kPinName[] = u"Output";
// The 2 is the length of kTypes and must change with it. TRUE is the output flag, which FakeMapper
// logs as "RegisterPin output".
const AMOVIESETUP_PIN kPins[] = {{kPinName, FALSE, TRUE, FALSE, FALSE, &GUID_NULL, nullptr, 2, kTypes}};
// The merit 0x00600000 is 6291456 in decimal, the number that appears in the log. The 1 is the
// length of kPins.
const AMOVIESETUP_FILTER kSetup = {&kTestFilterClass, u"Test", 0x00600000, 1, kPins};

struct SetupFixture : ::testing::Test {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    void SetUp() override {
        FakeMapper::calls.clear();
        FakeMapper::failOn.clear();
        FakeMapper::failure = E_FAIL;
        filter->setup = &kSetup;
    }
    // Takes the mapper out of the class table again, because RegisterWithoutAMapperReportsIt
    // depends on finding none there.
    void TearDown() override {
        ComUnregisterClass(CLSID_FilterMapper);
        EXPECT_EQ(FakeMapper::live, 0);
    }
};

TEST_F(SetupFixture, WithoutSetupDataNothingIsDone) {
    filter->setup = nullptr;
    // The mapper is available here, so the empty call list comes from the absent setup data and
    // not from a failed lookup.
    ASSERT_TRUE(ComRegisterClass(CLSID_FilterMapper, CreateMapper));
    EXPECT_EQ(filter->Register(), S_FALSE);
    EXPECT_EQ(filter->Unregister(), S_FALSE);
    EXPECT_TRUE(FakeMapper::calls.empty());
}

TEST_F(SetupFixture, RegisterDescribesTheFilterItsPinsAndTheirTypes) {
    ASSERT_TRUE(ComRegisterClass(CLSID_FilterMapper, CreateMapper));
    EXPECT_EQ(filter->Register(), S_OK);
    // An existing registration is removed first, then the filter, its pin and the pin's types are
    // added from the outside in.
    EXPECT_EQ(FakeMapper::calls,
              (std::vector<std::string>{"UnregisterFilter", "RegisterFilter 6291456", "RegisterPin output",
                                        "RegisterPinType avi", "RegisterPinType other"}));
    FakeMapper::calls.clear();
    EXPECT_EQ(filter->Unregister(), S_OK);
    EXPECT_EQ(FakeMapper::calls, (std::vector<std::string>{"UnregisterFilter"}));
}

TEST_F(SetupFixture, RegisterReturnsTheFailureAndStopsAtIt) {
    ASSERT_TRUE(ComRegisterClass(CLSID_FilterMapper, CreateMapper));
    FakeMapper::failOn = "RegisterPin output";
    FakeMapper::failure = kAccessDenied;
    EXPECT_EQ(filter->Register(), kAccessDenied);
    // The pin call being last shows that its two types were not attempted after it failed.
    EXPECT_EQ(FakeMapper::calls.back(), "RegisterPin output");

    // Not found counts as done, for both.
    FakeMapper::calls.clear();
    FakeMapper::failOn = "RegisterFilter 6291456";
    FakeMapper::failure = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(filter->Register(), S_OK);
    FakeMapper::failOn = "UnregisterFilter";
    EXPECT_EQ(filter->Unregister(), S_OK);
    // The failing call is still "UnregisterFilter" and only its code changes, so failures other
    // than not found do reach the caller.
    FakeMapper::failure = E_UNEXPECTED;
    EXPECT_EQ(filter->Unregister(), E_UNEXPECTED);
}

TEST_F(SetupFixture, RegisterWithoutAMapperReportsIt) {
    // No filter mapper in the class table.
    EXPECT_EQ(filter->Register(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(filter->Unregister(), REGDB_E_CLASSNOTREG);
    // The filter's own initialisation was undone: the thread is not initialised afterwards.
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
}

TEST(FilterSetupData, BrokenDescriptionsAreRefused) {
    // With both arguments null the answer is S_FALSE, so missing setup data is decided before the
    // mapper is looked at.
    EXPECT_EQ(RegisterFilterSetupData(nullptr, nullptr, true), S_FALSE);
    AMOVIESETUP_FILTER noClass = kSetup;
    noClass.clsID = nullptr;
    FakeMapper* mapper = new FakeMapper;
    mapper->AddRef();
    EXPECT_EQ(RegisterFilterSetupData(&kSetup, nullptr, true), E_POINTER);
    EXPECT_EQ(RegisterFilterSetupData(&noClass, mapper, true), E_POINTER);
    // Keeps the pin count of 1 while taking away the array, a description that contradicts itself.
    AMOVIESETUP_FILTER noPins = kSetup;
    noPins.lpPin = nullptr;
    EXPECT_EQ(RegisterFilterSetupData(&noPins, mapper, true), E_POINTER);
    mapper->Release();
}

}  // namespace
