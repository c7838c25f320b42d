// Platform-internal: the libraries LoadLibraryA has loaded and not yet freed, so that resource
// look-ups hand only real library handles to dlsym. Nothing above platform/ includes this header.
#pragma once

#include "platform/win32/Win32Types.h"

namespace win32internal {

void NoteLibraryLoaded(HMODULE module);
// Returns true when this was the last load of the module.
bool NoteLibraryFreed(HMODULE module);
bool IsLoadedLibrary(HMODULE module);

}  // namespace win32internal
