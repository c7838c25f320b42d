// The "Options" dialog (resource 108): display adapter, screen mode, particle quality and full
// screen, written to "settings.dat" in the current directory by Save and by the close box alike.
// Escape does nothing; Return presses Save.
#pragma once

#include "platform/d3d9/Direct3D9.h"
#include "platform/dialogs/DialogBox.h"
#include "projects/game/frontend/DisplayModes.h"

inline constexpr WORD OptionsDialogId = 108;
inline constexpr int OptionsDeviceList = 1001;
inline constexpr int OptionsResolutionList = 1002;
inline constexpr int OptionsParticlesList = 1003;
inline constexpr int OptionsFullscreenBox = 1004;
inline constexpr int OptionsSaveButton = IDOK;
// Refills the Resolution list for the adapter in wParam.
inline constexpr UINT OptionsRefillModesMessage = WM_USER + 2;

// The template of resource 108.
const DialogTemplate& OptionsDialogTemplate();

// The Direct3D object the dialog lists adapters and modes from; its caller creates it before the
// dialog and releases it after (RunOptionsDialog does both). Null: the lists stay empty and Save
// writes the defaults.
extern IDirect3D9* g_LauncherDirect3D;
// The modes behind the Resolution lines, in step with them.
extern DisplayModeList g_OptionsDisplayModes;

INT_PTR OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates g_LauncherDirect3D, runs the dialog of `module` modally over `owner` (null: none) and
// releases the object again. Returns the dialog's result (0, or -1 when it could not be shown).
INT_PTR RunOptionsDialog(HINSTANCE module, HWND owner);
