// Module resources: the run-time tables the program registers, the tables resource libraries
// export, and icons.
#include "platform/win32/LoadedLibraries.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<HMODULE, std::vector<ModuleResource>> tables;
    // Icons keep a copy of their BMP file, so a handle stays sound after its library is freed.
    std::map<std::pair<HMODULE, WORD>, std::unique_ptr<std::vector<BYTE>>> icons;
    std::map<HMODULE, int> libraries;  // LoadLibraryA's loads not yet freed
};

Registry& R() {
    static auto* registry = new Registry();
    return *registry;
}

char g_StockIcon;

bool FindIn(const ModuleResource* entries, DWORD count, WORD type, WORD id, const BYTE** data, DWORD* size) {
    // The last matching entry wins, so a later registration replaces an earlier one.
    for (DWORD i = count; i-- > 0;) {
        const ModuleResource& e = entries[i];
        if (e.type == type && e.id == id && e.data && e.size > 0) {
            *data = e.data;
            *size = e.size;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace win32internal {

void NoteLibraryLoaded(HMODULE module) {
    std::lock_guard lock(R().mutex);
    ++R().libraries[module];
}

bool NoteLibraryFreed(HMODULE module) {
    std::lock_guard lock(R().mutex);
    auto it = R().libraries.find(module);
    if (it == R().libraries.end() || --it->second > 0) return false;
    R().libraries.erase(it);
    return true;
}

bool IsLoadedLibrary(HMODULE module) {
    std::lock_guard lock(R().mutex);
    return R().libraries.count(module) != 0;
}

}  // namespace win32internal

BOOL RegisterModuleResources(HMODULE module, const ModuleResource* entries, DWORD count) {
    if (!module || (count > 0 && !entries)) return FALSE;
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    std::vector<ModuleResource>& table = r.tables[module];
    table.insert(table.end(), entries, entries + count);
    return TRUE;
}

void UnregisterModuleResources(HMODULE module) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    r.tables.erase(module);
}

BOOL FindModuleResource(HMODULE module, WORD type, WORD id, const BYTE** data, DWORD* size) {
    if (!module || !data || !size) return FALSE;
    Registry& r = R();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.tables.find(module);
        if (it != r.tables.end() &&
            FindIn(it->second.data(), static_cast<DWORD>(it->second.size()), type, id, data, size)) {
            return TRUE;
        }
    }
    // Only a library LoadLibraryA holds has an exported table (dlsym must see no other handle).
    if (!win32internal::IsLoadedLibrary(module)) return FALSE;
    // A library's exported table. dlsym on a handle searches that library and its dependencies.
    const auto* table = reinterpret_cast<const ModuleResourceTable*>(
        dlsym(reinterpret_cast<void*>(module), SKYVORN_RESOURCE_TABLE_NAME));
    if (!table || !table->entries) return FALSE;
    return FindIn(table->entries, table->count, type, id, data, size) ? TRUE : FALSE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    WORD id = 0;
    const bool integer = ResourceIdFromName(name, &id);
    // The predefined icons (IDI_APPLICATION and its neighbours) and icons without a module.
    if (!instance || !integer || id >= 32512) return reinterpret_cast<HICON>(&g_StockIcon);
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!FindModuleResource(instance, RESOURCE_TYPE_ICON, id, &data, &size)) return nullptr;
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto& icon = r.icons[{instance, id}];
    if (!icon) icon = std::make_unique<std::vector<BYTE>>(data, data + size);
    return reinterpret_cast<HICON>(icon.get());
}

bool Win32IconBitmapFile(HICON icon, const BYTE** data, DWORD* size) {
    if (!icon || !data || !size) return false;
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    for (const auto& [key, bytes] : r.icons) {
        if (reinterpret_cast<HICON>(bytes.get()) == icon) {
            *data = bytes->data();
            *size = static_cast<DWORD>(bytes->size());
            return true;
        }
    }
    return false;
}
