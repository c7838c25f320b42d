// Placeholder until the OpenGL renderer is in: devices on OpenGL cannot be created yet.
#include "platform/d3d9/GlBackend.h"

namespace d3d9impl {
std::unique_ptr<Renderer> CreateGlRenderer(SDL_Window*, HWND, const D3DPRESENT_PARAMETERS&, HRESULT* result) {
    *result = D3DERR_NOTAVAILABLE;
    return nullptr;
}
}  // namespace d3d9impl
