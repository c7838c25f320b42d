// The OpenGL 3.3 core renderer behind the device: its objects and its state caches. Every target
// stores its top row first (as Direct3D memory does), so uploads and read-backs need no flip; only
// presentation flips the image into the window.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9/FramePacer.h"
#include "platform/d3d9/GlBackend.h"
#include "platform/d3d9/GlMappings.h"
#include "platform/d3d9/GlShaders.h"

namespace d3d9impl {

// ---------------------------------------------------------------------------------------------
// Back-end objects
// ---------------------------------------------------------------------------------------------
struct GlBuffer final : BackendObject {
    GLuint buffer = 0;
    size_t size = 0;
    ~GlBuffer() override {
        if (buffer) glDeleteBuffers(1, &buffer);
    }
};

struct GlTexture final : BackendObject {
    GLuint texture = 0;
    ~GlTexture() override {
        if (texture) glDeleteTextures(1, &texture);
    }
};

// A surface the renderer draws into or reads from: a colour texture with its framebuffer, or a
// depth renderbuffer. A texture level shares its texture's GL texture.
struct GlSurface final : BackendObject {
    GLuint texture = 0;  // owned unless `level` is a texture level
    bool ownsTexture = true;
    GLuint framebuffer = 0;
    GLuint depth = 0;  // depth surfaces
    GLuint attachedDepth = 0;
    bool depthHasStencil = false;
    // Depth-stencil surfaces: whether every stencil value is `stencilValue` (true from creation,
    // when the buffer is cleared, until a draw or a partial clear may have changed some values).
    bool stencilUniform = false;
    GLint stencilValue = 0;
    ~GlSurface() override {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (texture && ownsTexture) glDeleteTextures(1, &texture);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
};

class GlRenderer final : public Renderer {
public:
    GlRenderer(SDL_Window* window, HWND hwnd, SDL_GLContext context)
        : window(window), hwnd(hwnd), context(context), owner(std::this_thread::get_id()) {}

    ~GlRenderer() override;

    bool Start();

    // ---- Renderer -------------------------------------------------------------------------
    HRESULT Configure(const D3DPRESENT_PARAMETERS& p) override;

    // A full-screen device is lost while its window has no focus or is minimised, and also when
    // that happened since the last question (the program may not call the device at all while it
    // is inactive, so a watcher thread notices the loss).
    bool LossCondition(bool sinceLastAsked) override {
        if (windowed) return false;
        bool seen = lossSeen.exchange(false);
        return (seen && sinceLastAsked) || LostNow();
    }

    bool LostNow() const {
        const WindowQueries& q = CurrentWindowQueries();
        bool focused = q.isFocused ? q.isFocused(hwnd) : true;
        bool minimized = q.isMinimized ? q.isMinimized(hwnd) : false;
        return !focused || minimized;
    }

    // The refresh rate of the window's display mode in Hz; 0 when the display does not tell.
    unsigned RefreshRate() const;

    void StartWatcher();

    void StopWatcher();

    // The context stays current on the thread that created the device. Calls from other threads
    // (the video renderer's) do no OpenGL work: object deletions and uploads wait for the device's
    // thread, copies into targets are made in memory, and draws are dropped.
    bool OnOwner() const { return std::this_thread::get_id() == owner; }
    void EnterThread() override;

    // Forgets the OpenGL names of an object whose context is gone.
    static void Disarm(BackendObject* object) {
        if (auto* s = dynamic_cast<GlSurface*>(object)) s->texture = s->framebuffer = s->depth = 0;
        if (auto* t = dynamic_cast<GlTexture*>(object)) t->texture = 0;
        if (auto* b = dynamic_cast<GlBuffer*>(object)) b->buffer = 0;
    }

    void FlushForeignWork();

    bool RendersTargets() const override { return true; }

    void ReleaseBackend(ResourceCore& core) override;

    // Forgets cached bindings of an object that is about to be deleted.
    void Forget(BackendObject* object);

    void Clear(const ClearCall& c) override;

    void Draw(const DrawCall& d) override;

    HRESULT Present() override;

    void StretchToTarget(Surface* src, const RECT& sr, Surface* dst, const RECT& dr,
                         D3DTEXTUREFILTERTYPE filter) override;

    void ReadTarget(Surface* s) override;

    void TargetMemoryWritten(Surface* s) override;

    // Memory pixels of a rectangle into the target's texture.
    void UploadRect(Surface* s, const RECT& r);

    void BufferUnlocked(ResourceCore& core, BufferData& data) override;

private:
    // ---- cached GL state ------------------------------------------------------------------
    enum Cap { kBlend, kDepth, kCull, kScissor, kStencil, kCapCount };
    void Enable(Cap cap, bool on);
    void SetColorMask(DWORD mask) {
        if (colorMask == mask) return;
        colorMask = mask;
        glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    }
    void SetDepthMask(bool on) {
        if (depthMask == (on ? 1 : 0)) return;
        depthMask = on ? 1 : 0;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void SetScissor(LONG x, LONG y, LONG w, LONG h) {
        GLint s[4] = {x, y, w, h};
        if (std::equal(s, s + 4, scissor)) return;
        std::copy(s, s + 4, scissor);
        glScissor(x, y, w, h);
    }

    // ---- targets and textures ---------------------------------------------------------------
    // The internal format of target colour textures (see the definition).
    GLenum ChooseTargetFormat();

    GlSurface* TargetOf(Surface* s);

    // Clears a new depth-stencil renderbuffer (depth 1, stencil 0) through a framebuffer of its own.
    void ClearNewDepth(GlSurface* g);

    // A plain (memory) surface used as a copy source: its pixels in a texture with a framebuffer.
    GlSurface* SourceOf(Surface* s);

    GlTexture* TextureOf(Texture* t);

    void BindTargets(Surface* rt, Surface* depth);

    GLuint BufferOf(VertexBuffer* vb) { return BufferOf(vb->core, vb->data); }
    GLuint BufferOf(ResourceCore& core, BufferData& data);

    // The key of a stage's sampler states (the mip filter only counts for a mipmapped texture),
    // and the sampler object of that key, made on first use and kept for the device's life.
    static uint64_t SamplerKey(const DWORD* ss, bool mipmapped);
    GLuint SamplerFor(uint64_t key, const DWORD* ss, bool mipmapped);

    GlProgram* ProgramFor(const ProgramKey& key);

    void UploadTransformsAndLights(GlProgram& p, const DeviceState& s, const ProgramKey& key);
    // The steps of a draw, in order: the vertex layout of the current declaration or format, the
    // viewport and scissor, blending, depth and stencil, culling with fill mode and colour mask,
    // then the textures and samplers of the stages in use. Each touches OpenGL only for a change.
    void UpdateVertexLayout(const DeviceState& s);
    void ApplyViewportAndScissor(const DeviceState& s);
    void ApplyBlendState(const DWORD* renderStates);
    void ApplyDepthStencilState(const DeviceState& s);
    void ApplyRasterState(const DWORD* renderStates);
    void BindStageTextures(const DeviceState& s, const DrawCall& d, const ProgramKey& key);
    // Whether the draw shows stage `stage`'s texture magnified everywhere (see MagnifiedEverywhere):
    // a few pre-transformed triangles whose corners are in memory.
    bool StageMagnified(const DeviceState& s, const DrawCall& d, const ProgramKey& key, UINT stage) const;
    ProgramKey BuildKey(const DeviceState& s, const VertexLayout& l, const DrawCall& d, int* lightIndices);
    void BindVertexData(const DeviceState& s, const VertexLayout& l, const DrawCall& d, GLint* firstVertex,
                        GLintptr* indexOffset, GLenum* indexType);
    size_t StreamUpload(GLuint buffer, size_t* head, const void* data, size_t size, GLenum target);

    struct AttribState {
        GLuint buffer = 0;
        uintptr_t offset = 0;
        GLsizei stride = 0;
        GLint size = 0;
        GLenum type = 0;
        bool enabled = false;
    };

    SDL_Window* window;
    HWND hwnd;
    SDL_GLContext context;
    std::thread::id owner;
    bool dead = false;  // the window and with it the context are gone
    std::atomic<bool> lossSeen{false};
    std::thread watcher;
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool stopWatcher = false;
    bool windowed = true;
    MonotonicPacingClock pacingClock;
    FramePacer pacer{pacingClock};  // one frame per refresh where the swap interval is not honoured
    GLenum targetFormat = GL_RGBA8;
    GLuint vao = 0, white = 0, streamVertices = 0, streamIndices = 0;
    size_t streamVertexHead = 0, streamIndexHead = 0;
    std::unordered_map<std::string, GlProgram> programs;
    std::unordered_map<uint64_t, GLuint> samplers;
    int enabledCaps[kCapCount] = {-1, -1, -1, -1, -1};
    DWORD colorMask = ~0u;
    int depthMask = -1;
    GLint scissor[4] = {-1, -1, -1, -1};
    GLuint boundFramebuffer = ~0u;
    GLuint boundIndexBuffer = ~0u;
    GLuint currentProgram = 0;
    GLuint boundTextures[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    GLuint boundSamplers[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    // Sampler key and object of each stage's last draw; no key has all bits set.
    uint64_t stageSamplerKeys[8] = {~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};
    GLuint stageSamplers[8] = {};
    UINT activeUnit = 0;
    AttribState attribCache[kAttrCount];
    VertexLayout layout;
    bool layoutValid = false;
    UINT layoutDeclaration = 0;
    DWORD layoutFvf = 0;
    ProgramKey lastKey{};
    GlProgram* lastProgram = nullptr;
    std::vector<std::unique_ptr<BackendObject>> graveyard;  // deleted on the device's thread
    std::vector<std::pair<Surface*, RECT>> pendingUploads;  // memory to hand to their targets there
    // Other cached fixed state.
    DWORD blendKey[7] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    DWORD depthFunc = ~0u, cullKey = ~0u, fillMode = ~0u;
    DWORD stencilKey[7] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    D3DVIEWPORT9 viewport{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
};

}  // namespace d3d9impl
