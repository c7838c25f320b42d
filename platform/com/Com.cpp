// COM task memory, per-thread initialisation and the class table.
#include "platform/com/Com.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct ClassEntry {
    CLSID clsid;
    ComCreateFunction create;
};

std::mutex g_ClassTableLock;
// A function-local static is built on first use, so a class can be registered from another file's
// static initialiser. Callers hold g_ClassTableLock while they use the reference.
std::vector<ClassEntry>& ClassTable() {
    static std::vector<ClassEntry> table;
    return table;
}

// The initialisation count of the thread and the model its first call chose.
thread_local int t_InitCount = 0;
thread_local DWORD t_InitModel = 0;
// Negative means no limit, 0 means refuse, and a positive value is the number of allocations still
// granted.
thread_local int t_AllocationsAllowed = -1;
std::atomic<LONG> g_SucceededInitializations{0};

// The count stops at 0 and stays there: a limit of 2 gives true, true, then false until it is set
// again.
bool TakeAllocation() {
    if (t_AllocationsAllowed < 0) return true;
    if (t_AllocationsAllowed == 0) return false;
    --t_AllocationsAllowed;
    return true;
}

}  // namespace

LPVOID CoTaskMemAlloc(SIZE_T size) {
    if (!TakeAllocation()) return nullptr;
    // A block of 0 bytes is still a block that CoTaskMemFree takes back.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(LPVOID block) { std::free(block); }

void ComFailTaskAllocationsAfter(int allowed) { t_AllocationsAllowed = allowed < 0 ? -1 : allowed; }

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved != nullptr) return E_INVALIDARG;
    // Only the apartment bit decides the model; the other flags are ignored. 0x6 and 0x2 both give
    // 2, so they count as the same model on one thread.
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (t_InitCount > 0) {
        if (model != t_InitModel) return RPC_E_CHANGED_MODE;
        ++t_InitCount;
        g_SucceededInitializations.fetch_add(1);
        return S_FALSE;
    }
    t_InitModel = model;
    t_InitCount = 1;
    g_SucceededInitializations.fetch_add(1);
    return S_OK;
}

LONG ComSucceededInitializations() { return g_SucceededInitializations.load(); }

void CoUninitialize() {
    // Surplus calls are ignored, so the count cannot go negative. The stored model may stay,
    // because the next first initialisation overwrites it.
    if (t_InitCount > 0) --t_InitCount;
}

void CoFreeUnusedLibraries() {}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsContext, REFIID iid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (t_InitCount == 0) return CO_E_NOTINITIALIZED;
    if ((clsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    ComCreateFunction create = nullptr;
    {
        // The function pointer is copied out under the lock, so the call below no longer depends
        // on the table entry.
        std::lock_guard<std::mutex> lock(g_ClassTableLock);
        for (const ClassEntry& entry : ClassTable()) {
            if (entry.clsid == clsid) create = entry.create;
        }
    }
    if (create == nullptr) return REGDB_E_CLASSNOTREG;
    if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    // Outside the table's lock: the new object may create others.
    return create(outer, iid, object);
}

bool ComRegisterClass(REFCLSID clsid, ComCreateFunction create) {
    if (create == nullptr) return false;
    // The search and the insertion share one lock, so two threads cannot both add the same class.
    // ComUnregisterClass relies on this and stops at its first match.
    std::lock_guard<std::mutex> lock(g_ClassTableLock);
    for (const ClassEntry& entry : ClassTable()) {
        if (entry.clsid == clsid) return false;
    }
    ClassTable().push_back(ClassEntry{clsid, create});
    return true;
}

bool ComUnregisterClass(REFCLSID clsid) {
    std::lock_guard<std::mutex> lock(g_ClassTableLock);
    std::vector<ClassEntry>& table = ClassTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->clsid == clsid) {
            table.erase(it);
            return true;
        }
    }
    return false;
}
