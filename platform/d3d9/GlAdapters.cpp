// Adapters of the OpenGL back end: one per SDL display, with its desktop mode and its modes.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/d3d9/GlBackend.h"
#include "platform/win32/WindowBackend.h"

namespace d3d9impl {

namespace {

WindowQueries DefaultQueries() {
    return WindowQueries{&win32internal::GetSdlWindow, &win32internal::IsWindowFocused,
                         &win32internal::IsWindowMinimized};
}

WindowQueries g_queries = DefaultQueries();

D3DFORMAT FormatOf(Uint32 sdlFormat) {
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return D3DFMT_R5G6B5;
    case 30:
        return D3DFMT_A2R10G10B10;
    default:
        return D3DFMT_X8R8G8B8;
    }
}

class GlAdapterSource final : public AdapterSource {
public:
    UINT AdapterCount() override {
        int n = SDL_GetNumVideoDisplays();
        return n > 0 ? static_cast<UINT>(n) : 0;
    }
    void Identifier(UINT adapter, D3DADAPTER_IDENTIFIER9* id) override {
        std::snprintf(id->Driver, sizeof id->Driver, "opengl");
        const char* name = SDL_GetDisplayName(static_cast<int>(adapter));
        std::snprintf(id->Description, sizeof id->Description, "OpenGL 3.3 on %s", name ? name : "display");
        std::snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
        id->VendorId = 0;
        id->DeviceId = adapter;
        id->WHQLLevel = 1;
    }
    void DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &m) != 0) {
            *mode = {1024, 768, 60, D3DFMT_X8R8G8B8};
            return;
        }
        *mode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate), D3DFMT_X8R8G8B8};
    }
    std::vector<D3DDISPLAYMODE> Modes(UINT adapter) override {
        // Any back-buffer format can be rendered, so each display size is offered in 16 and 32 bits.
        std::vector<D3DDISPLAYMODE> sizes;
        int n = SDL_GetNumDisplayModes(static_cast<int>(adapter));
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &m) != 0) continue;
            D3DDISPLAYMODE d{static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
                             FormatOf(m.format)};
            sizes.push_back(d);
        }
        if (sizes.empty()) {
            D3DDISPLAYMODE d;
            DesktopMode(adapter, &d);
            sizes.push_back(d);
        }
        std::vector<D3DDISPLAYMODE> modes;
        for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
            std::vector<D3DDISPLAYMODE> list;
            for (D3DDISPLAYMODE d : sizes) {
                d.Format = f;
                bool seen = std::any_of(list.begin(), list.end(), [&](const D3DDISPLAYMODE& o) {
                    return o.Width == d.Width && o.Height == d.Height && o.RefreshRate == d.RefreshRate;
                });
                if (!seen) list.push_back(d);
            }
            std::sort(list.begin(), list.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
                if (a.Width != b.Width) return a.Width < b.Width;
                if (a.Height != b.Height) return a.Height < b.Height;
                return a.RefreshRate < b.RefreshRate;
            });
            modes.insert(modes.end(), list.begin(), list.end());
        }
        return modes;
    }
    void Caps(UINT, D3DCAPS9* caps) override { FillHardwareCaps(caps); }
    bool DepthFormatSupported(D3DFORMAT format) override {
        return format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D32;
    }
    HMONITOR Monitor(UINT adapter) override {
        // A stable non-null handle per display.
        return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x20000 + adapter * 0x100));
    }
    void WindowClientSize(HWND hwnd, UINT* width, UINT* height) override {
        SDL_Window* window = g_queries.getSdlWindow ? g_queries.getSdlWindow(hwnd) : nullptr;
        int w = 640, h = 480;
        if (window) SDL_GetWindowSize(window, &w, &h);
        *width = static_cast<UINT>(std::max(w, 1));
        *height = static_cast<UINT>(std::max(h, 1));
    }
    std::unique_ptr<Renderer> CreateRenderer(HWND hwnd, const D3DPRESENT_PARAMETERS& params, HRESULT* result) override {
        SDL_Window* window = g_queries.getSdlWindow ? g_queries.getSdlWindow(hwnd) : nullptr;
        if (!window) {
            *result = D3DERR_INVALIDCALL;
            return nullptr;
        }
        return CreateGlRenderer(window, hwnd, params, result);
    }
};

}  // namespace

void SetWindowQueries(const WindowQueries* queries) { g_queries = queries ? *queries : DefaultQueries(); }
const WindowQueries& CurrentWindowQueries() { return g_queries; }

std::unique_ptr<AdapterSource> CreateGlAdapterSource() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return std::make_unique<GlAdapterSource>();
}

}  // namespace d3d9impl
