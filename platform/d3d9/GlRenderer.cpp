// The OpenGL 3.3 core renderer: targets and textures, buffers, the draw path and presentation.
// Every target stores its top row first (as Direct3D memory does), so uploads and read-backs need
// no flip; only presentation flips the image into the window.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/GlBackend.h"
#include "platform/d3d9/GlShaders.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

namespace {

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
    ~GlSurface() override {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (texture && ownsTexture) glDeleteTextures(1, &texture);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
};

struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
    GLint swizzle[4];
    bool convert;  // decode to A8R8G8B8 first
};

UploadFormat UploadFormatOf(D3DFORMAT f) {
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    UploadFormat u{GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}, false};
    switch (f) {
        case D3DFMT_A8R8G8B8: break;
        case D3DFMT_X8R8G8B8: u.swizzle[3] = GL_ONE; break;
        case D3DFMT_R5G6B5: u = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {rgba[0], rgba[1], rgba[2], GL_ONE}, false}; break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            u = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}, false};
            if (f == D3DFMT_X1R5G5B5) u.swizzle[3] = GL_ONE;
            break;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            u = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}, false};
            if (f == D3DFMT_X4R4G4B4) u.swizzle[3] = GL_ONE;
            break;
        case D3DFMT_A2R10G10B10:
            u = {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}, false};
            break;
        default: u.convert = true; break;
    }
    return u;
}

GLenum BlendFactor(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
        case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD c) {
    switch (c) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum StencilOp(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT: return GL_INVERT;
        case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLE_FAN;
    }
}

GLint AddressMode(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

// One vertex attribute taken from a stream.
struct VertexAttrib {
    GLuint location;
    UINT stream;
    UINT offset;
    GLint size;
    GLenum type;
    GLboolean normalized;
};

struct VertexLayout {
    std::vector<VertexAttrib> attribs;
    bool pretransformed = false, normal = false, diffuse = false, specular = false, pointSize = false;
    bool position1 = false;
    uint8_t texCoordCount = 0;
    uint8_t texCoordDims[8] = {};
};

void AddDeclElement(VertexLayout& l, const D3DVERTEXELEMENT9& e) {
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean norm = GL_FALSE;
    switch (e.Type) {
        case D3DDECLTYPE_FLOAT1: size = 1; break;
        case D3DDECLTYPE_FLOAT2: size = 2; break;
        case D3DDECLTYPE_FLOAT3: size = 3; break;
        case D3DDECLTYPE_FLOAT4: size = 4; break;
        case D3DDECLTYPE_D3DCOLOR: size = GL_BGRA; type = GL_UNSIGNED_BYTE; norm = GL_TRUE; break;
        case D3DDECLTYPE_UBYTE4: size = 4; type = GL_UNSIGNED_BYTE; break;
        case D3DDECLTYPE_UBYTE4N: size = 4; type = GL_UNSIGNED_BYTE; norm = GL_TRUE; break;
        case D3DDECLTYPE_SHORT2: size = 2; type = GL_SHORT; break;
        case D3DDECLTYPE_SHORT4: size = 4; type = GL_SHORT; break;
        case D3DDECLTYPE_SHORT2N: size = 2; type = GL_SHORT; norm = GL_TRUE; break;
        case D3DDECLTYPE_SHORT4N: size = 4; type = GL_SHORT; norm = GL_TRUE; break;
        case D3DDECLTYPE_USHORT2N: size = 2; type = GL_UNSIGNED_SHORT; norm = GL_TRUE; break;
        case D3DDECLTYPE_USHORT4N: size = 4; type = GL_UNSIGNED_SHORT; norm = GL_TRUE; break;
        case D3DDECLTYPE_FLOAT16_2: size = 2; type = GL_HALF_FLOAT; break;
        case D3DDECLTYPE_FLOAT16_4: size = 4; type = GL_HALF_FLOAT; break;
        default: return;
    }
    GLuint loc;
    switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
            if (e.UsageIndex == 0) loc = kAttrPosition;
            else if (e.UsageIndex == 1) { loc = kAttrPosition1; l.position1 = true; }
            else return;
            break;
        case D3DDECLUSAGE_POSITIONT: loc = kAttrPosition; l.pretransformed = true; break;
        case D3DDECLUSAGE_NORMAL:
            if (e.UsageIndex == 0) { loc = kAttrNormal; l.normal = true; }
            else if (e.UsageIndex == 1) loc = kAttrNormal1;
            else return;
            break;
        case D3DDECLUSAGE_PSIZE: loc = kAttrPointSize; l.pointSize = true; break;
        case D3DDECLUSAGE_COLOR:
            if (e.UsageIndex == 0) { loc = kAttrDiffuse; l.diffuse = true; }
            else if (e.UsageIndex == 1) { loc = kAttrSpecular; l.specular = true; }
            else return;
            break;
        case D3DDECLUSAGE_TEXCOORD:
            if (e.UsageIndex >= 8) return;
            loc = kAttrTexCoord0 + e.UsageIndex;
            l.texCoordCount = std::max<uint8_t>(l.texCoordCount, e.UsageIndex + 1);
            l.texCoordDims[e.UsageIndex] = static_cast<uint8_t>(size == GL_BGRA ? 4 : size);
            break;
        default: return;
    }
    l.attribs.push_back({loc, e.Stream, e.Offset, size, type, norm});
}

VertexLayout LayoutFromFvf(DWORD fvf) {
    VertexLayout l;
    UINT off = 0;
    DWORD pos = fvf & D3DFVF_POSITION_MASK;
    if (pos == D3DFVF_XYZRHW) {
        l.pretransformed = true;
        l.attribs.push_back({kAttrPosition, 0, off, 4, GL_FLOAT, GL_FALSE});
        off += 16;
    } else if (pos == D3DFVF_XYZW) {
        l.attribs.push_back({kAttrPosition, 0, off, 4, GL_FLOAT, GL_FALSE});
        off += 16;
    } else if (pos != 0) {
        l.attribs.push_back({kAttrPosition, 0, off, 3, GL_FLOAT, GL_FALSE});
        off += 12;
        if (pos >= D3DFVF_XYZB1 && pos <= D3DFVF_XYZB5) off += 4 * ((pos - D3DFVF_XYZ) / 2);
    }
    if (fvf & D3DFVF_NORMAL) {
        l.normal = true;
        l.attribs.push_back({kAttrNormal, 0, off, 3, GL_FLOAT, GL_FALSE});
        off += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        l.pointSize = true;
        l.attribs.push_back({kAttrPointSize, 0, off, 1, GL_FLOAT, GL_FALSE});
        off += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = true;
        l.attribs.push_back({kAttrDiffuse, 0, off, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE});
        off += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.specular = true;
        l.attribs.push_back({kAttrSpecular, 0, off, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE});
        off += 4;
    }
    UINT count = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (UINT i = 0; i < count; ++i) {
        DWORD code = (fvf >> (16 + 2 * i)) & 3;
        GLint size = code == 0 ? 2 : code == 1 ? 3 : code == 2 ? 4 : 1;
        l.attribs.push_back({kAttrTexCoord0 + i, 0, off, size, GL_FLOAT, GL_FALSE});
        l.texCoordDims[i] = static_cast<uint8_t>(size);
        off += 4 * size;
    }
    l.texCoordCount = static_cast<uint8_t>(count);
    return l;
}

D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// The normal transform for row vectors: the inverse transpose of the upper 3x3, stored so that
// uploading it as a column-major mat3 gives n * N in the shader.
void NormalMatrix(const D3DMATRIX& m, float out[9]) {
    float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-20f) det = 1.0f;
    float inv = 1.0f / det;
    // cofactor matrix / det == inverse transpose
    float cof[3][3] = {{A, B, C},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // n' = n * N with N = cof / det; column-major storage of N^T is row-major storage of N.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) out[r * 3 + col] = cof[r][col] * inv;
}

void ColorUniform(GLint loc, const D3DCOLORVALUE& c) {
    if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}

void ArgbUniform(GLint loc, DWORD c) {
    if (loc >= 0)
        glUniform4f(loc, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                    (c >> 24) / 255.0f);
}

// ---------------------------------------------------------------------------------------------
class GlRenderer final : public Renderer {
public:
    GlRenderer(SDL_Window* window, HWND hwnd, SDL_GLContext context)
        : window_(window), hwnd_(hwnd), context_(context), owner_(std::this_thread::get_id()) {}

    ~GlRenderer() override {
        StopWatcher();
        if (dead_) {
            for (auto& object : graveyard_) Disarm(object.get());
            graveyard_.clear();
            SDL_GL_DeleteContext(context_);
            return;
        }
        SDL_GL_MakeCurrent(window_, context_);
        graveyard_.clear();
        for (auto& p : programs_) glDeleteProgram(p.second.program);
        for (auto& s : samplers_) glDeleteSamplers(1, &s.second);
        GLuint buffers[2] = {streamVertices_, streamIndices_};
        glDeleteBuffers(2, buffers);
        glDeleteTextures(1, &white_);
        glDeleteVertexArrays(1, &vao_);
        if (!windowed_) SDL_SetWindowFullscreen(window_, 0);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }

    bool Start() {
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &streamVertices_);
        glGenBuffers(1, &streamIndices_);
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const DWORD white = 0xFFFFFFFF;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glEnable(GL_PROGRAM_POINT_SIZE);
        // Sprite coordinate (0, 0) at the top left of the sprite as it is stored (top row first).
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
        glFrontFace(GL_CCW);  // Direct3D's clockwise on screen, in top-row-first storage
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        return glGetError() == GL_NO_ERROR;
    }

    // ---- Renderer -------------------------------------------------------------------------
    HRESULT Configure(const D3DPRESENT_PARAMETERS& p) override {
        windowed_ = p.Windowed != FALSE;
        lossSeen_ = false;
        if (windowed_) StopWatcher();
        else StartWatcher();
        if (!windowed_) {
            SDL_DisplayMode mode{};
            int display = SDL_GetWindowDisplayIndex(window_);
            SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode);
            mode.w = static_cast<int>(p.BackBufferWidth);
            mode.h = static_cast<int>(p.BackBufferHeight);
            if (p.FullScreen_RefreshRateInHz) mode.refresh_rate = static_cast<int>(p.FullScreen_RefreshRateInHz);
            SDL_SetWindowDisplayMode(window_, &mode);
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(window_, 0);
        }
        SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
        return D3D_OK;
    }

    // A full-screen device is lost while its window has no focus or is minimised, and also when
    // that happened since the last question (the program may not call the device at all while it
    // is inactive, so a watcher thread notices the loss).
    bool LossCondition(bool sinceLastAsked) override {
        if (windowed_) return false;
        bool seen = lossSeen_.exchange(false);
        return (seen && sinceLastAsked) || LostNow();
    }

    bool LostNow() const {
        const WindowQueries& q = CurrentWindowQueries();
        bool focused = q.isFocused ? q.isFocused(hwnd_) : true;
        bool minimized = q.isMinimized ? q.isMinimized(hwnd_) : false;
        return !focused || minimized;
    }

    void StartWatcher() {
        if (watcher_.joinable()) return;
        stopWatcher_ = false;
        watcher_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(watchMutex_);
            while (!stopWatcher_) {
                if (LostNow()) lossSeen_ = true;
                watchWake_.wait_for(lock, std::chrono::milliseconds(4));
            }
        });
    }

    void StopWatcher() {
        if (!watcher_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(watchMutex_);
            stopWatcher_ = true;
        }
        watchWake_.notify_all();
        watcher_.join();
    }

    // The context stays current on the thread that created the device. Calls from other threads
    // (the video renderer's) do no OpenGL work: object deletions and uploads wait for the device's
    // thread, copies into targets are made in memory, and draws are dropped.
    bool OnOwner() const { return std::this_thread::get_id() == owner_; }
    void EnterThread() override {
        if (!OnOwner() || dead_) return;
        if (SDL_GL_GetCurrentContext() != context_) {
            // SDL drops the context when its window is destroyed; a device that outlives its window
            // draws nothing more and frees no OpenGL objects (they went with the window's context).
            const WindowQueries& q = CurrentWindowQueries();
            SDL_Window* window = q.getSdlWindow ? q.getSdlWindow(hwnd_) : nullptr;
            if (window != window_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
                dead_ = true;
                for (auto& object : graveyard_) Disarm(object.get());
                graveyard_.clear();
                pendingUploads_.clear();
                return;
            }
        }
        if (!graveyard_.empty() || !pendingUploads_.empty()) FlushForeignWork();
    }

    // Forgets the OpenGL names of an object whose context is gone.
    static void Disarm(BackendObject* object) {
        if (auto* s = dynamic_cast<GlSurface*>(object)) s->texture = s->framebuffer = s->depth = 0;
        if (auto* t = dynamic_cast<GlTexture*>(object)) t->texture = 0;
        if (auto* b = dynamic_cast<GlBuffer*>(object)) b->buffer = 0;
    }

    void FlushForeignWork() {
        for (auto& object : graveyard_) Forget(object.get());
        graveyard_.clear();
        std::vector<std::pair<Surface*, RECT>> uploads;
        uploads.swap(pendingUploads_);
        for (auto& u : uploads) UploadRect(u.first, u.second);
    }

    bool RendersTargets() const override { return true; }

    void ReleaseBackend(ResourceCore& core) override {
        pendingUploads_.erase(std::remove_if(pendingUploads_.begin(), pendingUploads_.end(),
                                             [&](const auto& u) { return u.first == core.object; }),
                              pendingUploads_.end());
        if (!core.backend) return;
        if (dead_) {
            Disarm(core.backend.get());
            core.backend.reset();
            return;
        }
        if (!OnOwner()) {
            graveyard_.push_back(std::move(core.backend));
            return;
        }
        Forget(core.backend.get());
        core.backend.reset();
    }

    // Forgets cached bindings of an object that is about to be deleted.
    void Forget(BackendObject* object) {
        GLuint texture = 0;
        if (auto* s = dynamic_cast<GlSurface*>(object)) {
            if (s->framebuffer == boundFramebuffer_) boundFramebuffer_ = ~0u;
            if (s->ownsTexture) texture = s->texture;
        }
        if (auto* t = dynamic_cast<GlTexture*>(object)) texture = t->texture;
        for (GLuint& bound : boundTextures_)
            if (texture && bound == texture) bound = ~0u;
        if (auto* b = dynamic_cast<GlBuffer*>(object)) {
            for (auto& a : attribCache_)
                if (a.buffer == b->buffer) a = AttribState{};
            if (boundIndexBuffer_ == b->buffer) boundIndexBuffer_ = ~0u;
        }
    }

    void Clear(const ClearCall& c) override {
        if (dead_) return;
        if (!OnOwner()) return;
        const DeviceState& s = device->state();
        Surface* rt = s.renderTarget;
        if (!rt) return;
        BindTargets(rt, s.depthStencil);
        SetColorMask(0xF);
        GLbitfield bits = 0;
        if (c.flags & D3DCLEAR_TARGET) {
            bits |= GL_COLOR_BUFFER_BIT;
            glClearColor(((c.color >> 16) & 0xFF) / 255.0f, ((c.color >> 8) & 0xFF) / 255.0f, (c.color & 0xFF) / 255.0f,
                         (c.color >> 24) / 255.0f);
        }
        if ((c.flags & D3DCLEAR_ZBUFFER) && s.depthStencil) {
            bits |= GL_DEPTH_BUFFER_BIT;
            SetDepthMask(true);
            glClearDepth(c.z);
        }
        if ((c.flags & D3DCLEAR_STENCIL) && s.depthStencil) {
            bits |= GL_STENCIL_BUFFER_BIT;
            glStencilMask(0xFFFFFFFF);
            stencilKey_[6] = 0xFFFFFFFF;
            glClearStencil(static_cast<GLint>(c.stencil));
        }
        if (!bits) return;
        // Clear touches the viewport, cut by the rectangles when there are some.
        const D3DVIEWPORT9& vp = s.viewport;
        RECT area{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                  static_cast<LONG>(vp.Y + vp.Height)};
        Enable(kScissor, true);
        auto clearRect = [&](LONG l, LONG t, LONG r, LONG b) {
            l = std::max(l, area.left);
            t = std::max(t, area.top);
            r = std::min(r, area.right);
            b = std::min(b, area.bottom);
            if (l >= r || t >= b) return;
            SetScissor(l, t, r - l, b - t);
            glClear(bits);
        };
        if (c.count == 0) clearRect(area.left, area.top, area.right, area.bottom);
        for (DWORD i = 0; i < c.count; ++i) clearRect(c.rects[i].x1, c.rects[i].y1, c.rects[i].x2, c.rects[i].y2);
        rt->memoryStale = true;
    }

    void Draw(const DrawCall& d) override;

    HRESULT Present() override {
        if (dead_) return D3D_OK;
        if (!OnOwner()) return D3D_OK;
        Surface* bb = device->backBuffer();
        if (!bb) return D3DERR_INVALIDCALL;
        GlSurface* gs = TargetOf(bb);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        Enable(kScissor, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gs->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        boundFramebuffer_ = ~0u;
        bool sameSize = w == static_cast<int>(bb->width) && h == static_cast<int>(bb->height);
        glBlitFramebuffer(0, 0, static_cast<GLint>(bb->width), static_cast<GLint>(bb->height), 0, h, w, 0,
                          GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        return D3D_OK;
    }

    void StretchToTarget(Surface* src, const RECT& sr, Surface* dst, const RECT& dr,
                         D3DTEXTUREFILTERTYPE filter) override {
        if (dead_) return;
        if (!OnOwner()) {
            // In memory; the target takes the pixels on the device's thread.
            if (src->gpuTarget) return;  // its pixels cannot be read here
            StretchImage(ImageView{src->Bits(), src->pitch, src->width, src->height, src->format}, sr,
                         ImageView{dst->Bits(), dst->pitch, dst->width, dst->height, dst->format}, dr, filter);
            pendingUploads_.push_back({dst, dr});
            return;
        }
        GlSurface* d = TargetOf(dst);
        GLuint readFb = 0;
        if (src->gpuTarget) {
            readFb = TargetOf(src)->framebuffer;
        } else {
            GlSurface* s = SourceOf(src);
            readFb = s->framebuffer;
        }
        Enable(kScissor, false);
        SetColorMask(0xF);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFb);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->framebuffer);
        boundFramebuffer_ = ~0u;
        glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                          GL_COLOR_BUFFER_BIT, filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        dst->memoryStale = true;
    }

    void ReadTarget(Surface* s) override {
        if (dead_) return;
        if (!OnOwner()) return;  // memory keeps what it had
        GlSurface* g = TargetOf(s);
        std::vector<DWORD> argb(static_cast<size_t>(s->width) * s->height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g->framebuffer);
        boundFramebuffer_ = ~0u;
        glReadPixels(0, 0, static_cast<GLsizei>(s->width), static_cast<GLsizei>(s->height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
        BYTE* bits = s->Bits();
        for (UINT y = 0; y < s->height; ++y)
            EncodeFromArgb(s->format, &argb[static_cast<size_t>(y) * s->width], s->width,
                           bits + static_cast<size_t>(y) * s->pitch);
    }

    void TargetMemoryWritten(Surface* s) override {
        RECT whole{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
        if (dead_) return;
        if (!OnOwner()) {
            pendingUploads_.push_back({s, whole});
            return;
        }
        UploadRect(s, whole);
        s->memoryStale = false;
    }

    // Memory pixels of a rectangle into the target's texture.
    void UploadRect(Surface* s, const RECT& r) {
        GlSurface* g = TargetOf(s);
        const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
        std::vector<DWORD> argb(static_cast<size_t>(w) * h);
        const BYTE* bits = s->Bits();
        const UINT bpp = BytesPerPixel(s->format);
        for (UINT y = 0; y < h; ++y)
            DecodeToArgb(s->format, bits + static_cast<size_t>(r.top + y) * s->pitch + static_cast<size_t>(r.left) * bpp,
                         w, &argb[static_cast<size_t>(y) * w]);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, s->container ? static_cast<GLint>(s->level) : 0, r.left, r.top,
                        static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        argb.data());
        boundTextures_[activeUnit_] = ~0u;
        s->memoryStale = true;  // the target holds more than memory outside the rectangle
    }

    void BufferUnlocked(ResourceCore& core, BufferData& data) override {
        auto* b = static_cast<GlBuffer*>(core.backend.get());
        if (!b) return;  // uploaded whole at first use
        if (dead_) return;
        if (!OnOwner()) {
            // Uploaded whole again at the next use on the device's thread.
            graveyard_.push_back(std::move(core.backend));
            return;
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->buffer);
        const BYTE* src = data.bytes.data() + data.lockOffset;
        if (data.lockFlags & D3DLOCK_DISCARD) {
            // Orphan the old storage: draws still reading it keep it, the new data goes elsewhere.
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(b->size), nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize, src);
        } else if (data.lockFlags & D3DLOCK_NOOVERWRITE) {
            void* dst = glMapBufferRange(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize,
                                         GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
            if (dst) {
                std::memcpy(dst, src, data.lockSize);
                glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            } else {
                glBufferSubData(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize, src);
            }
        } else {
            glBufferSubData(GL_COPY_WRITE_BUFFER, data.lockOffset, data.lockSize, src);
        }
    }

private:
    // ---- cached GL state ------------------------------------------------------------------
    enum Cap { kBlend, kDepth, kCull, kScissor, kStencil, kCapCount };
    void Enable(Cap cap, bool on) {
        static const GLenum caps[kCapCount] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST};
        int v = on ? 1 : 0;
        if (caps_[cap] == v) return;
        caps_[cap] = v;
        if (on) glEnable(caps[cap]);
        else glDisable(caps[cap]);
    }
    void SetColorMask(DWORD mask) {
        if (colorMask_ == mask) return;
        colorMask_ = mask;
        glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    }
    void SetDepthMask(bool on) {
        if (depthMask_ == (on ? 1 : 0)) return;
        depthMask_ = on ? 1 : 0;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void SetScissor(LONG x, LONG y, LONG w, LONG h) {
        GLint s[4] = {x, y, w, h};
        if (std::equal(s, s + 4, scissor_)) return;
        std::copy(s, s + 4, scissor_);
        glScissor(x, y, w, h);
    }

    // ---- targets and textures ---------------------------------------------------------------
    GlSurface* TargetOf(Surface* s) {
        ResourceCore& core = s->core;
        if (core.backend) return static_cast<GlSurface*>(core.backend.get());
        auto g = std::make_unique<GlSurface>();
        if (s->kind == SurfaceKind::DepthStencil) {
            glGenRenderbuffers(1, &g->depth);
            glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
            GLenum fmt = GL_DEPTH_COMPONENT24;
            if (s->format == D3DFMT_D16 || s->format == D3DFMT_D16_LOCKABLE) fmt = GL_DEPTH_COMPONENT16;
            if (s->format == D3DFMT_D32 || s->format == D3DFMT_D32F_LOCKABLE) fmt = GL_DEPTH_COMPONENT32F;  // always renderable
            if (s->format == D3DFMT_D24S8 || s->format == D3DFMT_D24FS8 || s->format == D3DFMT_D24X4S4) {
                fmt = GL_DEPTH24_STENCIL8;
                g->depthHasStencil = true;
            }
            glRenderbufferStorage(GL_RENDERBUFFER, fmt, static_cast<GLsizei>(s->width), static_cast<GLsizei>(s->height));
        } else {
            if (s->container) {
                g->texture = TextureOf(s->container)->texture;
                g->ownsTexture = false;
            } else {
                glGenTextures(1, &g->texture);
                glBindTexture(GL_TEXTURE_2D, g->texture);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(s->width), static_cast<GLsizei>(s->height),
                             0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                boundTextures_[activeUnit_] = ~0u;
            }
            glGenFramebuffers(1, &g->framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
            boundFramebuffer_ = ~0u;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture,
                                   s->container ? static_cast<GLint>(s->level) : 0);
            if (!s->container) {
                // A fresh target starts black, as memory does.
                glClearColor(0, 0, 0, 0);
                SetColorMask(0xF);
                Enable(kScissor, false);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        }
        GlSurface* raw = g.get();
        core.backend = std::move(g);
        return raw;
    }

    // A plain (memory) surface used as a copy source: its pixels in a texture with a framebuffer.
    GlSurface* SourceOf(Surface* s) {
        ResourceCore& core = s->core;
        auto* g = static_cast<GlSurface*>(core.backend.get());
        if (!g) {
            auto owned = std::make_unique<GlSurface>();
            g = owned.get();
            glGenTextures(1, &g->texture);
            glGenFramebuffers(1, &g->framebuffer);
            core.backend = std::move(owned);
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
            boundTextures_[activeUnit_] = ~0u;
            glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
            boundFramebuffer_ = ~0u;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture, 0);
            s->memoryDirty = false;
        }
        return g;
    }

    GlTexture* TextureOf(Texture* t) {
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
            glActiveTexture(GL_TEXTURE0 + activeUnit_);
            glBindTexture(GL_TEXTURE_2D, g->texture);
            boundTextures_[activeUnit_] = g->texture;
            UploadFormat u = UploadFormatOf(t->format);
            const bool target = (t->core.usage & D3DUSAGE_RENDERTARGET) != 0;
            if (target) u = UploadFormatOf(D3DFMT_A8R8G8B8);
            if (created) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->levels.size()) - 1);
                glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, u.swizzle);
            }
            UINT bpp = BytesPerPixel(t->format);
            std::vector<DWORD> converted;
            for (Surface* level : t->levels) {
                if (!created && !level->memoryDirty) continue;
                const void* pixels = nullptr;
                GLenum format = u.format, type = u.type;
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
                        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(level->pitch / bpp));
                    }
                }
                if (created)
                    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level->level), u.internal,
                                 static_cast<GLsizei>(level->width), static_cast<GLsizei>(level->height), 0, format, type,
                                 pixels);
                else if (pixels)
                    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level->level), 0, 0,
                                    static_cast<GLsizei>(level->width), static_cast<GLsizei>(level->height), format,
                                    type, pixels);
                level->memoryDirty = false;
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            t->dirty = false;
        }
        return g;
    }

    void BindTargets(Surface* rt, Surface* depth) {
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
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            if (depthRb)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                          GL_RENDERBUFFER, depthRb);
            g->attachedDepth = depthRb;
            boundFramebuffer_ = g->framebuffer;
            GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE) std::fprintf(stderr, "d3d9: render target incomplete (0x%x)\n", status);
        }
        if (boundFramebuffer_ != g->framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
            boundFramebuffer_ = g->framebuffer;
        }
    }

    GLuint BufferOf(VertexBuffer* vb) { return BufferOf(vb->core, vb->data); }
    GLuint BufferOf(ResourceCore& core, BufferData& data) {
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

    GLuint SamplerFor(const DWORD* ss, bool mipmapped) {
        DWORD mip = mipmapped ? ss[D3DSAMP_MIPFILTER] : D3DTEXF_NONE;
        uint64_t key = (static_cast<uint64_t>(ss[D3DSAMP_ADDRESSU] & 7)) | (static_cast<uint64_t>(ss[D3DSAMP_ADDRESSV] & 7) << 3) |
                       (static_cast<uint64_t>(ss[D3DSAMP_MAGFILTER] & 7) << 6) |
                       (static_cast<uint64_t>(ss[D3DSAMP_MINFILTER] & 7) << 9) | (static_cast<uint64_t>(mip & 7) << 12) |
                       (static_cast<uint64_t>(ss[D3DSAMP_BORDERCOLOR]) << 16);
        auto it = samplers_.find(key);
        if (it != samplers_.end()) return it->second;
        GLuint s = 0;
        glGenSamplers(1, &s);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV]));
        bool magLinear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mip >= D3DTEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
        DWORD b = ss[D3DSAMP_BORDERCOLOR];
        float border[4] = {((b >> 16) & 0xFF) / 255.0f, ((b >> 8) & 0xFF) / 255.0f, (b & 0xFF) / 255.0f, (b >> 24) / 255.0f};
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
        samplers_[key] = s;
        return s;
    }

    GlProgram* ProgramFor(const ProgramKey& key) {
        std::string bytes = key.Bytes();
        auto it = programs_.find(bytes);
        if (it != programs_.end()) return it->second.program ? &it->second : nullptr;
        GlProgram p;
        p.program = BuildProgram(key);
        if (p.program) {
            LocateUniforms(p.program, &p.u);
            glUseProgram(p.program);
            currentProgram_ = p.program;
            for (int i = 0; i < 8; ++i)
                if (p.u.samplers[i] >= 0) glUniform1i(p.u.samplers[i], i);
        }
        auto& stored = programs_[bytes] = p;
        return stored.program ? &stored : nullptr;
    }

    void UploadTransformsAndLights(GlProgram& p, const DeviceState& s, const ProgramKey& key);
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

    SDL_Window* window_;
    HWND hwnd_;
    SDL_GLContext context_;
    std::thread::id owner_;
    bool dead_ = false;  // the window and with it the context are gone
    std::atomic<bool> lossSeen_{false};
    std::thread watcher_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool stopWatcher_ = false;
    bool windowed_ = true;
    GLuint vao_ = 0, white_ = 0, streamVertices_ = 0, streamIndices_ = 0;
    size_t streamVertexHead_ = 0, streamIndexHead_ = 0;
    std::unordered_map<std::string, GlProgram> programs_;
    std::unordered_map<uint64_t, GLuint> samplers_;
    int caps_[kCapCount] = {-1, -1, -1, -1, -1};
    DWORD colorMask_ = ~0u;
    int depthMask_ = -1;
    GLint scissor_[4] = {-1, -1, -1, -1};
    GLuint boundFramebuffer_ = ~0u;
    GLuint boundIndexBuffer_ = ~0u;
    GLuint currentProgram_ = 0;
    GLuint boundTextures_[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    GLuint boundSamplers_[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    UINT activeUnit_ = 0;
    AttribState attribCache_[kAttrCount];
    VertexLayout layout_;
    bool layoutValid_ = false;
    UINT layoutDeclaration_ = 0;
    DWORD layoutFvf_ = 0;
    ProgramKey lastKey_{};
    GlProgram* lastProgram_ = nullptr;
    std::vector<std::unique_ptr<BackendObject>> graveyard_;  // deleted on the device's thread
    std::vector<std::pair<Surface*, RECT>> pendingUploads_;  // memory to hand to their targets there
    // Other cached fixed state.
    DWORD blendKey_[6] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    DWORD depthFunc_ = ~0u, cullKey_ = ~0u, fillMode_ = ~0u;
    DWORD stencilKey_[7] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    D3DVIEWPORT9 viewport_{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
};

// ---------------------------------------------------------------------------------------------
ProgramKey GlRenderer::BuildKey(const DeviceState& s, const VertexLayout& l, const DrawCall& d, int* lightIndices) {
    ProgramKey k{};
    const DWORD* rs = s.renderStates;
    k.pretransformed = l.pretransformed;
    k.hasNormal = l.normal;
    k.hasDiffuse = l.diffuse;
    k.hasSpecular = l.specular;
    k.hasPointSize = l.pointSize;
    k.tween = rs[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && l.position1 && !l.pretransformed;
    k.texCoordCount = l.texCoordCount;
    std::copy(l.texCoordDims, l.texCoordDims + 8, k.texCoordDims);
    k.lighting = rs[D3DRS_LIGHTING] && !l.pretransformed;
    k.specular = rs[D3DRS_SPECULARENABLE] != 0;
    k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    k.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    if (rs[D3DRS_COLORVERTEX]) {
        k.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
        k.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE]);
        k.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE]);
        k.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
    }
    if (k.lighting) {
        for (size_t i = 0; i < s.lights.size() && k.lightCount < kMaxGlLights; ++i) {
            if (!s.lights[i].enabled) continue;
            lightIndices[k.lightCount] = static_cast<int>(i);
            k.lightTypes[k.lightCount++] = static_cast<uint8_t>(s.lights[i].light.Type);
        }
    }
    k.points = d.primitiveType == D3DPT_POINTLIST;
    k.pointScale = k.points && rs[D3DRS_POINTSCALEENABLE] != 0;
    k.pointSprite = k.points && rs[D3DRS_POINTSPRITEENABLE] != 0;
    k.fogEnabled = rs[D3DRS_FOGENABLE] != 0;
    if (k.fogEnabled) {
        DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
        k.fogMode = static_cast<uint8_t>(mode == D3DFOG_NONE ? 4 : mode);
    }
    for (int i = 0; i < 8; ++i) {
        const DWORD* ts = s.stageStates[i];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageKey& st = k.stages[i];
        st.colorOp = static_cast<uint8_t>(ts[D3DTSS_COLOROP]);
        st.colorArg1 = static_cast<uint8_t>(ts[D3DTSS_COLORARG1]);
        st.colorArg2 = static_cast<uint8_t>(ts[D3DTSS_COLORARG2]);
        st.colorArg0 = static_cast<uint8_t>(ts[D3DTSS_COLORARG0]);
        st.alphaOp = static_cast<uint8_t>(ts[D3DTSS_ALPHAOP]);
        st.alphaArg1 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG1]);
        st.alphaArg2 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG2]);
        st.alphaArg0 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG0]);
        st.texCoordIndex = static_cast<uint8_t>(ts[D3DTSS_TEXCOORDINDEX] & 7);
        st.resultTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        if (!l.pretransformed) {
            st.transformCount = static_cast<uint8_t>(std::min<DWORD>(ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4));
            st.projected = st.transformCount && (ts[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) ? 1 : 0;
        }
        k.stageCount = static_cast<uint8_t>(i + 1);
    }
    k.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC]) : static_cast<uint8_t>(D3DCMP_ALWAYS);
    return k;
}

void GlRenderer::UploadTransformsAndLights(GlProgram& p, const DeviceState& s, const ProgramKey& key) {
    const ProgramUniforms& u = p.u;
    if (p.transformSerial != s.transformSerial) {
        D3DMATRIX wv = Mul(s.world, s.view);
        if (u.worldView >= 0) glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &wv.m[0][0]);
        if (u.projection >= 0) glUniformMatrix4fv(u.projection, 1, GL_FALSE, &s.projection.m[0][0]);
        if (u.normalMatrix >= 0) {
            float n[9];
            NormalMatrix(wv, n);
            glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, n);
        }
        if (u.textureMatrices >= 0) glUniformMatrix4fv(u.textureMatrices, 8, GL_FALSE, &s.textureTransforms[0].m[0][0]);
        if (u.viewport >= 0)
            glUniform4f(u.viewport, static_cast<float>(s.viewport.X), static_cast<float>(s.viewport.Y),
                        static_cast<float>(s.viewport.Width), static_cast<float>(s.viewport.Height));
        p.transformSerial = s.transformSerial;
        p.lightSerial = ~0u;  // light directions are in camera space
    }
    if (key.lighting && p.lightSerial != s.lightSerial) {
        ColorUniform(u.matDiffuse, s.material.Diffuse);
        ColorUniform(u.matAmbient, s.material.Ambient);
        ColorUniform(u.matSpecular, s.material.Specular);
        ColorUniform(u.matEmissive, s.material.Emissive);
        if (u.matPower >= 0) glUniform1f(u.matPower, s.material.Power);
        ArgbUniform(u.ambient, s.renderStates[D3DRS_AMBIENT]);
        float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, dir[24] = {}, pos[24] = {}, att[32] = {}, spot[24] = {};
        int n = 0;
        for (size_t i = 0; i < s.lights.size() && n < kMaxGlLights; ++i) {
            if (!s.lights[i].enabled) continue;
            const D3DLIGHT9& L = s.lights[i].light;
            auto put = [](float* dst, const D3DCOLORVALUE& c) {
                dst[0] = c.r;
                dst[1] = c.g;
                dst[2] = c.b;
                dst[3] = c.a;
            };
            put(diffuse + 4 * n, L.Diffuse);
            put(specular + 4 * n, L.Specular);
            put(ambient + 4 * n, L.Ambient);
            // Direction into camera space (rotation only), negated and normalised: towards the light.
            const D3DMATRIX& v = s.view;
            float dx = L.Direction.x * v._11 + L.Direction.y * v._21 + L.Direction.z * v._31;
            float dy = L.Direction.x * v._12 + L.Direction.y * v._22 + L.Direction.z * v._32;
            float dz = L.Direction.x * v._13 + L.Direction.y * v._23 + L.Direction.z * v._33;
            float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (len > 0) {
                dir[3 * n] = -dx / len;
                dir[3 * n + 1] = -dy / len;
                dir[3 * n + 2] = -dz / len;
            }
            pos[3 * n] = L.Position.x * v._11 + L.Position.y * v._21 + L.Position.z * v._31 + v._41;
            pos[3 * n + 1] = L.Position.x * v._12 + L.Position.y * v._22 + L.Position.z * v._32 + v._42;
            pos[3 * n + 2] = L.Position.x * v._13 + L.Position.y * v._23 + L.Position.z * v._33 + v._43;
            att[4 * n] = L.Attenuation0;
            att[4 * n + 1] = L.Attenuation1;
            att[4 * n + 2] = L.Attenuation2;
            att[4 * n + 3] = L.Range > 0 ? L.Range : 1e30f;
            spot[3 * n] = std::cos(L.Theta * 0.5f);
            spot[3 * n + 1] = std::cos(L.Phi * 0.5f);
            spot[3 * n + 2] = L.Falloff;
            ++n;
        }
        if (n > 0) {
            if (u.lightDiffuse >= 0) glUniform4fv(u.lightDiffuse, n, diffuse);
            if (u.lightSpecular >= 0) glUniform4fv(u.lightSpecular, n, specular);
            if (u.lightAmbient >= 0) glUniform4fv(u.lightAmbient, n, ambient);
            if (u.lightDirection >= 0) glUniform3fv(u.lightDirection, n, dir);
            if (u.lightPosition >= 0) glUniform3fv(u.lightPosition, n, pos);
            if (u.lightAttenuation >= 0) glUniform4fv(u.lightAttenuation, n, att);
            if (u.lightSpot >= 0) glUniform3fv(u.lightSpot, n, spot);
        }
        p.lightSerial = s.lightSerial;
    }
    // Values from render states, when they changed.
    if (p.renderStateSerial == s.renderStateSerial) return;
    p.renderStateSerial = s.renderStateSerial;
    const DWORD* rs = s.renderStates;
    if (u.tween >= 0) glUniform1f(u.tween, D3D9DwordToFloat(rs[D3DRS_TWEENFACTOR]));
    if (u.pointSize >= 0) {
        float maxSize = std::min(D3D9DwordToFloat(rs[D3DRS_POINTSIZE_MAX]), device->caps().MaxPointSize);
        glUniform4f(u.pointSize, D3D9DwordToFloat(rs[D3DRS_POINTSIZE]), D3D9DwordToFloat(rs[D3DRS_POINTSIZE_MIN]),
                    maxSize, 0.0f);
    }
    if (u.pointScale >= 0)
        glUniform3f(u.pointScale, D3D9DwordToFloat(rs[D3DRS_POINTSCALE_A]), D3D9DwordToFloat(rs[D3DRS_POINTSCALE_B]),
                    D3D9DwordToFloat(rs[D3DRS_POINTSCALE_C]));
    if (u.fog >= 0)
        glUniform4f(u.fog, D3D9DwordToFloat(rs[D3DRS_FOGSTART]), D3D9DwordToFloat(rs[D3DRS_FOGEND]),
                    D3D9DwordToFloat(rs[D3DRS_FOGDENSITY]), 0.0f);
    ArgbUniform(u.fogColor, rs[D3DRS_FOGCOLOR]);
    ArgbUniform(u.textureFactor, rs[D3DRS_TEXTUREFACTOR]);
    if (u.alphaRef >= 0) glUniform1f(u.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
}

size_t GlRenderer::StreamUpload(GLuint buffer, size_t* head, const void* data, size_t size, GLenum target) {
    constexpr size_t kRing = 4u << 20;
    glBindBuffer(target, buffer);
    size_t aligned = (*head + 15) & ~static_cast<size_t>(15);
    if (*head == 0 || aligned + size > kRing) {
        // Orphan and start again at the front.
        glBufferData(target, static_cast<GLsizeiptr>(std::max(kRing, size)), nullptr, GL_STREAM_DRAW);
        aligned = 0;
    }
    void* dst = glMapBufferRange(target, static_cast<GLintptr>(aligned), static_cast<GLsizeiptr>(size),
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (dst) {
        std::memcpy(dst, data, size);
        glUnmapBuffer(target);
    }
    *head = aligned + size;
    return aligned;
}

void GlRenderer::BindVertexData(const DeviceState& s, const VertexLayout& l, const DrawCall& d, GLint* firstVertex,
                                GLintptr* indexOffset, GLenum* indexType) {
    bool used[kAttrCount] = {};
    GLuint upBuffer = 0;
    size_t upBase = 0;
    if (d.userVertices) {
        UINT count = d.indexed ? d.minVertexIndex + d.numVertices : d.elementCount;
        upBase = StreamUpload(streamVertices_, &streamVertexHead_, d.userVertices,
                              static_cast<size_t>(count) * d.userStride, GL_ARRAY_BUFFER);
        upBuffer = streamVertices_;
    }
    for (const VertexAttrib& a : l.attribs) {
        if (a.stream >= kMaxStreams) continue;
        GLuint buffer;
        uintptr_t offset;
        GLsizei stride;
        if (d.userVertices) {
            if (a.stream != 0) continue;
            buffer = upBuffer;
            offset = upBase + a.offset;
            stride = static_cast<GLsizei>(d.userStride);
        } else {
            const StreamBinding& sb = s.streams[a.stream];
            if (!sb.buffer) continue;
            buffer = BufferOf(sb.buffer);
            offset = sb.offset + a.offset;
            stride = static_cast<GLsizei>(sb.stride);
        }
        used[a.location] = true;
        AttribState& c = attribCache_[a.location];
        if (!c.enabled) {
            glEnableVertexAttribArray(a.location);
            c.enabled = true;
        }
        if (c.buffer != buffer || c.offset != offset || c.stride != stride || c.size != a.size || c.type != a.type ||
            d.userVertices) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glVertexAttribPointer(a.location, a.size, a.type, a.normalized, stride, reinterpret_cast<const void*>(offset));
            c.buffer = buffer;
            c.offset = offset;
            c.stride = stride;
            c.size = a.size;
            c.type = a.type;
        }
    }
    for (GLuint i = 0; i < kAttrCount; ++i) {
        if (!used[i] && attribCache_[i].enabled) {
            glDisableVertexAttribArray(i);
            attribCache_[i].enabled = false;
        }
    }
    *firstVertex = static_cast<GLint>(d.start);
    if (d.indexed) {
        if (d.userIndices) {
            size_t size = d.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
            *indexOffset = static_cast<GLintptr>(
                StreamUpload(streamIndices_, &streamIndexHead_, d.userIndices, size * d.elementCount, GL_ELEMENT_ARRAY_BUFFER));
            boundIndexBuffer_ = streamIndices_;
            *indexType = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        } else {
            IndexBuffer* ib = s.indices;
            GLuint buffer = BufferOf(ib->core, ib->data);
            if (boundIndexBuffer_ != buffer) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
                boundIndexBuffer_ = buffer;
            }
            size_t size = ib->format == D3DFMT_INDEX32 ? 4 : 2;
            *indexOffset = static_cast<GLintptr>(size * d.start);
            *indexType = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        }
    }
}

void GlRenderer::Draw(const DrawCall& d) {
    if (dead_) return;
    if (!OnOwner()) return;
    const DeviceState& s = device->state();
    if (!s.renderTarget) return;
    // The layout of the last format or declaration is kept (declarations never change).
    UINT layoutId = s.declaration ? s.declaration->serial : 0;
    if (!layoutValid_ || layoutId != layoutDeclaration_ || (!s.declaration && s.fvf != layoutFvf_)) {
        layout_ = VertexLayout{};
        if (s.declaration) {
            for (const D3DVERTEXELEMENT9& e : s.declaration->elements) AddDeclElement(layout_, e);
        } else {
            layout_ = LayoutFromFvf(s.fvf);
        }
        layoutDeclaration_ = layoutId;
        layoutFvf_ = s.fvf;
        layoutValid_ = true;
    }
    const VertexLayout& layout = layout_;
    int lightIndices[kMaxGlLights] = {};
    ProgramKey key = BuildKey(s, layout, d, lightIndices);
    GlProgram* program = lastProgram_;
    if (!program || std::memcmp(&key, &lastKey_, sizeof key) != 0) {
        program = ProgramFor(key);
        if (!program) return;
        lastKey_ = key;
        lastProgram_ = program;
    }
    BindTargets(s.renderTarget, s.depthStencil);
    if (currentProgram_ != program->program) {
        glUseProgram(program->program);
        currentProgram_ = program->program;
    }
    UploadTransformsAndLights(*program, s, key);

    // Fixed state.
    const DWORD* rs = s.renderStates;
    const D3DVIEWPORT9& vp = s.viewport;
    if (std::memcmp(&vp, &viewport_, sizeof vp) != 0) {
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        viewport_ = vp;
    }
    Enable(kScissor, rs[D3DRS_SCISSORTESTENABLE] != 0);
    if (rs[D3DRS_SCISSORTESTENABLE])
        SetScissor(s.scissor.left, s.scissor.top, s.scissor.right - s.scissor.left, s.scissor.bottom - s.scissor.top);
    Enable(kBlend, rs[D3DRS_ALPHABLENDENABLE] != 0);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
        if (src == D3DBLEND_BOTHSRCALPHA) {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        DWORD srcA = separate ? rs[D3DRS_SRCBLENDALPHA] : src, dstA = separate ? rs[D3DRS_DESTBLENDALPHA] : dst;
        DWORD op = rs[D3DRS_BLENDOP], opA = separate ? rs[D3DRS_BLENDOPALPHA] : op;
        DWORD k[6] = {src, dst, srcA, dstA, op, opA};
        if (!std::equal(k, k + 6, blendKey_)) {
            glBlendFuncSeparate(BlendFactor(src), BlendFactor(dst), BlendFactor(srcA), BlendFactor(dstA));
            glBlendEquationSeparate(BlendEquation(op), BlendEquation(opA));
            std::copy(k, k + 6, blendKey_);
            DWORD f = rs[D3DRS_BLENDFACTOR];
            glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f, (f >> 24) / 255.0f);
        }
    }
    bool depthOn = rs[D3DRS_ZENABLE] != D3DZB_FALSE && s.depthStencil;
    Enable(kDepth, depthOn);
    if (depthOn) {
        if (depthFunc_ != rs[D3DRS_ZFUNC]) {
            glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
            depthFunc_ = rs[D3DRS_ZFUNC];
        }
        SetDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }
    bool stencilOn = rs[D3DRS_STENCILENABLE] && s.depthStencil && TargetOf(s.depthStencil)->depthHasStencil;
    Enable(kStencil, stencilOn);
    if (stencilOn) {
        DWORD k[7] = {rs[D3DRS_STENCILFUNC], rs[D3DRS_STENCILREF], rs[D3DRS_STENCILMASK], rs[D3DRS_STENCILFAIL],
                      rs[D3DRS_STENCILZFAIL], rs[D3DRS_STENCILPASS], rs[D3DRS_STENCILWRITEMASK]};
        if (!std::equal(k, k + 7, stencilKey_)) {
            glStencilFunc(CompareFunc(k[0]), static_cast<GLint>(k[1]), k[2]);
            glStencilOp(StencilOp(k[3]), StencilOp(k[4]), StencilOp(k[5]));
            glStencilMask(k[6]);
            std::copy(k, k + 7, stencilKey_);
        }
    }
    DWORD cull = rs[D3DRS_CULLMODE];
    Enable(kCull, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    if ((cull == D3DCULL_CW || cull == D3DCULL_CCW) && cullKey_ != cull) {
        // Front faces are clockwise on screen; CCW culls the counter-clockwise (back) ones.
        glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        cullKey_ = cull;
    }
    if (fillMode_ != rs[D3DRS_FILLMODE]) {
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                          : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                  : GL_FILL);
        fillMode_ = rs[D3DRS_FILLMODE];
    }
    SetColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xF);

    // Textures of the stages in use; a stage without a texture reads white.
    for (UINT i = 0; i < key.stageCount; ++i) {
        Texture* t = s.textures[i];
        if (activeUnit_ != i) {
            glActiveTexture(GL_TEXTURE0 + i);
            activeUnit_ = i;
        }
        GLuint tex = white_;
        bool mipmapped = false;
        if (t) {
            tex = TextureOf(t)->texture;
            mipmapped = t->levels.size() > 1;
            // Rendering into a texture that is also read is undefined, as in Direct3D.
        }
        if (boundTextures_[i] != tex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTextures_[i] = tex;
        }
        GLuint sampler = SamplerFor(s.samplerStates[i], mipmapped);
        if (boundSamplers_[i] != sampler) {
            glBindSampler(i, sampler);
            boundSamplers_[i] = sampler;
        }
    }

    GLint first = 0;
    GLintptr indexOffset = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    BindVertexData(s, layout, d, &first, &indexOffset, &indexType);
    GLenum mode = PrimitiveMode(d.primitiveType);
    if (!d.indexed) {
        glDrawArrays(mode, d.userVertices ? 0 : first, static_cast<GLsizei>(d.elementCount));
    } else {
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(d.elementCount), indexType,
                                 reinterpret_cast<const void*>(indexOffset), d.userIndices ? 0 : d.baseVertexIndex);
    }
    s.renderTarget->memoryStale = true;
}

}  // namespace

std::unique_ptr<Renderer> CreateGlRenderer(SDL_Window* window, HWND hwnd, const D3DPRESENT_PARAMETERS&,
                                           HRESULT* result) {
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
    if (!renderer->Start()) {
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    *result = D3D_OK;
    return renderer;
}

}  // namespace d3d9impl
