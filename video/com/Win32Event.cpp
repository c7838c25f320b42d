/*
 * Creates the event and closes its handle if there is one.
 */
#include "video/com/Win32Event.h"

Win32Event::Win32Event(bool manualReset) : handle(CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr)) {}

Win32Event::~Win32Event() {
    if (handle != nullptr) CloseHandle(handle);
}
