#include "platform/win32/Win32KeysLayout.h"

#include <SDL.h>

#include <mutex>
#include <vector>

#include "platform/win32/Win32WindowInternal.h"

namespace {

// The desktop's layout and the test layout are told apart by their handles.
HKL const DesktopLayout = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04090409));
HKL const TestLayout = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x0409F001));

std::mutex g_LayoutLock;
std::vector<std::pair<char, char>> g_LetterSwaps;  // empty: the desktop's layout

char SwappedLetter(char letter) {
    for (const auto& [a, b] : g_LetterSwaps) {
        if (letter == a) return b;
        if (letter == b) return a;
    }
    return letter;
}

// The key that types a letter under SDL's keymap; the QWERTY key when SDL's video is not running
// (its keymap is not filled then).
UINT LetterKeyCode(char letter) {
    SDL_Scancode scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'A'));
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const SDL_Scancode mapped = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(letter - 'A' + 'a'));
        if (mapped != SDL_SCANCODE_UNKNOWN) scancode = mapped;
    }
    return win32internal::KeyCodeFromScancode(scancode);
}

}  // namespace

HKL GetKeyboardLayout(DWORD) {
    std::lock_guard<std::mutex> hold(g_LayoutLock);
    return g_LetterSwaps.empty() ? DesktopLayout : TestLayout;
}

UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL) {
    if (mapType != MAPVK_VK_TO_VSC) return 0;
    if (code >= 'A' && code <= 'Z') {
        std::lock_guard<std::mutex> hold(g_LayoutLock);
        if (!g_LetterSwaps.empty()) {
            const char letter = SwappedLetter(static_cast<char>(code));
            return win32internal::KeyCodeFromScancode(SDL_SCANCODE_A + (letter - 'A'));
        }
        return LetterKeyCode(static_cast<char>(code));
    }
    // Every other key sits where the key table puts it.
    for (unsigned keyCode = 1; keyCode < 256; ++keyCode) {
        if (win32internal::VirtualKeyFromKeyCode(keyCode) == static_cast<int>(code)) return keyCode;
    }
    return 0;
}

void Win32TestSetLetterSwaps(const char (*pairs)[2], int count) {
    std::lock_guard<std::mutex> hold(g_LayoutLock);
    g_LetterSwaps.clear();
    for (int i = 0; pairs && i < count; ++i) {
        const char a = pairs[i][0], b = pairs[i][1];
        if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z') g_LetterSwaps.emplace_back(a, b);
    }
}
