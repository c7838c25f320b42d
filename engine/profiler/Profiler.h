// A hierarchical section profiler: ProfilerStart(name) / ProfilerStop() bracket a section; the
// nodes form a tree under a static root, count calls and add up the time spent, measured with
// the processor's time-stamp counter. ProfilerView lists the children of one node with a bitmap
// font and walks the tree with three keys. Single-threaded.
#pragma once

#include <cstdint>

struct InputState;
class BitmapFont;

struct ProfilerNode {
    const char* name;  // compared by pointer, not by text
    std::int32_t calls = 0;
    float totalSeconds = 0.0f;
    std::uint64_t startTick = 0;  // counter at the outermost entry
    std::int32_t recursion = 0;   // depth of nested entries
    ProfilerNode* parent = nullptr;
    ProfilerNode* firstChild = nullptr;
    ProfilerNode* nextSibling = nullptr;

    ProfilerNode(const char* name, ProfilerNode* parent);
    ~ProfilerNode();  // deletes firstChild and nextSibling
    ProfilerNode(const ProfilerNode&) = delete;
    ProfilerNode& operator=(const ProfilerNode&) = delete;

    void Enter();
    bool Leave();  // true when the outermost entry ended
    void Reset();  // this node, its following siblings and all their children
    ProfilerNode* GetChild(const char* name);
};

extern ProfilerNode g_ProfilerRoot;
extern ProfilerNode* g_ProfilerCurrent;
extern float g_ProfilerTickRate;
extern std::int32_t g_ProfilerFrameCount;
extern std::uint64_t g_ProfilerResetTick;

void ProfilerStart(const char* name);
ProfilerNode* ProfilerStop();
void ProfilerResetAll();
void ProfilerCountFrame();
double ProfilerSecondsSinceReset();
float GetProfilerTickRate();
std::uint64_t ReadCpuTicks();

struct ProfilerCursor {
    ProfilerNode* parent = nullptr;   // the node whose children are listed
    ProfilerNode* current = nullptr;  // the child being visited, or null

    ProfilerNode* First();
    ProfilerNode* Next();
    bool AtEnd() const;
    void EnterChild(std::int32_t n);
    ProfilerNode* EnterParent();
};

ProfilerCursor* ProfilerCreateCursor();

class ProfilerView {
public:
    std::int32_t selected = -1;        // -1: the header row
    std::int32_t rowCount = 0;         // set by each draw
    ProfilerCursor* cursor = nullptr;  // owned
    BitmapFont* font = nullptr;        // not owned
    std::uint8_t page = 0;

    ProfilerView();
    ~ProfilerView();
    ProfilerView(const ProfilerView&) = delete;
    ProfilerView& operator=(const ProfilerView&) = delete;

    void SetFont(BitmapFont* font, std::uint8_t page);
    void HandleKeys(const InputState* input);
    void Draw(std::int32_t x, std::int32_t y);
};
