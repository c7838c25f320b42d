// Buffered keyboard and mouse reading into the one InputState block.
#include "engine/core/Input.h"

#include "platform/dinput/DirectInput8.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <cstring>

InputState g_InputState;
IDirectInput8A* g_DirectInput = nullptr;
IDirectInputDevice8A* g_KeyboardDevice = nullptr;
IDirectInputDevice8A* g_MouseDevice = nullptr;

namespace {

DIDEVICEOBJECTDATA g_KeyboardEvents[KeyboardBufferSize];
// Count of valid records in g_KeyboardEvents. Both outlive the poll, because the next PollInput
// walks them again to clear the edges they set.
DWORD g_KeyboardEventCount = 0;
DIDEVICEOBJECTDATA g_MouseEvent;

// The pointer is taken by reference so that the global itself becomes null, which makes a second
// call do nothing.
void ReleaseDevice(IDirectInputDevice8A*& device) {
    if (device) {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
}

// Devices go before the DirectInput object that made them. The null checks let this also clean up
// after an InitInput that stopped halfway.
void ReleaseAll() {
    ReleaseDevice(g_KeyboardDevice);
    ReleaseDevice(g_MouseDevice);
    if (g_DirectInput) {
        g_DirectInput->Release();
        g_DirectInput = nullptr;
    }
}

// DirectInput devices start with a buffer size of 0 and then deliver no buffered records. The size
// can only be set while the device is unacquired, so this runs before Acquire.
bool SetBufferSize(IDirectInputDevice8A* device, DWORD size) {
    DIPROPDWORD property{};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = size;
    return SUCCEEDED(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph));
}

bool CreateDevice(REFGUID guid, const DIDATAFORMAT& format, HWND window, DWORD flags, DWORD bufferSize,
                  IDirectInputDevice8A*& device) {
    if (FAILED(g_DirectInput->CreateDevice(guid, &device, nullptr))) {
        device = nullptr;
        return false;
    }
    // The chain stops at the first failure and leaves the device pointer set, so the caller has to
    // release it; InitInput does so through ReleaseAll.
    return SUCCEEDED(device->SetDataFormat(&format)) && SUCCEEDED(device->SetCooperativeLevel(window, flags)) &&
           SetBufferSize(device, bufferSize) && SUCCEEDED(device->Acquire());
}

// Applies one key or button record: a press (bit 7 of the data) sets held and pressed,
// a release clears held and sets released.
void ApplyRecord(BYTE& key, DWORD data) {
    if (data & 0x80) {
        key = static_cast<BYTE>(key | KeyHeld | KeyPressed);
    } else {
        // A key that goes down and up between two polls keeps both edges: 0 becomes 3 on the
        // press, then 6 (pressed and released, not held).
        key = static_cast<BYTE>((key & ~KeyHeld) | KeyReleased);
    }
}

}  // namespace

bool InitInput(HWND window) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    if (!instance) {
        instance = GetModuleHandleA(nullptr);
    }
    void* object = nullptr;
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr))) {
        return false;
    }
    g_DirectInput = static_cast<IDirectInput8A*>(object);
    if (!CreateDevice(GUID_SysKeyboard, c_dfDIKeyboard, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY,
                      KeyboardBufferSize, g_KeyboardDevice) ||
        !CreateDevice(GUID_SysMouse, c_dfDIMouse, window, DISCL_EXCLUSIVE | DISCL_FOREGROUND, MouseBufferSize,
                      g_MouseDevice)) {
        ReleaseAll();
        return false;
    }
    // Emptying the records and their count keeps the first poll after a restart from handling
    // events of the earlier run.
    std::memset(g_KeyboardEvents, 0, sizeof(g_KeyboardEvents));
    g_KeyboardEventCount = 0;
    std::memset(&g_MouseEvent, 0, sizeof(g_MouseEvent));
    std::memset(&g_InputState, 0, sizeof(g_InputState));
    return true;
}

void ShutdownInput() { ReleaseAll(); }

void PollInput() {
    // The pressed and released edges that the previous poll's keyboard records set last one frame:
    // clear them, keeping the held state.
    for (DWORD i = 0; i < g_KeyboardEventCount; ++i) {
        const DIDEVICEOBJECTDATA& record = g_KeyboardEvents[i];
        BYTE& key = g_InputState.keys[record.dwOfs & 0xFF];
        // Just the edge that this record set is removed: after a press, 3 becomes 1, so the key
        // stays held without counting as newly pressed.
        key = static_cast<BYTE>(key & ~((record.dwData & 0x80) ? KeyPressed : KeyReleased));
    }
    // Read this frame's buffered keyboard records and apply each to its key.
    g_KeyboardEventCount = 0;
    if (g_KeyboardDevice) {
        // A foreground device loses its acquisition when the window loses focus, so it is acquired
        // again at each poll; on a device still acquired this has no effect.
        g_KeyboardDevice->Acquire();
        g_KeyboardDevice->Poll();
        DWORD count = KeyboardBufferSize;
        // The count goes in as the array's capacity and comes back as the number of records read.
        // A failed read counts as none, so held keys keep their state.
        if (FAILED(g_KeyboardDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), g_KeyboardEvents, &count, 0))) {
            count = 0;
        }
        g_KeyboardEventCount = count;
        for (DWORD i = 0; i < count; ++i) {
            ApplyRecord(g_InputState.keys[g_KeyboardEvents[i].dwOfs & 0xFF], g_KeyboardEvents[i].dwData);
        }
    }
    // Mouse button edges and the movement and wheel sums start again every frame.
    for (BYTE& button : g_InputState.mouseButtons) {
        button = static_cast<BYTE>(button & ~(KeyPressed | KeyReleased));
    }
    g_InputState.mouseDX = 0;
    g_InputState.mouseDY = 0;
    g_InputState.mouseWheel = 0;
    // Read the mouse records one at a time, summing movement and wheel and applying button records.
    if (g_MouseDevice) {
        g_MouseDevice->Acquire();
        g_MouseDevice->Poll();
        for (;;) {
            // One record is asked for at a time, and a returned count of 0 means that the buffer
            // is empty, which ends the loop.
            DWORD count = 1;
            if (FAILED(g_MouseDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), &g_MouseEvent, &count, 0)) ||
                count == 0) {
                break;
            }
            // Movement arrives as an unsigned word holding a signed number: 0xFFFFFFFD becomes -3,
            // a move to the left or up.
            auto value = static_cast<std::int32_t>(g_MouseEvent.dwData);
            switch (g_MouseEvent.dwOfs) {
            case DIMOFS_X:
                g_InputState.mouseDX += value;
                break;
            case DIMOFS_Y:
                g_InputState.mouseDY += value;
                break;
            case DIMOFS_Z:
                g_InputState.mouseWheel += value;
                break;
            case DIMOFS_BUTTON0:
            case DIMOFS_BUTTON1:
            case DIMOFS_BUTTON2:
                // The button offsets are consecutive, so the difference is the array index:
                // DIMOFS_BUTTON1 gives 1, MouseRight.
                ApplyRecord(g_InputState.mouseButtons[g_MouseEvent.dwOfs - DIMOFS_BUTTON0], g_MouseEvent.dwData);
                break;
            default:
                break;
            }
        }
    }
}

InputState* GetInputState() { return &g_InputState; }

// A key still physically down reads as up until a new press record arrives. Keeping the event
// records does no harm, since the next poll merely clears edge bits that are already 0.
void ClearKeyStates() {
    std::memset(g_InputState.keys, 0, sizeof(g_InputState.keys));
    std::memset(g_InputState.mouseButtons, 0, sizeof(g_InputState.mouseButtons));
}
