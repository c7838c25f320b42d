// The COM object base: counting, self-deletion, the live count and forwarding to the owner.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dshow/DShow.h"
#include "video/com/ComObjectBase.h"

namespace {

// An object with one further interface (IPersist) that forwards its IUnknown to the owner, as
// every filter-side interface does.
class PersistObject : public ComObjectBase, public IPersist {
public:
    PersistObject(IUnknown* outer, int* deletions) : ComObjectBase("persist", outer), deletions(deletions) {}
    ~PersistObject() override { ++*deletions; }

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IPersist) return ReturnInterface(static_cast<IPersist*>(this), object);
        return ComObjectBase::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT QueryInterface(REFIID iid, void** object) override { return OwnerQueryInterface(iid, object); }
    ULONG AddRef() override { return OwnerAddRef(); }
    ULONG Release() override { return OwnerRelease(); }
    HRESULT GetClassID(CLSID* classId) override {
        *classId = GUID_NULL;
        return S_OK;
    }

private:
    int* deletions;
};

// An outer object that aggregates an inner one: it counts for both and hands every interface
// it does not know to the inner object's non-delegating side.
struct FakeOuter : IUnknown {
    LONG count = 1;
    IUnknown* inner = nullptr;
    std::vector<IID> asked;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        asked.push_back(iid);
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    ~FakeOuter() override = default;
};

TEST(ComObjectBase, CountsAndDeletesItselfOnceAtZero) {
    const LONG liveBefore = g_LiveComObjectCount.load();
    int deletions = 0;
    auto* object = new PersistObject(nullptr, &deletions);
    EXPECT_EQ(g_LiveComObjectCount.load(), liveBefore + 1);
    EXPECT_EQ(object->GetReferenceCount(), 0);

    IUnknown* unknown = object->GetNonDelegatingUnknown();
    EXPECT_EQ(unknown->AddRef(), 1u);
    EXPECT_EQ(unknown->AddRef(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);  // leaves 1: returns 1
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(g_LiveComObjectCount.load(), liveBefore);
}

TEST(ComObjectBase, StandaloneObjectHasOneIdentityAndOneCount) {
    const LONG liveBefore = g_LiveComObjectCount.load();
    int deletions = 0;
    auto* object = new PersistObject(nullptr, &deletions);
    IUnknown* unknown = object->GetNonDelegatingUnknown();
    EXPECT_EQ(object->GetOwner(), unknown);

    IPersist* persist = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist, static_cast<IPersist*>(object));
    EXPECT_EQ(object->GetReferenceCount(), 1);

    // The interface's IUnknown is the object's: the same count and the same identity.
    EXPECT_EQ(persist->AddRef(), 2u);
    IUnknown* identity = nullptr;
    ASSERT_EQ(persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, unknown);
    EXPECT_EQ(object->GetReferenceCount(), 3);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(persist->QueryInterface(IID_IPin, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(persist->QueryInterface(IID_IPersist, nullptr), E_POINTER);
    EXPECT_EQ(object->GetReferenceCount(), 3);

    identity->Release();
    persist->Release();
    EXPECT_EQ(persist->Release(), 0u);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(g_LiveComObjectCount.load(), liveBefore);
}

TEST(ComObjectBase, AggregatedObjectForwardsEveryInterfaceToItsOuterUnknown) {
    const LONG liveBefore = g_LiveComObjectCount.load();
    FakeOuter outer;
    int deletions = 0;
    auto* object = new PersistObject(&outer, &deletions);
    outer.inner = object->GetNonDelegatingUnknown();
    EXPECT_EQ(object->GetOwner(), &outer);
    // The outer object holds the inner one by its non-delegating side.
    outer.inner->AddRef();

    IPersist* persist = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist, static_cast<IPersist*>(object));

    // AddRef, Release and QueryInterface on the inner interface reach the outer object's count
    // and its QueryInterface, not the inner object's.
    const LONG innerCount = object->GetReferenceCount();
    const LONG outerCount = outer.count;
    persist->AddRef();
    EXPECT_EQ(outer.count, outerCount + 1);
    persist->Release();
    EXPECT_EQ(outer.count, outerCount);
    EXPECT_EQ(object->GetReferenceCount(), innerCount);

    outer.asked.clear();
    IUnknown* identity = nullptr;
    ASSERT_EQ(persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    ASSERT_EQ(outer.asked.size(), 1u);
    EXPECT_EQ(outer.asked[0], IID_IUnknown);
    identity->Release();

    // The outer object ends the inner one through the non-delegating side.
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->GetReferenceCount(), 1);
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(g_LiveComObjectCount.load(), liveBefore);
}

}  // namespace
