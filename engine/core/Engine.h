// Engine start-up and shutdown, the one engine window, the message pump and the main loop.
#pragma once

#include "platform/win32/Win32Types.h"

// The engine window; null before creation and again once the window has been destroyed.
extern HWND g_EngineWindow;
// 1 while the window is active: per-frame callbacks, input, updates and drawing run only then.
extern BYTE g_AppActive;
// 1 when cursor clipping was asked for at start; activation clips the cursor again.
extern BYTE g_CursorClipped;
// 1 while a main loop runs (guards against a nested one).
extern BYTE g_MainLoopRunning;

// The window procedure type that CreateEngineWindow accepts.
using EngineWindowProc = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts the engine from the current EngineConfig; false when a step fails (earlier steps are kept).
bool InitEngine(const char* title, BYTE clipCursor);
// Stops the background loader, lets the engine-wide objects go of what they hold (AtEngineShutdown),
// destroys cached resources, releases input, the shared vertex buffers and the device, then destroys the
// archive manager and the loader, so that nothing of this run is left to the program's exit; true.
// InitEngine may start the engine again afterwards.
bool ShutdownEngine();
// True from the start of InitEngine until ShutdownEngine.
bool EngineRunning();
// Registers a function that every ShutdownEngine calls before it destroys the cached resources, for an
// engine-wide object that outlives one start of the engine and holds resources of it (registered once;
// registering it again changes nothing). False when no more functions can be registered.
bool AtEngineShutdown(void (*release)());
// Runs until the window is gone or a quit message arrives; false when a loop already runs.
bool RunMainLoop();
// Destroys the engine window so that the loop ends after the current pass; returns false.
bool RequestQuit();

// Registers the engine's window class and creates a centred window whose client area is exactly
// width x height; a null procedure installs FallbackWindowProc.
bool CreateEngineWindow(const char* title, UINT width, UINT height, BYTE fixedSizeWindow, EngineWindowProc procedure);
// Drains the message queue; false on a quit message or when the window no longer exists.
bool PumpMessages();
// Destroys the window if there is one and clears g_EngineWindow; always false.
bool DestroyEngineWindow();

// The procedure InitEngine installs: activation, close, and no window menu on a released Alt.
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure used when CreateEngineWindow is given none.
LRESULT FallbackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
