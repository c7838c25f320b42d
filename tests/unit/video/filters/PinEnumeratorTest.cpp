// The pin and media-type enumerators: order, counts, skipping, clones and the resynchronising
// on a version change; what they hand out and what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/unit/video/filters/TestFilter.h"

namespace {

// Drives the pin and media-type enumerators of a TestFilter through their COM interfaces and
// checks results, output arrays and reference counts. NextPins cuts its array down to the fetched
// count, and its pins still carry their references, so a test compares the vector first and then
// passes it to ReleaseAll. The 99 in fetched makes a Next that leaves the count unwritten show up
// as a wrong length. A final filter count of 1 means that only the FilterHandle's reference is
// left.
std::vector<IPin*> NextPins(IEnumPins* pins, ULONG n, HRESULT expected) {
    std::vector<IPin*> out(n + 1, nullptr);
    ULONG fetched = 99;
    EXPECT_EQ(pins->Next(n, out.data(), &fetched), expected);
    out.resize(fetched);
    return out;
}

void ReleaseAll(const std::vector<IPin*>& pins) {
    for (IPin* pin : pins) pin->Release();
}

TEST(PinEnumerator, ListsThePinsInOrderAndCountsItsFilter) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* p0 = filter->AddPin();
    TestPin* p1 = filter->AddPin();
    TestPin* p2 = filter->AddPin();

    IEnumPins* pins = nullptr;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    EXPECT_EQ(filter->GetReferenceCount(), 2);  // the enumerator holds the filter

    std::vector<IPin*> got = NextPins(pins, 2, S_OK);
    EXPECT_EQ(got, (std::vector<IPin*>{p0, p1}));
    ReleaseAll(got);
    // The position is 2 of 3, so asking for two delivers p2 alone, and S_FALSE reports the
    // shortfall.
    got = NextPins(pins, 2, S_FALSE);  // one left
    EXPECT_EQ(got, (std::vector<IPin*>{p2}));
    ReleaseAll(got);
    EXPECT_TRUE(NextPins(pins, 1, S_FALSE).empty());

    // Without a fetched count only one pin may be asked for.
    IPin* one[2] = {};
    // Without a count the caller could not tell how many of several entries were filled; for a
    // single pin the result alone says it.
    EXPECT_EQ(pins->Next(2, one, nullptr), E_INVALIDARG);
    EXPECT_EQ(pins->Next(1, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Next(1, one, nullptr), S_OK);
    EXPECT_EQ(one[0], static_cast<IPin*>(p0));
    one[0]->Release();

    // Skip moves only when enough pins are left.
    EXPECT_EQ(pins->Skip(3), S_FALSE);
    // One pin is taken and two are left, so the refused Skip(3) must leave the position at 1;
    // Skip(1) then moves it to 2, and p2 comes next.
    EXPECT_EQ(pins->Skip(1), S_OK);
    got = NextPins(pins, 1, S_OK);
    EXPECT_EQ(got, (std::vector<IPin*>{p2}));
    ReleaseAll(got);

    // A clone goes on from the same place.
    EXPECT_EQ(pins->Reset(), S_OK);
    ReleaseAll(NextPins(pins, 1, S_OK));
    IEnumPins* clone = nullptr;
    ASSERT_EQ(pins->Clone(&clone), S_OK);
    got = NextPins(clone, 3, S_FALSE);
    EXPECT_EQ(got, (std::vector<IPin*>{p1, p2}));
    ReleaseAll(got);
    // Each enumerator has its own count, so both releases reach zero, and each gives back its own
    // hold on the filter.
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(pins->Release(), 0u);
    EXPECT_EQ(filter->GetReferenceCount(), 1);
}

TEST(PinEnumerator, AVersionChangeRestartsWithoutRepeatingAPin) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* p0 = filter->AddPin();
    TestPin* p1 = filter->AddPin();
    IEnumPins* pins = nullptr;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    ReleaseAll(NextPins(pins, 1, S_OK));  // p0 handed out

    // AddPin raises the filter's pin version, which puts the existing enumerator out of date.
    TestPin* p2 = filter->AddPin();
    IEnumPins* clone = nullptr;
    EXPECT_EQ(pins->Clone(&clone), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(pins->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);

    // Next starts again from the first pin and passes over p0.
    std::vector<IPin*> got = NextPins(pins, 5, S_FALSE);
    // Five are asked for and three pins exist; without p0 two are delivered, hence S_FALSE above.
    EXPECT_EQ(got, (std::vector<IPin*>{p1, p2}));
    ReleaseAll(got);
    EXPECT_EQ(pins->Reset(), S_OK);
    // p0 comes again here: Reset also forgets which pins were already handed out.
    got = NextPins(pins, 3, S_OK);
    EXPECT_EQ(got, (std::vector<IPin*>{p0, p1, p2}));
    ReleaseAll(got);
    pins->Release();
}

TEST(PinEnumerator, APinGoneWithoutAVersionChangeHandsOutNothing) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    filter->AddPin();
    filter->AddPin();
    IEnumPins* pins = nullptr;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    // With false the pin version stays as it was, so only the null that GetPin(1) now returns can
    // reveal the missing pin.
    filter->RemoveLastPin(false);
    // The first pin was taken before the gap was found: it is given back, not left counted.
    IPin* got[2] = {};
    ULONG fetched = 99;
    EXPECT_EQ(pins->Next(2, got, &fetched), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(got[0], nullptr);
    // A reference to a pin counts on its filter, so a first pin not given back would make this 3.
    EXPECT_EQ(filter->GetReferenceCount(), 2);  // the caller's and the enumerator's only
    EXPECT_EQ(pins->Reset(), S_OK);
    // After the reset the enumerator goes by the one pin that remains: two asked for, one
    // delivered, S_FALSE instead of an error.
    ASSERT_EQ(pins->Next(2, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);  // the first pin is handed out after a reset
    got[0]->Release();
    pins->Release();
}

TEST(PinEnumerator, EnumeratorInterfaces) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* pin = filter->AddPin();
    IEnumPins* pins = nullptr;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);

    void* object = nullptr;
    EXPECT_EQ(pins->QueryInterface(IID_IEnumPins, &object), S_OK);
    EXPECT_EQ(object, pins);
    // Gives back the reference that the successful QueryInterface added.
    pins->Release();
    EXPECT_EQ(types->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, types);
    types->Release();
    // A non-null start value shows that a refused QueryInterface clears the pointer.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(pins->QueryInterface(IID_IEnumMediaTypes, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(types->QueryInterface(IID_IEnumMediaTypes, nullptr), E_POINTER);
    EXPECT_EQ(pins->Release(), 0u);
    EXPECT_EQ(types->Release(), 0u);
    EXPECT_EQ(filter->GetReferenceCount(), 1);
}

TEST(MediaTypeEnumerator, HandsOutWholeTypesThatTheCallerFrees) {
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* pin = filter->AddPin();
    static const char kFormat[] = "format block";
    MediaType withFormat = StreamType(kSubtypeA);
    // The size includes the terminating null: 12 characters and one more make 13 bytes.
    withFormat.cbFormat = sizeof kFormat;
    withFormat.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof kFormat));
    std::memcpy(withFormat.pbFormat, kFormat, sizeof kFormat);
    pin->offered = {withFormat, StreamType(kSubtypeB), StreamType(kSubtypeC)};

    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);
    EXPECT_EQ(filter->GetReferenceCount(), 2);  // through the pin

    AM_MEDIA_TYPE* got[4] = {};
    ULONG fetched = 0;
    ASSERT_EQ(types->Next(2, got, &fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0]->subtype, kSubtypeA);
    ASSERT_EQ(got[0]->cbFormat, sizeof kFormat);
    // The block handed out is an allocation of its own, so DestroyMediaType can free it without
    // touching the one made above.
    EXPECT_NE(got[0]->pbFormat, withFormat.pbFormat);
    EXPECT_EQ(std::memcmp(got[0]->pbFormat, kFormat, sizeof kFormat), 0);
    EXPECT_EQ(got[1]->subtype, kSubtypeB);
    DestroyMediaType(got[0]);
    DestroyMediaType(got[1]);

    // Only the first fetched entries may be used: one type is left, so got[0] alone is destroyed,
    // and the old got[1] was already freed above.
    ASSERT_EQ(types->Next(4, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0]->subtype, kSubtypeC);
    DestroyMediaType(got[0]);

    EXPECT_EQ(types->Next(0, got, &fetched), S_OK);
    EXPECT_EQ(types->Next(2, got, nullptr), E_INVALIDARG);
    EXPECT_EQ(types->Next(1, nullptr, &fetched), E_POINTER);

    // Skip moves on and says whether the type it lands behind exists.
    EXPECT_EQ(types->Reset(), S_OK);
    // At the start no type lies behind the position, and a skip of nothing still succeeds.
    EXPECT_EQ(types->Skip(0), S_OK);
    EXPECT_EQ(types->Skip(2), S_OK);
    IEnumMediaTypes* clone = nullptr;
    ASSERT_EQ(types->Clone(&clone), S_OK);
    // The clone begins at position 2 and moves by itself; the original stays at 2.
    ASSERT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0]->subtype, kSubtypeC);
    DestroyMediaType(got[0]);
    clone->Release();
    // Going from 2 to 4 passes the end of the three types, hence S_FALSE.
    EXPECT_EQ(types->Skip(2), S_FALSE);

    // A change of the pin's types: out of sync until reset.
    pin->ChangeTypes();
    // ChangeTypes raises the version but leaves the offered list alone. Unlike the pin enumerator,
    // Next does not restart by itself here; after Reset it begins again at kSubtypeA.
    EXPECT_EQ(types->Next(1, got, &fetched), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(types->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(types->Clone(&clone), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(types->Reset(), S_OK);
    ASSERT_EQ(types->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0]->subtype, kSubtypeA);
    DestroyMediaType(got[0]);

    EXPECT_EQ(types->Release(), 0u);
    EXPECT_EQ(filter->GetReferenceCount(), 1);
}

TEST(MediaTypeEnumerator, ATypeWithoutMemoryStaysForTheNextCall) {
    FilterHandle handle;
    TestPin* pin = handle.filter->AddPin();
    pin->offered = {StreamType(kSubtypeA), StreamType(kSubtypeB)};
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);

    AM_MEDIA_TYPE* got[2] = {};
    ULONG fetched = 0;
    // The failure is switched on for this one Next and lifted straight after it, so that the later
    // calls can allocate again.
    ComFailTaskAllocationsAfter(0);
    EXPECT_EQ(types->Next(1, got, &fetched), S_FALSE);
    ComFailTaskAllocationsAfter(-1);
    EXPECT_EQ(fetched, 0u);
    // Both types arrive with kSubtypeA first, so the call that ran out of memory did not move the
    // position.
    ASSERT_EQ(types->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(got[0]->subtype, kSubtypeA);
    EXPECT_EQ(got[1]->subtype, kSubtypeB);
    DestroyMediaType(got[0]);
    DestroyMediaType(got[1]);
    types->Release();
}

}  // namespace
