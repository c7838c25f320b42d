// COM basics on Linux: task memory, the per-thread initialisation count and instance creation.
// There is no registry: CoCreateInstance looks the class up in a table of creation functions
// that the program (or a test) fills with ComRegisterClass; an unknown class gives
// REGDB_E_CLASSNOTREG as it does on Windows for a class that is not installed.
#pragma once

#include "platform/win32/Win32Types.h"

// Result codes of the COM runtime (published values).
constexpr HRESULT OLE_S_FIRST = MakeHresult(0x00040000u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154u);
constexpr HRESULT RPC_E_CHANGED_MODE = MakeHresult(0x80010106u);

constexpr DWORD FACILITY_WIN32 = 7;
// A Win32 error code as an HRESULT: 0 stays S_OK, any other code becomes 0x8007xxxx with the
// code's low 16 bits; a value that already is a failure HRESULT passes unchanged.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
    return static_cast<HRESULT>(error) <= 0 ? static_cast<HRESULT>(error)
                                            : MakeHresult((error & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

// CoInitializeEx modes.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// Class contexts of CoCreateInstance. Every class of the table is an in-process server.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Task memory: blocks that one side allocates and the other frees (media types, strings).
// CoTaskMemAlloc gives null when the block cannot be had; CoTaskMemFree accepts null.
LPVOID CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(LPVOID block);

// Initialisation is counted per thread: the first call on a thread answers S_OK, each further
// one S_FALSE (and must be undone by its own CoUninitialize); asking for the other threading
// model on an initialised thread answers RPC_E_CHANGED_MODE and counts nothing. The reserved
// pointer must be null (E_INVALIDARG otherwise).
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
// Test support: the CoInitialize / CoInitializeEx calls that succeeded (S_OK or S_FALSE) on any
// thread of the process so far; CoUninitialize does not lower it.
LONG ComSucceededInitializations();
// Unloads nothing: every class lives in the program.
void CoFreeUnusedLibraries();

// Creates an object of a registered class and asks it for iid. Null out pointer: E_POINTER;
// otherwise the out pointer is cleared first. A thread that is not initialised:
// CO_E_NOTINITIALIZED; a class not in the table, or a context without CLSCTX_INPROC_SERVER:
// REGDB_E_CLASSNOTREG; an outer unknown with an iid other than IID_IUnknown:
// CLASS_E_NOAGGREGATION; otherwise the creation function's result.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsContext, REFIID iid, LPVOID* object);

// The class table. A creation function makes the object (aggregated by outer when that is not
// null) and answers QueryInterface(iid, object) on it, as a class factory's CreateInstance would.
using ComCreateFunction = HRESULT (*)(LPUNKNOWN outer, REFIID iid, LPVOID* object);
// False when the class is registered already (the first registration stays) or create is null.
bool ComRegisterClass(REFCLSID clsid, ComCreateFunction create);
// False when the class was not registered.
bool ComUnregisterClass(REFCLSID clsid);

// Test support: on the calling thread, the next `allowed` task allocations succeed and the one
// after them fails (null), as does every later one until the count is set again; -1 (the
// default) lets every allocation succeed. Other threads are not affected.
void ComFailTaskAllocationsAfter(int allowed);
