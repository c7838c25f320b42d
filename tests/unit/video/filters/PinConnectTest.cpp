// Connecting an output pin of the pin base to a fake parser pin and to an input pin of the pin
// base: the order in which types are tried, refusals and their codes, what a failed attempt
// leaves behind, disconnection and the references on both sides.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/video/filters/FakeParserPin.h"
#include "tests/unit/video/filters/TestFilter.h"

namespace {

using Subtypes = std::vector<GUID>;

struct ConnectFixture : ::testing::Test {
    // Declared before the handle, so the parser outlives the filter whose pin may hold a reference
    // on it.
    FakeParserPin parser;
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    // A plain pointer without a reference: the pin lives as long as its filter.
    TestPin* output = filter->AddPin(PINDIR_OUTPUT, u"Output");

    // Both sides are disconnected because each holds a reference on the other, and the parser's
    // would keep the filter alive. The results are ignored, since some tests end unconnected. A
    // test must leave the filter stopped, or the output pin would refuse to disconnect.
    void TearDown() override {
        output->Disconnect();
        parser.Disconnect();
        handle.filter->Release();
        handle.filter = nullptr;
        EXPECT_EQ(parser.count, 0);
        EXPECT_EQ(g_LiveComObjectCount.load(), handle.liveBefore);
    }
};

TEST_F(ConnectFixture, NullOrPartialTypeTriesTheReceivingPinsTypesFirst) {
    parser.offered = {StreamType(kSubtypeA), StreamType(kSubtypeB)};
    output->offered = {StreamType(kSubtypeC)};
    output->accepted = {kSubtypeC};  // refuses the parser's types
    parser.acceptedSubtypes = {kSubtypeC};

    ASSERT_EQ(output->Connect(&parser, nullptr), S_OK);
    // The parser's A and B come first, then the output pin's own C.
    EXPECT_EQ(output->checked, (Subtypes{kSubtypeA, kSubtypeB, kSubtypeC}));
    // A and B failed the output pin's own check, so the parser was never asked about them.
    EXPECT_EQ(parser.received, (Subtypes{kSubtypeC}));
    EXPECT_TRUE(output->IsConnected());
    EXPECT_EQ(output->CurrentMediaType().subtype, kSubtypeC);
    EXPECT_EQ(parser.connectedFrom, static_cast<IPin*>(output));
    EXPECT_EQ(parser.count, 1);  // the output pin's reference on its peer

    // The base asks the receiving pin for no interface: it talks to the IPin it was given.
    EXPECT_TRUE(parser.queried.empty());

    IPin* peer = nullptr;
    // The peer comes back with a reference for the caller, which is why it is released after the
    // comparison.
    ASSERT_EQ(output->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, static_cast<IPin*>(&parser));
    peer->Release();
    AM_MEDIA_TYPE type;
    ASSERT_EQ(output->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.subtype, kSubtypeC);
    // The type was filled in as the caller's own copy, so its format block has to be freed here.
    FreeMediaType(type);
    // The pin refuses a second connection even to the peer it already has.
    EXPECT_EQ(output->Connect(&parser, nullptr), VFW_E_ALREADY_CONNECTED);
}

TEST_F(ConnectFixture, APartialTypeFiltersTheTypesTried) {
    parser.offered = {StreamType(kSubtypeA), StreamType(kSubtypeB)};
    output->offered = {StreamType(kSubtypeC)};
    MediaType partial;
    partial.majortype = MEDIATYPE_Stream;
    partial.subtype = kSubtypeB;  // no format type: partial

    ASSERT_EQ(output->Connect(&parser, &partial), S_OK);
    // A is dropped by the partial type before the output pin checks it, and C is not reached
    // because B already connects.
    EXPECT_EQ(output->checked, (Subtypes{kSubtypeB}));
    EXPECT_EQ(parser.received, (Subtypes{kSubtypeB}));
}

TEST_F(ConnectFixture, AFullySpecifiedTypeIsTheOnlyOneTried) {
    parser.offered = {StreamType(kSubtypeA)};
    output->offered = {StreamType(kSubtypeB)};
    // Neither side offers C, so a connection with it can only come from the type passed in.
    const MediaType given = StreamType(kSubtypeC);

    ASSERT_EQ(output->Connect(&parser, &given), S_OK);
    EXPECT_EQ(output->checked, (Subtypes{kSubtypeC}));
    EXPECT_EQ(parser.received, (Subtypes{kSubtypeC}));
}

TEST_F(ConnectFixture, RefusalsGiveTheirCodesAndLeaveThePinUnconnected) {
    struct Case {
        const char* what;
        HRESULT outputRefusal;  // CheckMediaType's answer for a refused type
        HRESULT expected;
    };
    // The first three answers are plain refusals and turn into one common code. Anything more
    // specific, such as E_UNEXPECTED, reaches the caller unchanged.
    const Case cases[] = {
        {"a success code other than S_OK", S_FALSE, VFW_E_TYPE_NOT_ACCEPTED},
        {"E_FAIL", E_FAIL, VFW_E_TYPE_NOT_ACCEPTED},
        {"E_INVALIDARG", E_INVALIDARG, VFW_E_TYPE_NOT_ACCEPTED},
        {"another failure stays", E_UNEXPECTED, E_UNEXPECTED},
    };
    const MediaType given = StreamType(kSubtypeA);
    output->accepted = {kSubtypeB};
    for (const Case& c : cases) {
        output->refusal = c.outputRefusal;
        // Reset in each round, so the count checked below belongs to this attempt alone.
        output->breaks = 0;
        EXPECT_EQ(output->Connect(&parser, &given), c.expected) << c.what;
        EXPECT_FALSE(output->IsConnected()) << c.what;
        EXPECT_GE(output->breaks, 1) << c.what;
        // The output pin checks the type before it offers it, so its own refusal never reaches the
        // parser.
        EXPECT_TRUE(parser.received.empty()) << c.what;
        EXPECT_EQ(parser.count, 0) << c.what;
    }
}

TEST_F(ConnectFixture, NoTypeBothSidesAcceptGivesNoAcceptableTypes) {
    parser.offered = {StreamType(kSubtypeA)};
    output->offered = {StreamType(kSubtypeB)};
    parser.acceptedSubtypes = {kSubtypeC};  // refuses everything offered, with a plain refusal
    // Each type got the parser's VFW_E_TYPE_NOT_ACCEPTED. After a search through several types
    // that becomes VFW_E_NO_ACCEPTABLE_TYPES, unlike the single given type in the test above.
    EXPECT_EQ(output->Connect(&parser, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    // The output pin let both types through, its peer's A first and then its own B, and the parser
    // refused each.
    EXPECT_EQ(parser.received, (Subtypes{kSubtypeA, kSubtypeB}));
    EXPECT_FALSE(output->IsConnected());
    EXPECT_EQ(parser.count, 0);

    // A telling failure of the peer is reported in its place.
    parser.received.clear();
    parser.refusal = E_OUTOFMEMORY;
    EXPECT_EQ(output->Connect(&parser, nullptr), E_OUTOFMEMORY);

    // Neither side offering a type at all.
    parser.offered.clear();
    // The parser now answers EnumMediaTypes with E_NOTIMPL. That code is not passed on, and the
    // refusal still set to E_OUTOFMEMORY plays no part because no type is tried.
    parser.enumerates = false;
    output->offered.clear();
    EXPECT_EQ(output->Connect(&parser, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
}

TEST_F(ConnectFixture, SameDirectionIsRefused) {
    parser.direction = PINDIR_OUTPUT;
    output->offered = {StreamType(kSubtypeA)};
    // Even with a complete type at hand, directions are compared first, so the list of checked
    // types stays empty.
    EXPECT_EQ(output->Connect(&parser, &output->offered[0]), VFW_E_INVALID_DIRECTION);
    EXPECT_TRUE(output->checked.empty());
    EXPECT_FALSE(output->IsConnected());
}

TEST_F(ConnectFixture, AFailedCompletionDisconnectsThePeerAgain) {
    output->offered = {StreamType(kSubtypeA)};
    // The parser has already accepted when the completion fails, so the attempt must be undone on
    // both sides.
    output->completeResult = E_ABORT;
    EXPECT_EQ(output->Connect(&parser, nullptr), E_ABORT);
    EXPECT_EQ(parser.received, (Subtypes{kSubtypeA}));
    // The output pin itself calls Disconnect on the peer. Without that the parser would go on
    // believing it is connected and keep its reference.
    EXPECT_EQ(parser.disconnects, 1);
    EXPECT_EQ(parser.connectedFrom, nullptr);
    EXPECT_FALSE(output->IsConnected());
    EXPECT_EQ(parser.count, 0);
    IPin* peer = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(output->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(peer, nullptr);
    AM_MEDIA_TYPE type;
    // Filled with a pattern, so the default values expected below must have been written by the
    // call despite its failure code.
    std::memset(&type, 0x33, sizeof type);
    EXPECT_EQ(output->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(type.lSampleSize, 1u);  // the default type
    EXPECT_EQ(type.pbFormat, nullptr);
}

TEST_F(ConnectFixture, ACompletionWithASuccessCodeEndsTheNegotiation) {
    // S_FALSE from the completion is still a connection: no second type is tried over it.
    parser.enumerates = false;
    // Two types are offered so that a wrongly continued negotiation would show up as B in the
    // parser's list.
    output->offered = {StreamType(kSubtypeA), StreamType(kSubtypeB)};
    output->completeResult = S_FALSE;
    // The completion's S_FALSE is not passed on: the caller sees S_OK.
    EXPECT_EQ(output->Connect(&parser, nullptr), S_OK);
    EXPECT_EQ(parser.received, (Subtypes{kSubtypeA}));
    EXPECT_TRUE(output->IsConnected());
    EXPECT_EQ(parser.count, 1);
}

TEST_F(ConnectFixture, ConnectionsChangeOnlyWhileStopped) {
    output->offered = {StreamType(kSubtypeA)};
    ASSERT_EQ(filter->Pause(), S_OK);
    // Paused is enough to refuse a connection, and further down a running filter refuses to
    // disconnect in the same way.
    EXPECT_EQ(output->Connect(&parser, nullptr), VFW_E_NOT_STOPPED);
    ASSERT_EQ(filter->Stop(), S_OK);
    ASSERT_EQ(output->Connect(&parser, nullptr), S_OK);
    ASSERT_EQ(filter->Run(0), S_OK);
    EXPECT_EQ(output->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_TRUE(output->IsConnected());
    ASSERT_EQ(filter->Stop(), S_OK);
    EXPECT_EQ(output->Disconnect(), S_OK);
    // Nothing is connected any more, which is reported as S_FALSE and not as an error.
    EXPECT_EQ(output->Disconnect(), S_FALSE);
    EXPECT_EQ(output->Connect(nullptr, nullptr), E_POINTER);
}

TEST_F(ConnectFixture, QueryAcceptReportsAnyRefusalAsSFalse) {
    output->accepted = {kSubtypeA};
    // Connect would return this code as it is, but QueryAccept only answers yes or no.
    output->refusal = E_UNEXPECTED;
    const MediaType a = StreamType(kSubtypeA);
    const MediaType b = StreamType(kSubtypeB);
    EXPECT_EQ(output->QueryAccept(&a), S_OK);
    EXPECT_EQ(output->QueryAccept(&b), S_FALSE);
}

// Both sides on the pin base: the input side's ReceiveConnection checks and keeps the type.
TEST(PinConnect, OutputConnectsToAnInputPinOfTheBase) {
    // Taken before either handle exists, so the final comparison covers both filters and their
    // pins.
    const LONG liveBefore = g_LiveComObjectCount.load();
    FilterHandle source;
    FilterHandle sink;
    TestPin* output = source.filter->AddPin(PINDIR_OUTPUT, u"Output");
    TestPin* input = sink.filter->AddPin(PINDIR_INPUT, u"Input");
    output->offered = {StreamType(kSubtypeA), StreamType(kSubtypeB)};
    // Refuses A, the first type the output pin offers, so the negotiation has to go on to B.
    input->accepted = {kSubtypeB};

    ASSERT_EQ(output->Connect(input, nullptr), S_OK);
    EXPECT_EQ(output->GetConnected(), static_cast<IPin*>(input));
    EXPECT_EQ(input->GetConnected(), static_cast<IPin*>(output));
    EXPECT_EQ(input->CurrentMediaType().subtype, kSubtypeB);
    EXPECT_EQ(output->CurrentMediaType().subtype, kSubtypeB);
    // Each side counts the other's filter.
    EXPECT_EQ(source.filter->GetReferenceCount(), 2);
    EXPECT_EQ(sink.filter->GetReferenceCount(), 2);

    // The input side refuses a second connection, nulls and pins of its own direction.
    const MediaType b = StreamType(kSubtypeB);
    EXPECT_EQ(input->ReceiveConnection(output, &b), VFW_E_ALREADY_CONNECTED);
    // The input pin is still connected here, so null arguments are detected before the existing
    // connection is.
    EXPECT_EQ(input->ReceiveConnection(nullptr, &b), E_POINTER);
    EXPECT_EQ(input->ReceiveConnection(output, nullptr), E_POINTER);

    EXPECT_EQ(output->Disconnect(), S_OK);
    // S_OK and not S_FALSE: disconnecting the output pin left the input side connected, so each
    // side has to be disconnected by itself.
    EXPECT_EQ(input->Disconnect(), S_OK);
    // An input pin on the other filter, so the only thing wrong with it as a connector is its
    // direction.
    TestPin* otherInput = source.filter->AddPin(PINDIR_INPUT, u"Other");
    EXPECT_EQ(input->ReceiveConnection(otherInput, &b), VFW_E_INVALID_DIRECTION);
    // With the type acceptable and the direction right, the failure comes from the completion
    // step. The input pin must then forget its peer.
    input->completeResult = E_ABORT;
    EXPECT_EQ(input->ReceiveConnection(output, &b), E_ABORT);
    EXPECT_FALSE(input->IsConnected());
    // Back to the handles' own references, so the failed attempt left none behind on either
    // filter.
    EXPECT_EQ(source.filter->GetReferenceCount(), 1);
    EXPECT_EQ(sink.filter->GetReferenceCount(), 1);
    source.filter->Release();
    source.filter = nullptr;
    sink.filter->Release();
    sink.filter = nullptr;
    EXPECT_EQ(g_LiveComObjectCount.load(), liveBefore);
}

}  // namespace
