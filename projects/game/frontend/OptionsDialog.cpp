/*
 * Shows the launcher's settings in a modal dialog and writes the player's choice to the settings
 * file. RunOptionsDialog creates the Direct3D object first, because WM_INITDIALOG already lists
 * adapters and modes from it. The lists work by index: an adapter's line is its number, and a
 * resolution line is an index into g_OptionsDisplayModes, which FillModes replaces together with
 * the list. On the way out SaveAndEnd turns the selected lines back into settings through those
 * same modes.
 */
#include "projects/game/frontend/OptionsDialog.h"

#include <cstdio>

#include "projects/game/frontend/SettingsFile.h"

IDirect3D9* g_LauncherDirect3D = nullptr;
DisplayModeList g_OptionsDisplayModes;

namespace {

// The labels share one id because no code addresses them. A combo box's height includes its opened
// list, hence 80, 120 and 60 for boxes that look one line high when closed.
constexpr DialogControlTemplate OptionsControls[] = {
    {DialogControlKind::Label, IDC_STATIC_ID, "Device", 7, 8, 48, 8},
    {DialogControlKind::ComboBox, OptionsDeviceList, nullptr, 58, 6, 166, 80},
    {DialogControlKind::Label, IDC_STATIC_ID, "Resolution", 7, 24, 48, 8},
    {DialogControlKind::ComboBox, OptionsResolutionList, nullptr, 58, 22, 166, 120},
    {DialogControlKind::Label, IDC_STATIC_ID, "Particles", 7, 40, 48, 8},
    {DialogControlKind::ComboBox, OptionsParticlesList, nullptr, 58, 38, 166, 60},
    {DialogControlKind::CheckBox, OptionsFullscreenBox, "Fullscreen mode", 7, 60, 100, 10},
    {DialogControlKind::DefPushButton, static_cast<WORD>(OptionsSaveButton), "Save", 174, 62, 50, 14},
};

constexpr DialogTemplate OptionsTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    "Options",
    0,
    0,
    231,
    83,
    "MS Shell Dlg",
    8,
    OptionsControls,
    static_cast<int>(sizeof(OptionsControls) / sizeof(OptionsControls[0])),
};

// The call returns only after the control has handled the message, so AddLine may pass a pointer
// to text that lives no longer than the call.
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

void AddLine(HWND dialog, int id, const std::string& text) {
    Send(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A line of -1 clears the selection.
void Select(HWND dialog, int id, int line) { Send(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(line)); }

// Gives -1 (CB_ERR) when no line is selected.
int Selected(HWND dialog, int id) { return static_cast<int>(Send(dialog, id, CB_GETCURSEL)); }

// Clearing the list also clears its selection, so after a change of device no resolution is
// selected until the player picks one.
void FillModes(HWND dialog, UINT adapter) {
    Send(dialog, OptionsResolutionList, CB_RESETCONTENT);
    g_OptionsDisplayModes = ListDisplayModes(g_LauncherDirect3D, adapter);
    for (const std::string& line : g_OptionsDisplayModes.lines) AddLine(dialog, OptionsResolutionList, line);
}

void InitDialog(HWND dialog) {
    Send(dialog, OptionsDeviceList, CB_RESETCONTENT);
    Send(dialog, OptionsParticlesList, CB_RESETCONTENT);
    for (const char* line : ParticleQualityLines) AddLine(dialog, OptionsParticlesList, line);
    const std::vector<std::string> adapters = ListAdapters(g_LauncherDirect3D);
    for (const std::string& line : adapters) AddLine(dialog, OptionsDeviceList, line);

    DisplaySettings stored;
    const bool haveStored = ReadSettingsFrom(SettingsFileName, &stored) == SettingsReadResult::Read;
    // A stored adapter that is gone is replaced by the first one; its modes are listed instead.
    const bool adapterListed = haveStored && stored.adapter < static_cast<std::int32_t>(adapters.size());
    // With one adapter listed and adapter 1 stored, the test 1 < 1 fails and adapter 0 is used.
    const int adapter = adapterListed ? stored.adapter : 0;
    if (!adapters.empty()) Select(dialog, OptionsDeviceList, adapter);
    // Sent and not posted: FillModes has to finish before a resolution is selected below, or the
    // list would still be empty.
    SendMessageA(dialog, OptionsRefillModesMessage, static_cast<WPARAM>(adapter), 0);
    if (haveStored) {
        Select(dialog, OptionsResolutionList, StoredModeLine(g_OptionsDisplayModes, stored));
        Select(dialog, OptionsParticlesList, stored.particleQuality);
    } else {
        Select(dialog, OptionsResolutionList, DefaultModeLine(g_OptionsDisplayModes));
        Select(dialog, OptionsParticlesList, DefaultParticleQualityLine);
    }
    const bool fullscreen = haveStored ? stored.fullscreen != 0 : true;
    Send(dialog, OptionsFullscreenBox, BM_SETCHECK, fullscreen ? BST_CHECKED : BST_UNCHECKED);
}

// Reads the controls before ending the dialog. A list without a selection passes -1 on to
// SettingsFromSelection. A failed write is only reported to stderr; the dialog closes with result
// 0 all the same.
void SaveAndEnd(HWND dialog) {
    OptionsSelection selection;
    selection.deviceLine = Selected(dialog, OptionsDeviceList);
    selection.modeLine = Selected(dialog, OptionsResolutionList);
    selection.particleLine = Selected(dialog, OptionsParticlesList);
    selection.fullscreen = Send(dialog, OptionsFullscreenBox, BM_GETCHECK) == BST_CHECKED;
    const int devices = static_cast<int>(Send(dialog, OptionsDeviceList, CB_GETCOUNT));
    const DisplaySettings settings = SettingsFromSelection(selection, devices, g_OptionsDisplayModes);
    if (!WriteSettingsTo(SettingsFileName, settings)) {
        std::fprintf(stderr, "skyvorn: %s could not be written; the next start asks for the settings again\n",
                     SettingsFileName);
    }
    EndDialog(dialog, 0);
}

}  // namespace

const DialogTemplate& OptionsDialogTemplate() { return OptionsTemplate; }

INT_PTR OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    // TRUE lets the system give the keyboard focus to the first control that can take it.
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;
    case OptionsRefillModesMessage:
        FillModes(dialog, static_cast<UINT>(wParam));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == OptionsDeviceList && code == CBN_SELCHANGE) {
            const int line = Selected(dialog, OptionsDeviceList);
            // The check keeps -1 from being cast into a huge adapter number.
            if (line >= 0) SendMessageA(dialog, OptionsRefillModesMessage, static_cast<WPARAM>(line), 0);
            return TRUE;
        }
        if (id == OptionsSaveButton && code == BN_CLICKED) SaveAndEnd(dialog);
        return TRUE;  // IDCANCEL (Escape) included: the dialog is left through Save or the close box
    }
    case WM_CLOSE:
        SaveAndEnd(dialog);
        return TRUE;
    // FALSE hands the message to the system's own dialog handling.
    default:
        return FALSE;
    }
}

// DialogBoxParamA returns only once the dialog has ended, so the object outlives each use the
// dialog makes of it. If the object cannot be created, the dialog still runs, and there is nothing
// to release.
INT_PTR RunOptionsDialog(HINSTANCE module, HWND owner) {
    g_LauncherDirect3D = Direct3DCreate9(31);
    const INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(OptionsDialogId), owner, OptionsDialogProc, 0);
    if (g_LauncherDirect3D) g_LauncherDirect3D->Release();
    g_LauncherDirect3D = nullptr;
    return result;
}
