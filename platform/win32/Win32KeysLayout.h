// The keyboard layout: which key (DirectInput key code, the set-1 scan code) types which virtual
// key. Letters follow the desktop's layout through SDL's keymap, so on an AZERTY keyboard the
// virtual key 'A' is the key that the QWERTY layout calls Q.
#pragma once

#include "platform/win32/Win32Types.h"

struct HKL__;
using HKL = HKL__*;

constexpr UINT MAPVK_VK_TO_VSC = 0;

// The layout in use (the thread id is ignored: there is one layout for the program). Never null.
HKL GetKeyboardLayout(DWORD threadId);

// With mapType MAPVK_VK_TO_VSC: the key code of the key that types virtual key `code` under the
// layout (0 when no key does). Other map types are not offered and give 0. A null or unknown
// layout means the one in use.
UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL layout);

// Tests: a layout whose letter keys are the QWERTY ones with the letters of each pair swapped
// (for instance {'A', 'Q'} for the AZERTY pair); null pairs or count 0 go back to the desktop's.
void Win32TestSetLetterSwaps(const char (*pairs)[2], int count);
