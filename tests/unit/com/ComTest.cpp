// COM basics: Win32 codes as HRESULTs, per-thread initialisation, the class table and task memory.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/Com.h"
#include "platform/dshow/DShow.h"
#include "platform/win32/Win32System.h"

namespace {

TEST(ComHresult, Win32CodesBecomeFacilityWin32Failures) {
    struct Case {
        DWORD error;
        HRESULT expected;
    };
    const Case cases[] = {
        {ERROR_SUCCESS, S_OK},
        {ERROR_FILE_NOT_FOUND, MakeHresult(0x80070002u)},
        {ERROR_NOT_ENOUGH_MEMORY, MakeHresult(0x80070008u)},
        {ERROR_INVALID_PARAMETER, E_INVALIDARG},
        {0x00012345u, MakeHresult(0x80072345u)},  // only the low 16 bits are kept
        {0x80004005u, E_FAIL},                    // already an HRESULT failure
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HRESULT_FROM_WIN32(c.error), c.expected) << std::hex << c.error;
    }
}

TEST(ComInitialize, IsCountedPerThreadAndKeepsItsModel) {
    const LONG succeeded = ComSucceededInitializations();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoInitializeEx(reinterpret_cast<LPVOID>(1), COINIT_APARTMENTTHREADED), E_INVALIDARG);

    // Another thread starts uninitialised and may choose its own model.
    HRESULT other = E_FAIL;
    std::thread([&] {
        other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }).join();
    EXPECT_EQ(other, S_OK);

    CoUninitialize();
    CoUninitialize();
    // Both calls undone: the next one is the first again, and may change the model.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    // S_OK, S_FALSE, the other thread's S_OK and the last S_OK; the refusals are not counted.
    EXPECT_EQ(ComSucceededInitializations(), succeeded + 4);
}

// A minimal class for the table: one counted object that answers IUnknown only.
struct Counted : IUnknown {
    static inline int live = 0;
    ULONG count = 0;
    Counted() { ++live; }
    ~Counted() override { --live; }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override {
        const ULONG left = --count;
        if (left == 0) delete this;
        return left;
    }
};

HRESULT CreateCounted(LPUNKNOWN outer, REFIID iid, LPVOID* object) {
    Counted* created = new Counted;
    const HRESULT hr = created->QueryInterface(iid, object);
    if (FAILED(hr)) delete created;
    return hr;
}

const CLSID kTestClass = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
const CLSID kOtherClass = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 9}};

TEST(ComCreateInstance, CreatesRegisteredClassesOnly) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_TRUE(ComRegisterClass(kTestClass, CreateCounted));
    EXPECT_FALSE(ComRegisterClass(kTestClass, CreateCounted));
    EXPECT_FALSE(ComRegisterClass(kOtherClass, nullptr));

    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kOtherClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);

    // The creation function's answer comes through: a refused interface leaves nothing alive.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPin, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Counted::live, 0);

    ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
    EXPECT_EQ(Counted::live, 0);

    // Aggregation is only for IUnknown.
    Counted outer;
    EXPECT_EQ(CoCreateInstance(kTestClass, &outer, CLSCTX_INPROC_SERVER, IID_IPin, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(Counted::live, 1);  // only the outer one

    EXPECT_TRUE(ComUnregisterClass(kTestClass));
    EXPECT_FALSE(ComUnregisterClass(kTestClass));
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    CoUninitialize();
}

TEST(ComTaskMemory, BlocksAreUsableAndFailuresCanBeInjected) {
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, sizeof(AM_MEDIA_TYPE));  // the whole 64-bit structure fits
    CoTaskMemFree(block);
    CoTaskMemFree(nullptr);

    ComFailTaskAllocationsAfter(1);
    void* first = CoTaskMemAlloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
    EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
    // Only this thread is affected.
    void* elsewhere = nullptr;
    std::thread([&] { elsewhere = CoTaskMemAlloc(16); }).join();
    EXPECT_NE(elsewhere, nullptr);
    ComFailTaskAllocationsAfter(-1);
    void* again = CoTaskMemAlloc(16);
    EXPECT_NE(again, nullptr);
    CoTaskMemFree(first);
    CoTaskMemFree(elsewhere);
    CoTaskMemFree(again);
}

}  // namespace
