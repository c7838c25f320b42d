// OpenGL back end: adapters from SDL displays and the renderer that draws with OpenGL 3.3 core.
#pragma once

#include <memory>

#include "platform/d3d9/DeviceObjects.h"

struct SDL_Window;

namespace d3d9impl {

// How the OpenGL back end learns about the device window. By default these are the window
// family's answers (platform/win32/WindowBackend.h); tests without that family replace them.
struct WindowQueries {
    SDL_Window* (*getSdlWindow)(HWND window);
    bool (*isFocused)(HWND window);
    bool (*isMinimized)(HWND window);
};
void SetWindowQueries(const WindowQueries* queries);  // null: the window family's
const WindowQueries& CurrentWindowQueries();

// The rasteriser thread count to ask of Mesa's software rasteriser (LP_NUM_THREADS) given the
// user's own setting (null when unset) and the processor count; 0 leaves Mesa's choice. The OpenGL
// adapter source sets it when it starts, before the first OpenGL window.
int SoftwareRasteriserThreads(const char* userValue, int processors);

// The renderer for one device on the SDL window; null with *result set when it cannot start.
std::unique_ptr<Renderer> CreateGlRenderer(SDL_Window* window, HWND hwnd, const D3DPRESENT_PARAMETERS& params,
                                           HRESULT* result);

}  // namespace d3d9impl
