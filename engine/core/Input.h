// Keyboard and mouse input through DirectInput 8 in buffered mode, read once per frame into one
// InputState block: every key and mouse button byte carries KeyHeld, KeyPressed and KeyReleased,
// and the frame's mouse movement is summed per axis.
#pragma once

#include "platform/win32/Win32Types.h"

struct IDirectInput8A;
struct IDirectInputDevice8A;
struct DIDEVICEOBJECTDATA;

// Bits of every key and button byte.
constexpr BYTE KeyHeld = 1;      // down now
constexpr BYTE KeyPressed = 2;   // went down since the previous poll
constexpr BYTE KeyReleased = 4;  // went up since the previous poll

// Indices of InputState::mouseButtons.
constexpr int MouseLeft = 0;
constexpr int MouseRight = 1;
constexpr int MouseMiddle = 2;

struct InputState {
    BYTE keys[256];        // indexed by DirectInput key code
    BYTE mouseButtons[3];  // left, right, middle
    std::int32_t mouseDX;  // sums of the frame's relative movements
    std::int32_t mouseDY;
    std::int32_t mouseWheel;  // wheel units (120 per notch)
};

// Buffer sizes of the two devices (events kept between two polls).
constexpr DWORD KeyboardBufferSize = 40;
constexpr DWORD MouseBufferSize = 100;

extern InputState g_InputState;
extern IDirectInput8A* g_DirectInput;
extern IDirectInputDevice8A* g_KeyboardDevice;
extern IDirectInputDevice8A* g_MouseDevice;

// Creates DirectInput and both devices (keyboard non-exclusive, mouse exclusive, both
// foreground), acquires them and clears the block. On failure releases what it made; false.
bool InitInput(HWND window);
// Unacquires and releases both devices, then DirectInput; the pointers are cleared.
void ShutdownInput();
// Reads the devices into g_InputState (once per active frame, before the states update).
void PollInput();
InputState* GetInputState();
// Clears the 256 key bytes and the 3 button bytes (the mouse sums and event records stay).
void ClearKeyStates();
