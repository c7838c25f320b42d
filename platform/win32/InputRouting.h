// Platform-internal: how the window's event pump hands keyboard and mouse events to the
// DirectInput stand-in, and the mouse modes that family asks the window layer for.
// Nothing above platform/ includes this header.
#pragma once

#include "platform/win32/Win32Types.h"

namespace win32internal {

enum class InputEventKind { Key, MouseMotion, MouseButton, MouseWheel, FocusLost };

struct InputEvent {
    InputEventKind kind;
    HWND window;       // the window that received the event
    unsigned keyCode;  // Key: DirectInput key code; MouseButton: button 0 to 2
    bool down;         // Key, MouseButton
    int dx;            // MouseMotion: relative x; MouseWheel: wheel units (120 per notch)
    int dy;            // MouseMotion: relative y
    DWORD time;        // milliseconds (timeGetTime)
};

// The receiver of every input event the pump reads; one receiver (the input family), null: none.
using InputEventSink = void (*)(const InputEvent& event, void* context);
void SetInputEventSink(InputEventSink sink, void* context);

// Relative mouse mode (the cursor hidden and held, only motion reported) for an exclusive mouse.
void SetRelativeMouseMode(HWND window, bool relative);
bool GetRelativeMouseMode();

}  // namespace win32internal
