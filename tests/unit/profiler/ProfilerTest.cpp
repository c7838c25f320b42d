#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Input.h"
#include "engine/profiler/Profiler.h"
#include "platform/win32/Win32System.h"
#include "tests/unit/font/FontTestSupport.h"

using namespace fonttest;

namespace {

// Each test starts from an empty tree at the root.
class Profiler : public ::testing::Test {
protected:
    void SetUp() override { Empty(); }
    void TearDown() override { Empty(); }
    static void Empty() {
        delete g_ProfilerRoot.firstChild;
        g_ProfilerRoot.firstChild = nullptr;
        g_ProfilerCurrent = &g_ProfilerRoot;
        ProfilerResetAll();
    }
};

TEST_F(Profiler, SectionsBuildATreeUnderTheRoot) {
    static const char* const kFrame = "frame";
    static const char* const kUpdate = "update";
    static const char* const kDraw = "draw";
    for (int i = 0; i < 3; ++i) {
        ProfilerStart(kFrame);
        ProfilerStart(kUpdate);
        EXPECT_EQ(ProfilerStop()->name, kUpdate);
        ProfilerStart(kDraw);
        EXPECT_EQ(ProfilerStop()->name, kDraw);
        ProfilerNode* frame = ProfilerStop();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->name, kFrame);
    }
    EXPECT_EQ(g_ProfilerCurrent, &g_ProfilerRoot);
    ProfilerNode* frame = g_ProfilerRoot.firstChild;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->nextSibling, nullptr);
    EXPECT_EQ(frame->calls, 3);
    EXPECT_GT(frame->totalSeconds, 0.0f);
    // New children go to the front of the list.
    ASSERT_NE(frame->firstChild, nullptr);
    EXPECT_EQ(frame->firstChild->name, kDraw);
    EXPECT_EQ(frame->firstChild->nextSibling->name, kUpdate);
    EXPECT_EQ(frame->firstChild->parent, frame);
    EXPECT_EQ(frame->firstChild->calls, 3);
    // A parent's time holds its children's.
    EXPECT_GE(frame->totalSeconds, frame->firstChild->totalSeconds + frame->firstChild->nextSibling->totalSeconds);
}

TEST_F(Profiler, RecursionCountsCallsButTimesOnce) {
    static const char* const kName = "recursive";
    ProfilerStart(kName);
    ProfilerStart(kName);
    ProfilerNode* node = g_ProfilerCurrent;
    EXPECT_EQ(node->recursion, 2);
    EXPECT_EQ(ProfilerStop(), nullptr);
    EXPECT_EQ(node->totalSeconds, 0.0f);  // only the outermost exit adds time
    EXPECT_EQ(g_ProfilerCurrent, node);
    EXPECT_EQ(ProfilerStop(), node);
    EXPECT_EQ(node->calls, 2);
    EXPECT_GT(node->totalSeconds, 0.0f);
    EXPECT_EQ(node->recursion, 0);
    EXPECT_EQ(g_ProfilerCurrent, &g_ProfilerRoot);
    EXPECT_EQ(node->nextSibling, nullptr);  // one node, not two
}

TEST_F(Profiler, NamesCompareByPointer) {
    static const char a[] = "same";
    static const char b[] = "same";
    ProfilerStart(a);
    ProfilerStop();
    ProfilerStart(b);
    ProfilerStop();
    ProfilerStart(a);
    ProfilerStop();
    ASSERT_NE(g_ProfilerRoot.firstChild, nullptr);
    ASSERT_NE(g_ProfilerRoot.firstChild->nextSibling, nullptr);
    EXPECT_EQ(g_ProfilerRoot.firstChild->name, b);
    EXPECT_EQ(g_ProfilerRoot.firstChild->calls, 1);
    EXPECT_EQ(g_ProfilerRoot.firstChild->nextSibling->calls, 2);
}

TEST_F(Profiler, StopWithoutStartChangesNothing) {
    EXPECT_EQ(ProfilerStop(), nullptr);
    EXPECT_EQ(g_ProfilerCurrent, &g_ProfilerRoot);
    EXPECT_EQ(g_ProfilerRoot.recursion, 0);
}

TEST_F(Profiler, ResetClearsCountsAndKeepsTheTree) {
    static const char* const kA = "a";
    static const char* const kB = "b";
    ProfilerStart(kA);
    ProfilerStart(kB);
    ProfilerStop();
    ProfilerStop();
    ProfilerCountFrame();
    ProfilerCountFrame();
    EXPECT_EQ(g_ProfilerFrameCount, 2);
    ProfilerResetAll();
    EXPECT_EQ(g_ProfilerFrameCount, 0);
    ProfilerNode* a = g_ProfilerRoot.firstChild;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->calls, 0);
    EXPECT_EQ(a->totalSeconds, 0.0f);
    ASSERT_NE(a->firstChild, nullptr);
    EXPECT_EQ(a->firstChild->calls, 0);
    EXPECT_GE(ProfilerSecondsSinceReset(), 0.0);
    EXPECT_GT(GetProfilerTickRate(), 0.0f);
}

TEST_F(Profiler, TickRateMakesSecondsOfTheCounter) {
    // Time measured over a known sleep comes out in seconds.
    const std::uint64_t start = ReadCpuTicks();
    Sleep(50);
    const double seconds = static_cast<double>(ReadCpuTicks() - start) / GetProfilerTickRate();
    EXPECT_GT(seconds, 0.045);
    EXPECT_LT(seconds, 1.0);
}

TEST_F(Profiler, CursorWalksChildren) {
    static const char* const kX = "x";
    static const char* const kY = "y";
    static const char* const kInner = "inner";
    ProfilerStart(kX);
    ProfilerStart(kInner);
    ProfilerStop();
    ProfilerStop();
    ProfilerStart(kY);
    ProfilerStop();
    ProfilerCursor* cursor = ProfilerCreateCursor();
    EXPECT_EQ(cursor->First(), &g_ProfilerRoot);
    std::vector<const char*> names;
    while (!cursor->AtEnd()) names.push_back(cursor->Next()->name);
    EXPECT_EQ(names, (std::vector<const char*>{kY, kX}));
    cursor->EnterChild(5);  // no such child: stays
    EXPECT_EQ(cursor->parent, &g_ProfilerRoot);
    EXPECT_TRUE(cursor->AtEnd());
    cursor->EnterChild(1);
    EXPECT_EQ(cursor->parent->name, kX);
    EXPECT_EQ(cursor->current->name, kInner);
    EXPECT_EQ(cursor->EnterParent()->name, kY);
    EXPECT_EQ(cursor->parent, &g_ProfilerRoot);
    cursor->EnterParent();  // the root has no parent
    EXPECT_EQ(cursor->parent, &g_ProfilerRoot);
    delete cursor;
}

InputState Keys(std::initializer_list<int> pressed) {
    InputState input{};
    for (int k : pressed) input.keys[k] = KeyHeld | KeyPressed;
    return input;
}

TEST_F(Profiler, ViewKeysMoveTheSelection) {
    static const char* const kA = "a";
    static const char* const kB = "b";
    static const char* const kC = "c";
    for (const char* n : {kA, kB}) {
        ProfilerStart(n);
        ProfilerStop();
    }
    ProfilerStart(kA);
    ProfilerStart(kC);
    ProfilerStop();
    ProfilerStop();
    ProfilerView view;
    view.rowCount = 2;  // what a draw of the root's two children leaves
    const InputState r = Keys({0x13}), s = Keys({0x1F}), w = Keys({0x11}), held{};
    // R on the header row at the root stays at the root.
    view.HandleKeys(&r);
    EXPECT_EQ(view.cursor->parent, &g_ProfilerRoot);
    EXPECT_EQ(view.selected, -1);
    // S stops at the last row; W stops at the header row.
    struct Step {
        const InputState* keys;
        int selected;
    } steps[] = {{&s, 0}, {&s, 1}, {&s, 1}, {&held, 1}, {&w, 0}, {&w, -1}, {&w, -1}};
    for (const Step& step : steps) {
        view.HandleKeys(step.keys);
        EXPECT_EQ(view.selected, step.selected);
    }
    // S to row 1 ("a", the older child), R enters it; R on the header row goes back up.
    view.HandleKeys(&s);
    view.HandleKeys(&s);
    view.HandleKeys(&r);
    EXPECT_EQ(view.cursor->parent->name, kA);
    EXPECT_EQ(view.selected, -1);
    view.HandleKeys(&r);
    EXPECT_EQ(view.cursor->parent, &g_ProfilerRoot);
}

class ProfilerDraw : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        delete g_ProfilerRoot.firstChild;
        g_ProfilerRoot.firstChild = nullptr;
        g_ProfilerCurrent = &g_ProfilerRoot;
    }
};

TEST_F(ProfilerDraw, ListsTheChildrenInRows) {
    static const char* const kA = "aa";
    static const char* const kB = "bb";
    for (const char* n : {kA, kB}) {
        ProfilerStart(n);
        ProfilerStop();
    }
    PageSpec page;
    page.lineHeight = 10;
    page.averageWidth = 4;
    for (int c = 32; c < 127; ++c) page.glyphs[c] = Glyph(0, 4, 0, 0, 8);
    const auto bytes = GlyBytes({page}, 2, 2);
    BitmapFont font(device);
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
    ProfilerView view;
    view.Draw(0, 0);  // no font: nothing
    EXPECT_EQ(view.rowCount, 0);
    view.SetFont(&font, 0);
    D3D9ClearRecording(device);
    view.Draw(10, 20);
    EXPECT_EQ(view.rowCount, 2);
    const D3D9Recording& rec = Recording();
    // Title, marker, four headers, and four columns for each of the two rows.
    ASSERT_EQ(rec.draws.size(), 1u + 1u + 4u + 2u * 4u);
    EXPECT_EQ(rec.draws[0].fvf, ScreenVertexFVF);
    EXPECT_EQ(rec.draws[0].textures[0], font.texture);
    EXPECT_EQ(rec.draws[0].renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(rec.draws[0].renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // "PROFILE DATA FOR: Profiler Root" in white at (10, 20).
    EXPECT_EQ(rec.draws[0].primitiveCount, 2u * std::strlen("PROFILE DATA FOR: Profiler Root"));
    const auto title = Vertices(0);
    EXPECT_FLOAT_EQ(title[0].x, 10.0f);
    EXPECT_EQ(title[0].colour, 0xFFFFFFFFu);
    // The marker ">" on the header row: x' - 1.5 aw, y' = y + 2 lh.
    const auto marker = Vertices(1);
    EXPECT_FLOAT_EQ(marker[0].x, 10.0f + 8.0f - 6.0f);
    EXPECT_FLOAT_EQ(marker[0].y, 40.0f);
    // The first row's name ("bb", the newer child) at x' and y' + lh, in grey.
    const auto name = Vertices(6);
    EXPECT_EQ(rec.draws[6].primitiveCount, 4u);
    EXPECT_FLOAT_EQ(name[0].x, 18.0f);
    EXPECT_FLOAT_EQ(name[0].y, 50.0f);
    EXPECT_EQ(name[0].colour, 0xFFBCBCBCu);
    // The calls column at x' + 65 aw.
    EXPECT_FLOAT_EQ(Vertices(8)[0].x, 18.0f + 65.0f * 4.0f);
}

}  // namespace
