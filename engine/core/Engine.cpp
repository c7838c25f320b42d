/*
 * Brings the engine up and down, owns its window and runs the frame loop. InitEngine builds
 * Direct3D, window, input and device in that order, and ShutdownEngine takes them apart after
 * stopping the background loader. In between, RunMainLoop alternates message pumping with frames.
 * The window procedure steers it through two globals: g_AppActive decides whether a frame is
 * played, and a null g_EngineWindow ends the loop.
 */
#include "engine/core/Engine.h"

#include <cstring>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/BackgroundLoader.h"
#include "engine/core/Callback.h"
#include "engine/core/FrameTimer.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/VertexBuffers.h"
#include "engine/diag/Diagnostics.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

HWND g_EngineWindow = nullptr;
// Changed only by MainWindowProc on WM_ACTIVATE; while it is 0 the main loop pumps messages but
// neither updates nor draws.
BYTE g_AppActive = 0;
// Remembers the choice made in InitEngine, because the clip is lifted on deactivation and has to
// be set again on the next activation.
BYTE g_CursorClipped = 0;
BYTE g_MainLoopRunning = 0;

namespace {

WNDCLASSEXA g_WindowClass;
MSG g_Message;

constexpr const char* EngineWindowClassName = "VRK Engine WND Class";

bool g_EngineRunning = false;

// A fixed table, so that no destructor of it can run before an exit handler that shuts the engine down.
constexpr int MaxShutdownFunctions = 16;
void (*g_ShutdownFunctions[MaxShutdownFunctions])() = {};
int g_ShutdownFunctionCount = 0;

// The window rectangle with its top edge moved down by 32 pixels (below the caption).
void ClipCursorToWindow(HWND window) {
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    rect.top += 32;
    ClipCursor(&rect);
}

// Windows activates a newly shown top-level window before ShowWindow returns, so the input devices
// created next can be acquired for the foreground. Our window system hands the focus over through
// its event queue: let it deliver the activation (PM_NOREMOVE leaves posted messages queued), for
// at most a second.
void WaitForActivation(HWND window) {
    MSG message;
    for (int waited = 0; waited < 1000 && GetForegroundWindow() != window; ++waited) {
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        if (GetForegroundWindow() == window || !IsWindow(window)) {
            break;
        }
        Sleep(1);
    }
}

}  // namespace

// The window must exist before input and the device, which both take its handle. A failing step
// returns at once and leaves the earlier ones in place; g_EngineRunning stays true until
// ShutdownEngine.
bool InitEngine(const char* title, BYTE clipCursor) {
    g_EngineRunning = true;
    InitSystem();
    if (!CreateDirect3D()) {
        return false;
    }
    if (!CreateEngineWindow(title, g_EngineConfig.width, g_EngineConfig.height, g_EngineConfig.fixedSizeWindow,
                            MainWindowProc)) {
        return false;
    }
    if (!InitInput(g_EngineWindow)) {
        return false;
    }
    if (!CreateRenderDevice(g_EngineWindow, g_EngineConfig.adapter, g_EngineConfig.fullscreen, g_EngineConfig.width,
                            g_EngineConfig.height, g_EngineConfig.backBufferFormat, g_EngineConfig.depthBits,
                            g_EngineConfig.reservedWord)) {
        return false;
    }
    if (clipCursor != 0) {
        ShowCursor(FALSE);
        ClipCursorToWindow(g_EngineWindow);
        g_CursorClipped = 1;
    } else {
        g_CursorClipped = 0;
    }
    return true;
}

// The loader stops first, since cached resources may be destroyed only when no other thread loads.
// Resources and vertex buffers go before the device, and the archive manager only after its cached
// resources are released.
bool ShutdownEngine() {
    BackgroundLoader::Instance()->Stop();
    // Runs in order of registration, while the device and archives still exist. The table is not
    // emptied, so a registered function runs again at a later shutdown.
    for (int i = 0; i < g_ShutdownFunctionCount; ++i) {
        g_ShutdownFunctions[i]();
    }
    ArchiveManager::Instance()->ReleaseCachedResources();
    ShutdownInput();
    // The shared vertex buffers are made again with the next device by their next use.
    DestroyQuadVertexBuffer();
    DestroyDynamicVertexBuffer();
    ReleaseRenderDevice();
    // The archives' files and mappings are closed here, not by an exit handler.
    ArchiveManager::DestroyInstance();
    BackgroundLoader::DestroyInstance();
    g_EngineRunning = false;
    return true;
}

bool EngineRunning() { return g_EngineRunning; }

// Registering the same function twice keeps one entry and returns true, even when the table is
// full. Null, or a 17th different function, returns false.
bool AtEngineShutdown(void (*release)()) {
    for (int i = 0; i < g_ShutdownFunctionCount; ++i) {
        if (g_ShutdownFunctions[i] == release) {
            return true;
        }
    }
    if (release == nullptr || g_ShutdownFunctionCount == MaxShutdownFunctions) {
        return false;
    }
    g_ShutdownFunctions[g_ShutdownFunctionCount++] = release;
    return true;
}

bool CreateEngineWindow(const char* title, UINT width, UINT height, BYTE fixedSizeWindow, EngineWindowProc procedure) {
    std::memset(&g_WindowClass, 0, sizeof(g_WindowClass));
    g_WindowClass.cbSize = sizeof(WNDCLASSEXA);
    g_WindowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    // Without a procedure of the caller's, the window gets the fallback, which handles closing but
    // tracks no activation.
    g_WindowClass.lpfnWndProc = procedure != nullptr ? procedure : FallbackWindowProc;
    g_WindowClass.hInstance = GetModuleHandleA(nullptr);
    g_WindowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    g_WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    g_WindowClass.hbrBackground = static_cast<HBRUSH>(static_cast<void*>(GetStockObject(BLACK_BRUSH)));
    g_WindowClass.lpszClassName = EngineWindowClassName;
    RegisterClassExA(&g_WindowClass);

    const DWORD style = fixedSizeWindow != 0
                            ? (WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX)
                            : (WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    HWND window = CreateWindowExA(0, EngineWindowClassName, title, style, CW_USEDEFAULT, CW_USEDEFAULT, w, h, nullptr,
                                  nullptr, g_WindowClass.hInstance, nullptr);
    if (window == nullptr) {
        return false;
    }
    g_EngineWindow = window;

    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    MoveWindow(window, x, y, w, h, TRUE);
    ShowWindow(window, SW_SHOW);

    // The outer size grows by the frame so that the client area is exactly width x height.
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    // GetClientRect shows how much the frame takes. For a width of 800 with a client width of 794,
    // the new outer width is 1600 - 794 = 806, which leaves 800 inside.
    MoveWindow(window, x, y, 2 * w - (client.right - client.left), 2 * h - (client.bottom - client.top), TRUE);
    WaitForActivation(window);
    return true;
}

// False means the loop should end: there is no window, WM_QUIT arrived, or a message dispatched
// here closed the window. The last case is why the handle is tested again after the queue is
// drained.
bool PumpMessages() {
    if (g_EngineWindow == nullptr) {
        return false;
    }
    while (PeekMessageA(&g_Message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (g_Message.message == WM_QUIT) {
            return false;
        }
        TranslateMessage(&g_Message);
        DispatchMessageA(&g_Message);
    }
    return g_EngineWindow != nullptr;
}

bool DestroyEngineWindow() {
    if (g_EngineWindow != nullptr) {
        HWND window = g_EngineWindow;
        // Cleared before DestroyWindow, which sends messages to the window procedure before it
        // returns; a nested call then finds null and does not destroy the window twice.
        g_EngineWindow = nullptr;
        DestroyWindow(window);
    }
    return false;
}

// Does not break off the current frame: the main loop ends when its next PumpMessages finds no
// window.
bool RequestQuit() {
    DestroyEngineWindow();
    return false;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    // Kept from DefWindowProcA, which would answer a released Alt or F10 by activating the window
    // menu and so hold up the game.
    case WM_SYSKEYUP:
        return 0;
    case WM_ACTIVATE: {
        // The low word holds the activation state; the high word tells whether the window is
        // minimised and is not used here.
        const WORD state = LOWORD(wParam);
        const bool active = state == WA_ACTIVE || state == WA_CLICKACTIVE;
        // The states are told only of real changes: a WM_ACTIVATE that repeats the present
        // condition calls neither OnDeactivate nor OnActivate.
        if (g_AppActive != 0 && !active) {
            g_AppActive = 0;
            for (State* s = g_StateStackTop; s != nullptr; s = s->next) {
                s->OnDeactivate();
            }
        } else if (g_AppActive == 0 && active) {
            g_AppActive = 1;
            // Done before any OnActivate, so that the states do not start from keys recorded
            // before the window lost the focus.
            ClearKeyStates();
            for (State* s = g_StateStackTop; s != nullptr; s = s->next) {
                s->OnActivate();
            }
        }
        if (state == WA_INACTIVE) {
            ClipCursor(nullptr);
        } else if (g_CursorClipped != 0) {
            ClipCursorToWindow(window);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_CLOSE:
        // Handled here without DefWindowProcA, which would destroy the window itself and leave
        // g_EngineWindow set.
        DestroyEngineWindow();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT FallbackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        // The engine's handle is cleared only if it names this window, so closing another window
        // of this procedure does not end the main loop.
        if (g_EngineWindow == window) {
            g_EngineWindow = nullptr;
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Runs until PumpMessages returns false. A call made while the loop is already running, for
// example from a state, returns false and does nothing.
bool RunMainLoop() {
    if (g_MainLoopRunning != 0) {
        return false;
    }
    FrameTimer timer(true);
    g_MainLoopRunning = 1;

    bool running = PumpMessages();
    while (running) {
        timer.Update();
        if (g_AppActive != 0) {
            GetFrameCallbacks()->Run();
            PollInput();
            StateStack::UpdateAll(timer.GetElapsedSeconds(), GetInputState());

            // Fetched anew each frame, after the callbacks and updates have run; without a device
            // the frame is simply not drawn.
            IDirect3DDevice9* device = GetDevice();
            if (device != nullptr) {
                // A lost device that cannot be reset yet matches neither branch: drawing is
                // skipped, updates go on, and the test is repeated next frame. Once it reports
                // D3DERR_DEVICENOTRESET, a reset is tried, and drawing resumes with the following
                // frame at the earliest.
                const HRESULT level = device->TestCooperativeLevel();
                if (SUCCEEDED(level)) {
                    device->BeginScene();
                    StateStack::DrawAll();
                    device->EndScene();
                    device->Present(nullptr, nullptr, nullptr, nullptr);
                } else if (level == D3DERR_DEVICENOTRESET) {
                    if (ResetRenderDevice()) {
                        for (State* s = g_StateStackTop; s != nullptr; s = s->next) {
                            s->OnDeviceReset();
                        }
                    }
                }
            }
        }
        running = PumpMessages();
    }

    // The states are deleted while the running flag is still set, so a RunMainLoop call from their
    // destruction is refused.
    StateStack::DeleteAll();
    g_MainLoopRunning = 0;
    return true;
}
