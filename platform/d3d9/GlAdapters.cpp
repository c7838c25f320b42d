// Adapters of the OpenGL back end: one per SDL display, with its desktop mode and its modes.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Mesa's software rasteriser (llvmpipe) starts one rasteriser thread per processor. For frames
// as light as ours the hand-over to many threads costs more than it saves, yet a few threads are too
// few for screens filled several times over. Measured at 1024 x 768 on 15 busy processors:
//   rasteriser threads                        0     1     2     4     8    15 (Mesa's choice)
//   cleared frame: ms of processor time      0.38  0.39  0.63  0.87  1.3   1.7
//   4 blended full-screen layers: processor  23    23    24    25    27    28
//                                 wall       23    23    13    7.0   5.5   5.6
//   engine demonstration at 60 frames per second, processor cores (three runs of 20 s each):
//     0.32-0.38 (0 threads), 0.33-0.42 (1), 0.38-0.42 (2), 0.45 (4), 0.57-0.60 (15)
// The game's stages at their heaviest moments (sky layers, the boss and a wave, particles, the
// head-up display) take 50 to 65 ms of rasteriser time per frame: four threads show 46 to 60
// frames per second there, eight show 60 in every stage (15 processors, load average 2).
// Eight threads also keep the light frame's cost under Mesa's own choice. Mesa reads
// LP_NUM_THREADS when it opens the display for OpenGL (the first OpenGL window), so it is set
// here, at Direct3DCreate9, which the engine calls before it makes its window (a program that
// makes an OpenGL window first keeps Mesa's choice). It is never set over the user's own value,
// nor to more threads than Mesa would start itself; hardware drivers ignore the variable.
int SoftwareRasteriserThreads(const char* userValue, int processors) {
    constexpr int kThreads = 8;
    if (userValue || processors <= kThreads) return 0;
    return kThreads;
}

std::unique_ptr<AdapterSource> CreateGlAdapterSource() {
    if (int threads = SoftwareRasteriserThreads(std::getenv("LP_NUM_THREADS"), SDL_GetCPUCount())) {
        const std::string value = std::to_string(threads);
        setenv("LP_NUM_THREADS", value.c_str(), 0);
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return std::make_unique<GlAdapterSource>();
}

}  // namespace d3d9impl
