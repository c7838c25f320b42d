// The program's start and end: the settings before and after the launcher, the engine, the
// sound, the data archive, the profiles and the first screen, then the main loop. Every failure
// that stops the program says what failed (a message box and stderr) and gives exit code 1; EXIT,
// Escape and the close box of the launcher give 0.
#pragma once

#include <string>

#include "platform/win32/Win32Types.h"
#include "projects/game/frontend/SettingsFile.h"

extern HINSTANCE g_Instance;
extern HMODULE g_ResourceLibrary;

inline constexpr const char* ProgramTitle = "Skyvorn";
inline constexpr const char* ResourceLibraryName = "vorna_res.dll";
inline constexpr DWORD ModeSwitchWaitMs = 3000;

// Makes the program's folder (the whole path of the program, however long) the current
// directory, so that its files are found beside it. False, with the reason, when it cannot.
bool EnterProgramFolder(std::string* error);

// What a start may be told (tests name their own library and skip the wait).
struct ProgramStartOptions {
    std::string resourceLibrary = ResourceLibraryName;
    bool waitForModeSwitch = true;
};

// Runs the program from the current directory and returns its exit code.
int RunProgram(const ProgramStartOptions& options);

// One settings pass: "settings.dat" into the engine configuration when it is valid (true), else
// the options dialog is shown (a bad file is set aside first) and false returned.
bool SettingsPass();

// True when the display is switching modes for the game: full screen at a size or format other
// than the desktop's.
bool NeedsModeSwitchWait(bool fullscreen, int desktopWidth, int desktopHeight, UINT desktopFormat, int screenWidth,
                         int screenHeight, UINT screenFormat);
