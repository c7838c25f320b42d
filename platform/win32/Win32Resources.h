// Module resources without a resource compiler. A module's bitmaps and icons are whole BMP files
// (from the "BM" file header on) held in tables: the program registers its own table at run time
// (RegisterModuleResources with GetModuleHandleA(nullptr)); a resource library loaded with
// LoadLibraryA exports one under the C name SKYVORN_RESOURCE_TABLE_NAME. Dialog templates are
// registered with platform/dialogs (RegisterDialogTemplate), not here.
#pragma once

#include "platform/win32/Win32Types.h"

// Resource types, the numbers of the Windows resource types of the same kind.
constexpr WORD RESOURCE_TYPE_BITMAP = 2;
constexpr WORD RESOURCE_TYPE_ICON = 3;

struct ModuleResource {
    WORD type;         // RESOURCE_TYPE_BITMAP or RESOURCE_TYPE_ICON
    WORD id;           // the integer name (MAKEINTRESOURCEA(id))
    DWORD size;        // bytes of data
    const BYTE* data;  // a BMP file: 24 or 32 bits per pixel, uncompressed, rows either way up
};

// What a resource library exports: extern "C" const ModuleResourceTable SkyvornModuleResources.
struct ModuleResourceTable {
    DWORD count;
    const ModuleResource* entries;
};
#define SKYVORN_RESOURCE_TABLE_NAME "SkyvornModuleResources"

// Adds entries to the module's run-time table (later registrations of the same type and id win).
// The entries and their bytes are not copied: they must outlive the module's use (static tables).
// FALSE for a null module or null entries with a count.
BOOL RegisterModuleResources(HMODULE module, const ModuleResource* entries, DWORD count);
// Forgets the module's run-time table (tests; FreeLibrary does it for the library's module).
void UnregisterModuleResources(HMODULE module);

// Looks a resource up: the run-time table of the module first, then the table the module exports.
// The bytes stay valid while the module is loaded. FALSE when there is none (or no module).
BOOL FindModuleResource(HMODULE module, WORD type, WORD id, const BYTE** data, DWORD* size);

// An integer resource name (MAKEINTRESOURCEA) back to its number; false for a string name.
inline bool ResourceIdFromName(LPCSTR name, WORD* id) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value == 0 || value > 0xFFFF) return false;
    *id = static_cast<WORD>(value);
    return true;
}
