// The section profiler and its tree view.
#include "engine/profiler/Profiler.h"

#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Selects the time-stamp counter in both ReadCpuTicks and MeasureTickRate; the two must agree, or
// ticks would be divided by the rate of another clock.
#define SKYVORN_HAVE_TSC 1
#endif

#include "engine/core/Input.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"

// The destructor of this static root deletes the whole tree at exit, so every node linked below it
// must come from new, as in GetChild.
ProfilerNode g_ProfilerRoot("Profiler Root", nullptr);
ProfilerNode* g_ProfilerCurrent = &g_ProfilerRoot;
// -1 means not measured yet; GetProfilerTickRate fills it in.
float g_ProfilerTickRate = -1.0f;
std::int32_t g_ProfilerFrameCount = 0;
// Stays 0 until ProfilerResetAll runs; before that, ProfilerSecondsSinceReset counts from the
// counter's own zero.
std::uint64_t g_ProfilerResetTick = 0;

namespace {

std::uint64_t PerformanceCounter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

// Ticks of ReadCpuTicks per second. The time-stamp counter runs at its own rate, not at the
// performance counter's, so it is measured once against the performance counter.
float MeasureTickRate() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0) return 1.0f;
#ifdef SKYVORN_HAVE_TSC
    // At a frequency of 10,000,000 the wait is 100,000 counts. If 30,000,000 ticks pass in those
    // 10 ms, the rate is 3,000,000,000 per second.
    const std::uint64_t wait = static_cast<std::uint64_t>(frequency.QuadPart) / 100;  // 10 ms
    const std::uint64_t startCounter = PerformanceCounter();
    const std::uint64_t startTicks = ReadCpuTicks();
    std::uint64_t counter = startCounter;
    while (counter - startCounter < wait) counter = PerformanceCounter();
    const std::uint64_t ticks = ReadCpuTicks() - startTicks;
    // Uses the time that really passed, since the loop ends somewhat after the wait.
    const double seconds = static_cast<double>(counter - startCounter) / static_cast<double>(frequency.QuadPart);
    if (seconds > 0.0 && ticks > 0) return static_cast<float>(static_cast<double>(ticks) / seconds);
#endif
    return static_cast<float>(frequency.QuadPart);
}

}  // namespace

std::uint64_t ReadCpuTicks() {
#ifdef SKYVORN_HAVE_TSC
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);  // serialises: earlier instructions finish before the counter is read
    (void)a;
    (void)b;
    (void)c;
    (void)d;
    return __rdtsc();
#else
    return PerformanceCounter();
#endif
}

// The first call busy-waits about 10 ms where the time-stamp counter is used; later calls return
// the stored rate.
float GetProfilerTickRate() {
    while (g_ProfilerTickRate == -1.0f) g_ProfilerTickRate = MeasureTickRate();
    return g_ProfilerTickRate;
}

// Keeps the name pointer without copying the text, so the string must outlive the node. The node
// is not linked into the parent's list here; GetChild does that.
ProfilerNode::ProfilerNode(const char* n, ProfilerNode* p) : name(n), parent(p) {}

// Deleting a node also deletes its later siblings and all their descendants, so a single node has
// to be unlinked first.
ProfilerNode::~ProfilerNode() {
    delete firstChild;
    delete nextSibling;
}

// Recursive entries are counted, but only the outermost starts the clock: three nested entries
// give three calls and one time interval.
void ProfilerNode::Enter() {
    ++calls;
    if (recursion == 0) startTick = ReadCpuTicks();
    ++recursion;
}

bool ProfilerNode::Leave() {
    --recursion;
    // A reset inside an open section sets calls to 0. If the section is not entered again before
    // it ends, its interval, begun before the reset, is dropped.
    if (recursion == 0 && calls != 0) {
        totalSeconds += static_cast<float>(static_cast<double>(ReadCpuTicks() - startTick) / GetProfilerTickRate());
    }
    return recursion == 0;
}

// Leaves recursion and startTick alone, so sections open during a reset can still be left in
// balance.
void ProfilerNode::Reset() {
    for (ProfilerNode* n = this; n; n = n->nextSibling) {
        n->calls = 0;
        n->totalSeconds = 0.0f;
        if (n->firstChild) n->firstChild->Reset();
    }
}

ProfilerNode* ProfilerNode::GetChild(const char* childName) {
    for (ProfilerNode* c = firstChild; c; c = c->nextSibling) {
        // Equal text at two addresses makes two nodes, so a section should pass the same pointer
        // each time.
        if (c->name == childName) return c;
    }
    auto* node = new ProfilerNode(childName, this);
    // New nodes go to the front, so children are listed newest first.
    node->nextSibling = firstChild;
    firstChild = node;
    return node;
}

void ProfilerStart(const char* name) {
    // Starting the current section again is recursion on the same node. Any other name becomes a
    // child, so A, B, A makes a second A below B.
    if (name != g_ProfilerCurrent->name) g_ProfilerCurrent = g_ProfilerCurrent->GetChild(name);
    g_ProfilerCurrent->Enter();
}

ProfilerNode* ProfilerStop() {
    // A stop without a matching start (nothing is being measured) changes nothing.
    if (g_ProfilerCurrent->recursion <= 0) return nullptr;
    ProfilerNode* node = g_ProfilerCurrent;
    // An inner recursive entry has ended: the node stays current and the caller gets null.
    if (!node->Leave()) return nullptr;
    if (node->parent) g_ProfilerCurrent = node->parent;
    return node;
}

// Clears the figures but keeps the nodes, so g_ProfilerCurrent and any cursor stay valid.
void ProfilerResetAll() {
    g_ProfilerRoot.calls = 0;
    g_ProfilerRoot.totalSeconds = 0.0f;
    if (g_ProfilerRoot.firstChild) g_ProfilerRoot.firstChild->Reset();
    if (g_ProfilerRoot.nextSibling) g_ProfilerRoot.nextSibling->Reset();
    g_ProfilerFrameCount = 0;
    g_ProfilerResetTick = ReadCpuTicks();
}

void ProfilerCountFrame() { ++g_ProfilerFrameCount; }

double ProfilerSecondsSinceReset() {
    return static_cast<double>(ReadCpuTicks() - g_ProfilerResetTick) / GetProfilerTickRate();
}

// ---- Cursor ------------------------------------------------------------------------------------

ProfilerCursor* ProfilerCreateCursor() {
    auto* cursor = new ProfilerCursor();
    cursor->parent = &g_ProfilerRoot;
    cursor->current = g_ProfilerRoot.firstChild;
    return cursor;
}

// Rewinds to the first child but returns the parent, whose total Draw needs; the children come
// from Next.
ProfilerNode* ProfilerCursor::First() {
    current = parent->firstChild;
    return parent;
}

ProfilerNode* ProfilerCursor::Next() {
    ProfilerNode* node = current;
    if (current) current = current->nextSibling;
    return node;
}

bool ProfilerCursor::AtEnd() const { return current == nullptr; }

void ProfilerCursor::EnterChild(std::int32_t n) {
    ProfilerNode* node = parent->firstChild;
    for (std::int32_t i = 0; node && i < n; ++i) node = node->nextSibling;
    // A negative n leaves the loop at the first child, hence the second test. For an index out of
    // range the parent stays and the cursor is at its end.
    if (node && n >= 0) {
        parent = node;
        current = node->firstChild;
    } else {
        current = nullptr;
    }
}

// At the root, which has no parent, this only rewinds.
ProfilerNode* ProfilerCursor::EnterParent() {
    if (parent->parent) parent = parent->parent;
    current = parent->firstChild;
    return current;
}

// ---- View --------------------------------------------------------------------------------------

ProfilerView::ProfilerView() : cursor(ProfilerCreateCursor()) {}

ProfilerView::~ProfilerView() { delete cursor; }

void ProfilerView::SetFont(BitmapFont* f, std::uint8_t p) {
    font = f;
    page = p;
}

void ProfilerView::HandleKeys(const InputState* input) {
    if (!input) return;
    constexpr int KeyR = 0x13, KeyS = 0x1F, KeyW = 0x11;
    if (input->keys[KeyR] & KeyPressed) {
        if (selected < 0) {
            cursor->EnterParent();
        } else {
            cursor->EnterChild(selected);
        }
        // The rows now belong to another node, so the selection returns to the header row.
        selected = -1;
    }
    // rowCount comes from the last Draw: with 3 rows the selection runs from -1 to 2, and before
    // any draw it cannot move down.
    if ((input->keys[KeyS] & KeyPressed) && selected < rowCount - 1) ++selected;
    if ((input->keys[KeyW] & KeyPressed) && selected >= 0) --selected;
}

void ProfilerView::Draw(std::int32_t x, std::int32_t y) {
    if (!font || page >= font->pageCount) return;
    IDirect3DDevice9* device = font->device;
    if (device) {
        QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
        device->SetFVF(ScreenVertexFVF);
        device->SetStreamSource(0, quads->buffer, 0, sizeof(ScreenVertex));
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTexture(0, font->texture);
    }
    constexpr std::uint32_t White = 0xFFFFFFFFu;
    constexpr std::uint32_t Grey = 0xFFBCBCBCu;
    char text[512];
    std::snprintf(text, sizeof(text), "PROFILE DATA FOR: %s", cursor->parent->name ? cursor->parent->name : "");
    font->Print(static_cast<float>(x), static_cast<float>(y), text, 0, White, page);

    const float lh = font->pages[page].lineHeight;
    const float aw = font->pages[page].averageWidth;
    const float left = static_cast<float>(x) + 2.0f * aw;
    const float top = static_cast<float>(y) + 2.0f * lh;
    // Selection -1 puts the marker beside the "..." row at top, and selection 0 one line lower,
    // beside the first child.
    font->Print(left - 1.5f * aw, top + static_cast<float>(selected + 1) * lh, ">", 0, White, page);
    font->Print(left, top, "...", 0, Grey, page);
    font->Print(left + 50.0f * aw, top, "ms/f", 0, Grey, page);
    font->Print(left + 65.0f * aw, top, "calls/f", 0, Grey, page);
    font->Print(left + 80.0f * aw, top, "%parrent", 0, Grey, page);

    // The loop below uses up the cursor's position but not its parent, which is all that
    // EnterChild and EnterParent start from.
    const ProfilerNode* parentNode = cursor->First();
    std::int32_t rows = 0;
    float rowY = top + lh;
    while (!cursor->AtEnd()) {
        const ProfilerNode* node = cursor->Next();
        std::snprintf(text, sizeof(text), "%s", node->name ? node->name : "");
        font->Print(left, rowY, text, 0, Grey, page);
        std::snprintf(text, sizeof(text), "%1.2f", static_cast<double>(node->totalSeconds));
        font->Print(left + 50.0f * aw, rowY, text, 0, Grey, page);
        std::snprintf(text, sizeof(text), "%d", node->calls);
        font->Print(left + 65.0f * aw, rowY, text, 0, Grey, page);
        // The root is never timed itself: its share column shows 0 instead of a division by zero.
        const double share =
            parentNode->totalSeconds > 0.0f ? static_cast<double>(node->totalSeconds) / parentNode->totalSeconds : 0.0;
        std::snprintf(text, sizeof(text), "%1.2f", share);
        font->Print(left + 80.0f * aw, rowY, text, 0, Grey, page);
        rowY += lh;
        ++rows;
    }
    rowCount = rows;
}
