// The OpenGL renderer: context, presentation, loss, threads, targets, textures and buffers.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/GlRendererImpl.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

// The watcher thread goes first because it uses this object's members. After that a dead renderer
// only drops its objects and the context, while a live one makes its context current so that the
// deletions reach the right place.
GlRenderer::~GlRenderer() {
    StopWatcher();
    if (dead) {
        for (auto& object : graveyard) Disarm(object.get());
        graveyard.clear();
        SDL_GL_DeleteContext(context);
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    // Objects handed over by other threads must go while the context is still current, before it
    // is deleted below.
    graveyard.clear();
    // ProgramFor also caches failed builds, with program 0, and glDeleteProgram ignores 0.
    for (auto& p : programs) glDeleteProgram(p.second.program);
    for (auto& s : samplers) glDeleteSamplers(1, &s.second);
    GLuint buffers[2] = {streamVertices, streamIndices};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &white);
    glDeleteVertexArrays(1, &vao);
    // The window outlives the renderer, so a full-screen one is handed back in windowed state.
    if (!windowed) SDL_SetWindowFullscreen(window, 0);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
}

// Sets up the shared objects and the fixed state the other methods rely on. It needs the new
// context to be current, and returns false if OpenGL has recorded an error by the end.
bool GlRenderer::Start() {
    glGenVertexArrays(1, &vao);
    // A core profile context draws only with a vertex array object bound, so one is created and
    // bound at the start.
    glBindVertexArray(vao);
    glGenBuffers(1, &streamVertices);
    glGenBuffers(1, &streamIndices);
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    // This local hides the member of the same name from here on, which is why the member's texture
    // is generated and bound before it.
    const DWORD white = 0xFFFFFFFF;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Sprite coordinate (0, 0) at the top left of the sprite as it is stored (top row first).
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glFrontFace(GL_CCW);  // Direct3D's clockwise on screen, in top-row-first storage
    // Rows are packed without padding. Three 16-bit texels take 6 bytes, but the default alignment
    // of 4 would step 8 bytes per row and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    targetFormat = ChooseTargetFormat();
    return glGetError() == GL_NO_ERROR;
}

// Target colour is stored with 8 bits per channel in the order the pixels are handed over and read
// back (B, G, R, A in memory). The unsized format lets the driver pick that order: Mesa's software
// rasteriser (llvmpipe) picks it and then copies the back buffer into the window at presentation
// on a fast path, 0.4 instead of 3 ms of processor time per 1024 x 768 frame on one thread (RGBA8
// storage takes its general shader path for the flipped copy). A driver that would store the
// unsized format with other than 8 bits per channel gets RGBA8.
GLenum GlRenderer::ChooseTargetFormat() {
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    bool eightBits = true;
    for (GLenum size : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE}) {
        GLint bits = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, size, &bits);
        eightBits = eightBits && bits == 8;
    }
    glDeleteTextures(1, &probe);
    // The probe took the place of whatever the active unit had bound. Throughout this class ~0u
    // marks a cached binding as unknown, so the next comparison fails and the object is bound
    // again.
    boundTextures[activeUnit] = ~0u;
    return eightBits ? GL_RGBA : GL_RGBA8;
}

// Applies the window mode, swap interval and pacing of new presentation parameters. Loss is
// watched for only in full-screen mode, and a loss recorded earlier is forgotten here.
HRESULT GlRenderer::Configure(const D3DPRESENT_PARAMETERS& p) {
    windowed = p.Windowed != FALSE;
    lossSeen = false;
    if (windowed)
        StopWatcher();
    else
        StartWatcher();
    if (!windowed) {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window);
        // The desktop mode supplies the fields not overwritten below, such as the pixel format. A
        // failed display lookup gives a negative index, replaced by display 0.
        SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode);
        mode.w = static_cast<int>(p.BackBufferWidth);
        mode.h = static_cast<int>(p.BackBufferHeight);
        if (p.FullScreen_RefreshRateInHz) mode.refresh_rate = static_cast<int>(p.FullScreen_RefreshRateInHz);
        SDL_SetWindowDisplayMode(window, &mode);
        // If the requested mode is refused, the window covers the desktop at its own resolution
        // instead; Present then scales the back buffer to that size.
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
    }
    const bool waits = p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    SDL_GL_SetSwapInterval(waits ? 1 : 0);
    // The rate is read after the mode switch above, so that the pacer gets the rate of the new
    // mode.
    pacer.Configure(waits, RefreshRate());
    return D3D_OK;
}

// Prefers the full-screen mode's own rate, then falls back to the display's current mode. Returns
// 0 when no rate is known.
unsigned GlRenderer::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    }
    const int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.refresh_rate <= 0) return 0;
    return static_cast<unsigned>(mode.refresh_rate);
}

void GlRenderer::StartWatcher() {
    // A joinable thread means the watcher already runs, so repeated full-screen configurations
    // keep the one thread.
    if (watcher.joinable()) return;
    stopWatcher = false;
    watcher = std::thread([this] {
        // The mutex is held for the whole loop except while waiting, so LostNow runs under it and
        // must not lock it again.
        std::unique_lock<std::mutex> lock(watchMutex);
        // Only a loss after the window was seen active counts: the moments before a new
        // full-screen window first gets its focus are no loss.
        bool sawActive = false;
        while (!stopWatcher) {
            if (LostNow()) {
                if (sawActive) lossSeen = true;
            } else {
                sawActive = true;
            }
            // Polls about every 4 ms. Waiting releases the mutex, which is the watcher's only gap
            // for StopWatcher to set its flag; an early wake-up merely causes one more check.
            watchWake.wait_for(lock, std::chrono::milliseconds(4));
        }
    });
}

void GlRenderer::StopWatcher() {
    if (!watcher.joinable()) return;
    {
        // Setting the flag under the mutex means it cannot slip in between the watcher's test and
        // its wait. The lock must be released before join, or the watcher could not wake and
        // finish.
        std::lock_guard<std::mutex> lock(watchMutex);
        stopWatcher = true;
    }
    watchWake.notify_all();
    watcher.join();
}

// Prepares the owner thread for OpenGL work: makes the context current again if another one took
// its place, then carries out what other threads left behind. On other threads it does nothing.
void GlRenderer::EnterThread() {
    if (!OnOwner() || dead) return;
    if (SDL_GL_GetCurrentContext() != context) {
        // SDL drops the context when its window is destroyed; a device that outlives its window
        // draws nothing more and frees no OpenGL objects (they went with the window's context).
        const WindowQueries& q = CurrentWindowQueries();
        SDL_Window* shownWindow = q.getSdlWindow ? q.getSdlWindow(hwnd) : nullptr;
        // The window is looked up again through its handle, and the stored pointer is only
        // compared until it proves to be the same window.
        if (shownWindow != window || SDL_GL_MakeCurrent(window, context) != 0) {
            dead = true;
            for (auto& object : graveyard) Disarm(object.get());
            graveyard.clear();
            pendingUploads.clear();
            return;
        }
    }
    if (!graveyard.empty() || !pendingUploads.empty()) FlushForeignWork();
}

// Runs on the owner thread with the context current. Deletions come before uploads, because an
// upload may create objects and OpenGL can give them names that have just been freed; the caches
// must have forgotten those names by then.
void GlRenderer::FlushForeignWork() {
    for (auto& object : graveyard) Forget(object.get());
    graveyard.clear();
    std::vector<std::pair<Surface*, RECT>> uploads;
    // The list is emptied first, so the loop walks a private copy that changes to pendingUploads
    // cannot disturb.
    uploads.swap(pendingUploads);
    for (auto& u : uploads) UploadRect(u.first, u.second);
}

void GlRenderer::ReleaseBackend(ResourceCore& core) {
    // Queued uploads hold plain surface pointers, so those naming this object must go before it
    // does. This comes ahead of the backend test because a surface may be queued before it has any
    // backend.
    pendingUploads.erase(std::remove_if(pendingUploads.begin(), pendingUploads.end(),
                                        [&](const auto& u) { return u.first == core.object; }),
                         pendingUploads.end());
    if (!core.backend) return;
    if (dead) {
        Disarm(core.backend.get());
        core.backend.reset();
        return;
    }
    if (!OnOwner()) {
        // OpenGL names can be freed only with the context current, so the object waits here until
        // the owner thread next flushes.
        graveyard.push_back(std::move(core.backend));
        return;
    }
    Forget(core.backend.get());
    core.backend.reset();
}

// Removes an object from the binding caches before it is deleted. OpenGL may reuse a freed name:
// if buffer 7 were deleted and a new one also became 7, a stale cache entry would make the needed
// bind look already done.
void GlRenderer::Forget(BackendObject* object) {
    GLuint texture = 0;
    if (auto* s = dynamic_cast<GlSurface*>(object)) {
        if (s->framebuffer == boundFramebuffer) boundFramebuffer = ~0u;
        // A surface that is a level of a texture only borrows the name; the cache entry is then
        // dropped when the texture itself is forgotten.
        if (s->ownsTexture) texture = s->texture;
    }
    if (auto* t = dynamic_cast<GlTexture*>(object)) texture = t->texture;
    for (GLuint& bound : boundTextures)
        if (texture && bound == texture) bound = ~0u;
    if (auto* b = dynamic_cast<GlBuffer*>(object)) {
        for (auto& a : attribCache)
            if (a.buffer == b->buffer) a = AttribState{};
        if (boundIndexBuffer == b->buffer) boundIndexBuffer = ~0u;
    }
}

// Builds one set of buffer bits and applies it to the viewport, or to each given rectangle cut to
// the viewport. The write masks must be opened first because glClear obeys them.
void GlRenderer::Clear(const ClearCall& c) {
    if (dead) return;
    if (!OnOwner()) return;
    const DeviceState& s = device->State();
    Surface* rt = s.renderTarget;
    if (!rt) return;
    BindTargets(rt, s.depthStencil);
    SetColorMask(0xF);
    GLbitfield bits = 0;
    if (c.flags & D3DCLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        // The colour is packed as ARGB: 0x80FF0000 becomes red 1, green 0, blue 0 and alpha
        // 128/255.
        glClearColor(((c.color >> 16) & 0xFF) / 255.0f, ((c.color >> 8) & 0xFF) / 255.0f, (c.color & 0xFF) / 255.0f,
                     (c.color >> 24) / 255.0f);
    }
    if ((c.flags & D3DCLEAR_ZBUFFER) && s.depthStencil) {
        bits |= GL_DEPTH_BUFFER_BIT;
        SetDepthMask(true);
        glClearDepth(c.z);
    }
    // Clear touches the viewport, cut by the rectangles when there are some.
    const D3DVIEWPORT9& vp = s.viewport;
    RECT area{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
              static_cast<LONG>(vp.Y + vp.Height)};
    GlSurface* depth = s.depthStencil ? TargetOf(s.depthStencil) : nullptr;
    // Keeps track of whether the stencil holds a single value. The render target's size matters as
    // well as the area, since a clear reaches only the region shared by all attachments.
    if (depth && depth->depthHasStencil && (c.flags & D3DCLEAR_STENCIL)) {
        bits |= GL_STENCIL_BUFFER_BIT;
        const GLint value = static_cast<GLint>(c.stencil & 0xFF);
        // The clear reaches all of the surface when the area and the target cover it.
        const bool whole = c.count == 0 && area.left <= 0 && area.top <= 0 && rt->width >= s.depthStencil->width &&
                           rt->height >= s.depthStencil->height &&
                           area.right >= static_cast<LONG>(s.depthStencil->width) &&
                           area.bottom >= static_cast<LONG>(s.depthStencil->height);
        // A partial clear keeps the stencil uniform only if it writes the value already there. On
        // a surface uniformly 0, clearing a corner to 0 changes nothing, while clearing it to 1
        // ends the uniform state.
        if (whole)
            depth->stencilUniform = true;
        else if (depth->stencilValue != value)
            depth->stencilUniform = false;
        depth->stencilValue = value;
    } else if (depth && depth->depthHasStencil && (bits & GL_DEPTH_BUFFER_BIT) && depth->stencilUniform) {
        // Clearing depth alone makes the driver keep every stencil value, reading and writing each
        // depth-stencil word of the area. The stencil holds one value everywhere, so clearing it to
        // that value as well changes nothing and lets the words be written whole.
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits & GL_STENCIL_BUFFER_BIT) {
        glStencilMask(0xFFFFFFFF);
        // This entry caches the stencil write mask just set, so later state changes compare
        // against the true value.
        stencilKey[6] = 0xFFFFFFFF;
        glClearStencil(depth->stencilValue);
    }
    if (!bits) return;
    Enable(kScissor, true);
    auto clearRect = [&](LONG l, LONG t, LONG r, LONG b) {
        l = std::max(l, area.left);
        t = std::max(t, area.top);
        r = std::min(r, area.right);
        b = std::min(b, area.bottom);
        // Rectangles outside the viewport, or empty ones, end here; a negative scissor size would
        // be an OpenGL error.
        if (l >= r || t >= b) return;
        SetScissor(l, t, r - l, b - t);
        glClear(bits);
    };
    if (c.count == 0) clearRect(area.left, area.top, area.right, area.bottom);
    for (DWORD i = 0; i < c.count; ++i) clearRect(c.rects[i].x1, c.rects[i].y1, c.rects[i].x2, c.rects[i].y2);
    // The target now differs from its copy in system memory.
    rt->memoryStale = true;
}

// Copies the back buffer to the window and swaps. A dead renderer or a foreign thread reports
// success without showing anything, so a caller's frame loop carries on.
HRESULT GlRenderer::Present() {
    if (dead) return D3D_OK;
    if (!OnOwner()) return D3D_OK;
    Surface* bb = device->BackBuffer();
    if (!bb) return D3DERR_INVALIDCALL;
    GlSurface* gs = TargetOf(bb);
    int w = 0, h = 0;
    // Measured in pixels, which on high-density displays can differ from the window size.
    SDL_GL_GetDrawableSize(window, &w, &h);
    // The scissor test also cuts blits, so a leftover rectangle would leave part of the window
    // unpainted.
    Enable(kScissor, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gs->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    boundFramebuffer = ~0u;
    bool sameSize = w == static_cast<int>(bb->width) && h == static_cast<int>(bb->height);
    // The destination runs from h down to 0: the back buffer stores its top row first, while the
    // window counts rows from the bottom. Equal sizes copy texel for texel; otherwise the image is
    // filtered linearly.
    glBlitFramebuffer(0, 0, static_cast<GLint>(bb->width), static_cast<GLint>(bb->height), 0, h, w, 0,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    pacer.FramePresented();
    return D3D_OK;
}

// On the owner thread this is a framebuffer blit. On other threads the pixels are stretched in
// system memory and the destination rectangle is queued for EnterThread to upload.
void GlRenderer::StretchToTarget(Surface* src, const RECT& sr, Surface* dst, const RECT& dr,
                                 D3DTEXTUREFILTERTYPE filter) {
    if (dead) return;
    if (!OnOwner()) {
        // In memory; the target takes the pixels on the device's thread.
        if (src->gpuTarget) return;  // its pixels cannot be read here
        StretchImage(ImageView{src->Bits(), src->pitch, src->width, src->height, src->format}, sr,
                     ImageView{dst->Bits(), dst->pitch, dst->width, dst->height, dst->format}, dr, filter);
        pendingUploads.push_back({dst, dr});
        return;
    }
    GlSurface* d = TargetOf(dst);
    GLuint readFb = 0;
    if (src->gpuTarget) {
        readFb = TargetOf(src)->framebuffer;
    } else {
        // A source kept in system memory first gets a texture and framebuffer of its own,
        // refreshed if its pixels changed.
        GlSurface* s = SourceOf(src);
        readFb = s->framebuffer;
    }
    Enable(kScissor, false);
    SetColorMask(0xF);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->framebuffer);
    boundFramebuffer = ~0u;
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom, GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    // The blit changed only the OpenGL side, so the memory copy is out of date.
    dst->memoryStale = true;
}

// Copies the target into system memory through a tightly packed 8-bit BGRA image, then encodes
// each row to the surface's format at its own pitch. Rows need no flip, as the target is stored
// top row first.
void GlRenderer::ReadTarget(Surface* s) {
    if (dead) return;
    if (!OnOwner()) return;  // memory keeps what it had
    GlSurface* g = TargetOf(s);
    std::vector<DWORD> argb(static_cast<size_t>(s->width) * s->height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->framebuffer);
    boundFramebuffer = ~0u;
    glReadPixels(0, 0, static_cast<GLsizei>(s->width), static_cast<GLsizei>(s->height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    BYTE* bits = s->Bits();
    for (UINT y = 0; y < s->height; ++y)
        EncodeFromArgb(s->format, &argb[static_cast<size_t>(y) * s->width], s->width,
                       bits + static_cast<size_t>(y) * s->pitch);
}

void GlRenderer::TargetMemoryWritten(Surface* s) {
    RECT whole{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
    if (dead) return;
    if (!OnOwner()) {
        // EnterThread sends the whole surface later, reading whatever memory holds at that time.
        pendingUploads.push_back({s, whole});
        return;
    }
    UploadRect(s, whole);
    // UploadRect marks memory as stale because it may cover only a part. Here the whole surface
    // was sent and both sides agree, so the mark must be taken back after the call.
    s->memoryStale = false;
}

// Decodes one rectangle of system memory to ARGB and writes it into the target's texture. The
// rectangle is not clipped, so it must lie inside the surface with its edges in order.
void GlRenderer::UploadRect(Surface* s, const RECT& r) {
    GlSurface* g = TargetOf(s);
    const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    std::vector<DWORD> argb(static_cast<size_t>(w) * h);
    const BYTE* bits = s->Bits();
    const UINT bpp = BytesPerPixel(s->format);
    for (UINT y = 0; y < h; ++y)
        DecodeToArgb(s->format, bits + static_cast<size_t>(r.top + y) * s->pitch + static_cast<size_t>(r.left) * bpp, w,
                     &argb[static_cast<size_t>(y) * w]);
    glBindTexture(GL_TEXTURE_2D, g->texture);
    // The decoded rows are exactly w texels long, so a row length left by another upload must not
    // apply.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, s->container ? static_cast<GLint>(s->level) : 0, r.left, r.top,
                    static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    argb.data());
    boundTextures[activeUnit] = ~0u;
    s->memoryStale = true;  // the target holds more than memory outside the rectangle
}

// Sends the locked byte range from the memory copy to the OpenGL buffer, choosing the transfer by
// lock flags: new storage for DISCARD, an unsynchronised map for NOOVERWRITE, and an ordered
// update otherwise.
void GlRenderer::BufferUnlocked(ResourceCore& core, BufferData& data) {
    auto* b = static_cast<GlBuffer*>(core.backend.get());
    if (!b) return;  // uploaded whole at first use
    if (dead) return;
    if (!OnOwner()) {
        // Uploaded whole again at the next use on the device's thread.
        graveyard.push_back(std::move(core.backend));
        return;
    }
    // The copy target is used so that the vertex and index bindings the caches describe stay
    // untouched.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->buffer);
    const BYTE* src = data.bytes.data() + data.lockOffset;
    if (data.lockFlags & D3DLOCK_DISCARD) {
        // Orphan the old storage: draws still reading it keep it, the new data goes elsewhere.
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(b->size), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize, src);
    } else if (data.lockFlags & D3DLOCK_NOOVERWRITE) {
        // With NOOVERWRITE the application promises not to touch data that pending draws read, so
        // the driver need not wait for them.
        void* dst = glMapBufferRange(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize,
                                     GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (dst) {
            std::memcpy(dst, src, data.lockSize);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        } else {
            // Mapping can fail and return null; the ordinary update delivers the same bytes.
            glBufferSubData(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize, src);
        }
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize, src);
    }
}

// Skips the OpenGL call when the cached state already matches. The array must list the
// capabilities in the order of the Cap enumeration, and code that switches them directly would
// make the cache wrong.
void GlRenderer::Enable(Cap cap, bool on) {
    static const GLenum caps[kCapCount] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST};
    int v = on ? 1 : 0;
    if (enabledCaps[cap] == v) return;
    enabledCaps[cap] = v;
    if (on)
        glEnable(caps[cap]);
    else
        glDisable(caps[cap]);
}

// Creates the OpenGL side of a target or depth surface on first use and returns the same object
// afterwards. The surface's core owns it, so the pointer lasts only until the backend is released
// or moved.
GlSurface* GlRenderer::TargetOf(Surface* s) {
    ResourceCore& core = s->core;
    if (core.backend) return static_cast<GlSurface*>(core.backend.get());
    auto g = std::make_unique<GlSurface>();
    if (s->kind == SurfaceKind::DepthStencil) {
        glGenRenderbuffers(1, &g->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
        // Formats not named below get 24-bit depth without stencil. Those with stencil bits,
        // D24X4S4 included, share the packed 24/8 format.
        GLenum fmt = GL_DEPTH_COMPONENT24;
        if (s->format == D3DFMT_D16 || s->format == D3DFMT_D16_LOCKABLE) fmt = GL_DEPTH_COMPONENT16;
        if (s->format == D3DFMT_D32 || s->format == D3DFMT_D32F_LOCKABLE)
            fmt = GL_DEPTH_COMPONENT32F;  // always renderable
        if (s->format == D3DFMT_D24S8 || s->format == D3DFMT_D24FS8 || s->format == D3DFMT_D24X4S4) {
            fmt = GL_DEPTH24_STENCIL8;
            g->depthHasStencil = true;
        }
        glRenderbufferStorage(GL_RENDERBUFFER, fmt, static_cast<GLsizei>(s->width), static_cast<GLsizei>(s->height));
        ClearNewDepth(g.get());
    } else {
        if (s->container) {
            // A surface inside a texture renders straight into that texture's level, so it borrows
            // the name and must not be treated as its owner.
            g->texture = TextureOf(s->container)->texture;
            g->ownsTexture = false;
        } else {
            glGenTextures(1, &g->texture);
            glBindTexture(GL_TEXTURE_2D, g->texture);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(targetFormat), static_cast<GLsizei>(s->width),
                         static_cast<GLsizei>(s->height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            // Only level 0 exists. Without this limit a mipmapping sampler would find the texture
            // incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            boundTextures[activeUnit] = ~0u;
        }
        glGenFramebuffers(1, &g->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
        boundFramebuffer = ~0u;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture,
                               s->container ? static_cast<GLint>(s->level) : 0);
        if (!s->container) {
            // A fresh target starts black, as memory does.
            glClearColor(0, 0, 0, 0);
            // Both the colour mask and the scissor limit glClear, so they are opened to reach the
            // entire target.
            SetColorMask(0xF);
            Enable(kScissor, false);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    GlSurface* raw = g.get();
    core.backend = std::move(g);
    return raw;
}

// New renderbuffer storage has undefined contents, so it is cleared to depth 1 and stencil 0
// through a temporary framebuffer that has only this attachment.
void GlRenderer::ClearNewDepth(GlSurface* g) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer = ~0u;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, g->depthHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, g->depth);
    // A framebuffer without colour reads and draws none.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    Enable(kScissor, false);
    SetDepthMask(true);
    glStencilMask(0xFFFFFFFF);
    stencilKey[6] = 0xFFFFFFFF;
    glClearDepth(1.0);
    glClearStencil(0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glClear(GL_DEPTH_BUFFER_BIT | (g->depthHasStencil ? GL_STENCIL_BUFFER_BIT : 0));
        // Recording the uniform stencil lets a later depth-only Clear take the whole-word path. If
        // the framebuffer is incomplete nothing was cleared, and no claim is made.
        g->stencilUniform = g->depthHasStencil;
        g->stencilValue = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

// Gives a system memory surface a texture and framebuffer to blit from. The image is decoded and
// sent again whenever memoryDirty is set.
GlSurface* GlRenderer::SourceOf(Surface* s) {
    ResourceCore& core = s->core;
    auto* g = static_cast<GlSurface*>(core.backend.get());
    if (!g) {
        auto owned = std::make_unique<GlSurface>();
        g = owned.get();
        glGenTextures(1, &g->texture);
        glGenFramebuffers(1, &g->framebuffer);
        core.backend = std::move(owned);
        // Forces the first upload, without which the new texture would have no storage.
        s->memoryDirty = true;
    }
    if (s->memoryDirty) {
        std::vector<DWORD> argb(static_cast<size_t>(s->width) * s->height);
        const BYTE* bits = s->Bits();
        for (UINT y = 0; y < s->height; ++y)
            DecodeToArgb(s->format, bits + static_cast<size_t>(y) * s->pitch, s->width,
                         &argb[static_cast<size_t>(y) * s->width]);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(s->width), static_cast<GLsizei>(s->height), 0,
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        boundTextures[activeUnit] = ~0u;
        glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
        boundFramebuffer = ~0u;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture, 0);
        s->memoryDirty = false;
    }
    return g;
}

// Returns the texture's OpenGL object, creating it on first use. Later calls send only the levels
// marked dirty, and only when the texture as a whole is dirty.
GlTexture* GlRenderer::TextureOf(Texture* t) {
    auto* g = static_cast<GlTexture*>(t->core.backend.get());
    bool created = false;
    if (!g) {
        auto owned = std::make_unique<GlTexture>();
        g = owned.get();
        glGenTextures(1, &g->texture);
        t->core.backend = std::move(owned);
        created = true;
    }
    if (created || t->dirty) {
        glActiveTexture(GL_TEXTURE0 + activeUnit);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        // The unit was selected explicitly just above, so the cache can record the real binding
        // instead of marking it unknown.
        boundTextures[activeUnit] = g->texture;
        UploadFormat u = UploadFormatOf(t->format);
        const bool target = (t->core.usage & D3DUSAGE_RENDERTARGET) != 0;
        if (target) {
            // Targets are stored as RGBA8; a format without alpha still reads alpha as 1.
            const GLint alpha = u.swizzle[3];
            u = UploadFormatOf(D3DFMT_A8R8G8B8);
            u.swizzle[3] = alpha;
        }
        if (created) {
            // The level range must match the levels that exist, or a mipmapping sampler would find
            // the texture incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->levels.size()) - 1);
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, u.swizzle);
        }
        UINT bpp = BytesPerPixel(t->format);
        std::vector<DWORD> converted;
        for (Surface* level : t->levels) {
            if (!created && !level->memoryDirty) continue;
            const void* pixels = nullptr;
            GLenum format = u.format, type = u.type;
            // A level rendered by OpenGL has its current pixels there. Leaving the pointer null
            // gives it storage at creation and keeps later calls from overwriting it with memory.
            if (!level->gpuTarget) {
                if (u.convert) {
                    converted.resize(static_cast<size_t>(level->width) * level->height);
                    for (UINT y = 0; y < level->height; ++y)
                        DecodeToArgb(t->format, level->bits.data() + static_cast<size_t>(y) * level->pitch,
                                     level->width, &converted[static_cast<size_t>(y) * level->width]);
                    pixels = converted.data();
                    format = GL_BGRA;
                    type = GL_UNSIGNED_INT_8_8_8_8_REV;
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                } else {
                    pixels = level->bits.data();
                    // OpenGL counts the row length in texels, not bytes: a pitch of 32 at 2 bytes
                    // per texel gives 16.
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(level->pitch / bpp));
                }
            }
            if (created)
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level->level), u.internal,
                             static_cast<GLsizei>(level->width), static_cast<GLsizei>(level->height), 0, format, type,
                             pixels);
            else if (pixels)
                glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level->level), 0, 0,
                                static_cast<GLsizei>(level->width), static_cast<GLsizei>(level->height), format, type,
                                pixels);
            level->memoryDirty = false;
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        t->dirty = false;
    }
    return g;
}

// Binds the colour target with the given depth surface. The attachment is remembered per colour
// target, so drawing repeatedly with the same pair costs no reattachment.
void GlRenderer::BindTargets(Surface* rt, Surface* depth) {
    GlSurface* g = TargetOf(rt);
    GLuint depthRb = 0;
    bool stencil = false;
    if (depth) {
        GlSurface* d = TargetOf(depth);
        depthRb = d->depth;
        stencil = d->depthHasStencil;
    }
    if (g->attachedDepth != depthRb) {
        glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
        // Depth and stencil are both detached first. Otherwise, moving from a depth-stencil
        // surface to a depth-only one would leave the old stencil attached.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depthRb)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, depthRb);
        g->attachedDepth = depthRb;
        boundFramebuffer = g->framebuffer;
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) std::fprintf(stderr, "d3d9: render target incomplete (0x%x)\n", status);
    }
    if (boundFramebuffer != g->framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
        boundFramebuffer = g->framebuffer;
    }
}

// Creates the buffer on first use from the complete memory copy. Later changes arrive through
// BufferUnlocked, so an existing buffer is returned as it is.
GLuint GlRenderer::BufferOf(ResourceCore& core, BufferData& data) {
    auto* b = static_cast<GlBuffer*>(core.backend.get());
    if (!b) {
        auto owned = std::make_unique<GlBuffer>();
        b = owned.get();
        glGenBuffers(1, &b->buffer);
        b->size = data.bytes.size();
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->buffer);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(b->size), data.bytes.data(),
                     (core.usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        core.backend = std::move(owned);
    }
    return b->buffer;
}

// Packs the sampler state into one number: three bits each for U, V, magnification, minification
// and mip filter, then the border colour from bit 16. Wrapping both ways (1, 1) with linear
// filters (2, 2), no mip filter and border 0 gives 1 + 8 + 128 + 1024 = 1161.
uint64_t GlRenderer::SamplerKey(const DWORD* ss, bool mipmapped) {
    // Without mipmaps the mip filter is taken as NONE, so states differing only in it share one
    // sampler.
    DWORD mip = mipmapped ? ss[D3DSAMP_MIPFILTER] : D3DTEXF_NONE;
    return (static_cast<uint64_t>(ss[D3DSAMP_ADDRESSU] & 7)) | (static_cast<uint64_t>(ss[D3DSAMP_ADDRESSV] & 7) << 3) |
           (static_cast<uint64_t>(ss[D3DSAMP_MAGFILTER] & 7) << 6) |
           (static_cast<uint64_t>(ss[D3DSAMP_MINFILTER] & 7) << 9) | (static_cast<uint64_t>(mip & 7) << 12) |
           (static_cast<uint64_t>(ss[D3DSAMP_BORDERCOLOR]) << 16);
}

// The key must come from SamplerKey with the same arguments. A state newly applied here has to
// enter the key too, or two different states would share a sampler.
GLuint GlRenderer::SamplerFor(uint64_t key, const DWORD* ss, bool mipmapped) {
    DWORD mip = mipmapped ? ss[D3DSAMP_MIPFILTER] : D3DTEXF_NONE;
    auto it = samplers.find(key);
    if (it != samplers.end()) return it->second;
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV]));
    // Filters above linear, such as anisotropic, are taken as linear.
    bool magLinear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    // OpenGL joins the minification and mip filters in one value. With mip filter NONE neither
    // line applies and only level 0 is sampled.
    if (mip == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip >= D3DTEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    DWORD b = ss[D3DSAMP_BORDERCOLOR];
    float border[4] = {((b >> 16) & 0xFF) / 255.0f, ((b >> 8) & 0xFF) / 255.0f, (b & 0xFF) / 255.0f,
                       (b >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    samplers[key] = s;
    return s;
}

// Builds a program for each new key and caches the outcome, failures included, so a key that
// cannot be built returns null at once instead of being compiled again.
GlProgram* GlRenderer::ProgramFor(const ProgramKey& key) {
    std::string bytes = key.Bytes();
    auto it = programs.find(bytes);
    if (it != programs.end()) return it->second.program ? &it->second : nullptr;
    GlProgram p;
    p.program = BuildProgram(key);
    if (p.program) {
        LocateUniforms(p.program, &p.u);
        // glUniform1i acts on the program in use, so it is made current, and recorded as such,
        // before its samplers are tied to units: sampler i reads unit i for good.
        glUseProgram(p.program);
        currentProgram = p.program;
        for (int i = 0; i < 8; ++i)
            if (p.u.samplers[i] >= 0) glUniform1i(p.u.samplers[i], i);
    }
    auto& stored = programs[bytes] = p;
    return stored.program ? &stored : nullptr;
}

std::unique_ptr<Renderer> CreateGlRenderer(SDL_Window* window, HWND hwnd, const D3DPRESENT_PARAMETERS&,
                                           HRESULT* result) {
    // SDL can create a context only for a window made with the OpenGL flag, and that flag cannot
    // be added afterwards here.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        std::fprintf(stderr, "d3d9: the device window was not created for OpenGL\n");
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Robust buffer access: an index past the end of its vertices (a damaged model file) reads
    // zeros instead of foreign memory. Without such a driver, an ordinary context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Attributes persist in SDL, so the flag is cleared both for the plain second attempt and for
    // contexts created later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    if (!context) context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "d3d9: no OpenGL 3.3 context: %s\n", SDL_GetError());
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context);
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    auto renderer = std::make_unique<GlRenderer>(window, hwnd, context);
    // The renderer owns the context by now; on failure its destructor releases it.
    if (!renderer->Start()) {
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    *result = D3D_OK;
    return renderer;
}

}  // namespace d3d9impl
