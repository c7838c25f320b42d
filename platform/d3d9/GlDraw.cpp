// The OpenGL renderer's draw path: program keys, uniforms, vertex data and fixed state.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/GlRendererImpl.h"

namespace d3d9impl {

namespace {
// Uploads a colour as r, g, b, a. A uniform the linked program does not use has location -1, and
// the test skips the call for it.
void ColorUniform(GLint loc, const D3DCOLORVALUE& c) {
    if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}

// Splits a packed D3DCOLOR, alpha in the top byte, into floats from 0 to 1 in r, g, b, a order.
// For example, 0x80FF0000 becomes (1, 0, 0, 0.502).
void ArgbUniform(GLint loc, DWORD c) {
    if (loc >= 0)
        glUniform4f(loc, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                    (c >> 24) / 255.0f);
}

// ---------------------------------------------------------------------------------------------
}  // namespace

// ---------------------------------------------------------------------------------------------
ProgramKey GlRenderer::BuildKey(const DeviceState& s, const VertexLayout& l, const DrawCall& d, int* lightIndices) {
    // Draw compares keys byte by byte with memcmp, so a field that is not in force should keep the
    // zero it gets here. A stray value would make two equal setups look different and cost a
    // program lookup.
    ProgramKey k{};
    const DWORD* rs = s.renderStates;
    k.pretransformed = l.pretransformed;
    k.hasNormal = l.normal;
    k.hasDiffuse = l.diffuse;
    k.hasSpecular = l.specular;
    k.hasPointSize = l.pointSize;
    // Tweening needs a second position in the vertices. Without one, or with vertices already in
    // screen space, the state is ignored.
    k.tween = rs[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && l.position1 && !l.pretransformed;
    k.texCoordCount = l.texCoordCount;
    std::copy(l.texCoordDims, l.texCoordDims + 8, k.texCoordDims);
    k.lighting = rs[D3DRS_LIGHTING] && !l.pretransformed;
    k.specular = rs[D3DRS_SPECULARENABLE] != 0;
    k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    k.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    // With vertex colours off the four sources stay 0, which is D3DMCS_MATERIAL, so the colours
    // come from the material.
    if (rs[D3DRS_COLORVERTEX]) {
        k.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
        k.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE]);
        k.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE]);
        k.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
    }
    // Enabled lights are packed into consecutive slots. With lights 1 and 3 on and 0 and 2 off,
    // slot 0 gets the type of light 1 and slot 1 that of light 3. UploadTransformsAndLights walks
    // the lights in the same order with the same limit; if the two loops differed, a program would
    // apply one light's type to another light's values.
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
        // Table fog takes precedence over vertex fog. When fog is on but both modes are
        // D3DFOG_NONE, the key gets 4, a value outside D3DFOGMODE (0 to 3), so this case stays
        // distinct from fog being off.
        DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
        k.fogMode = static_cast<uint8_t>(mode == D3DFOG_NONE ? 4 : mode);
    }
    // The first stage whose colour operation is D3DTOP_DISABLE ends the cascade, whatever the
    // later stages hold. stageCount is then the number of stages before it, 0 when stage 0 is
    // disabled.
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
        // The mask keeps the coordinate set within 0 to 7 and drops the flags in the upper bits.
        // StageMagnified adds this value to kAttrTexCoord0 to find the attribute.
        st.texCoordIndex = static_cast<uint8_t>(ts[D3DTSS_TEXCOORDINDEX] & 7);
        st.resultTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        // The low byte of the flags is the coordinate count and D3DTTFF_PROJECTED is a bit above
        // it: 0x103 gives a count of 3 with projection. Pretransformed vertices skip texture
        // transforms, so both fields stay 0 for them.
        if (!l.pretransformed) {
            st.transformCount = static_cast<uint8_t>(std::min<DWORD>(ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4));
            st.projected = st.transformCount && (ts[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) ? 1 : 0;
        }
        k.stageCount = static_cast<uint8_t>(i + 1);
    }
    // A disabled alpha test is keyed as D3DCMP_ALWAYS, so it shares its key with an enabled test
    // that passes everything.
    k.alphaFunc =
        rs[D3DRS_ALPHATESTENABLE] ? static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC]) : static_cast<uint8_t>(D3DCMP_ALWAYS);
    return k;
}

// Uniform values belong to a program object, so each GlProgram remembers the serials it was last
// given and only stale groups are sent again. The program must already be current, since glUniform
// calls act on the program in use; Draw sees to that.
void GlRenderer::UploadTransformsAndLights(GlProgram& p, const DeviceState& s, const ProgramKey& key) {
    const ProgramUniforms& u = p.u;
    if (p.transformSerial != s.transformSerial) {
        // Direct3D multiplies row vectors, so world comes before view. The rows are uploaded with
        // GL_FALSE, which makes OpenGL read them as columns: that is the transpose a column-vector
        // product needs, at no extra cost.
        D3DMATRIX wv = Mul(s.world, s.view);
        if (u.worldView >= 0) glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &wv.m[0][0]);
        if (u.projection >= 0) glUniformMatrix4fv(u.projection, 1, GL_FALSE, &s.projection.m[0][0]);
        if (u.normalMatrix >= 0) {
            float n[9];
            NormalMatrix(wv, n);
            glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, n);
        }
        if (u.textureMatrices >= 0) glUniformMatrix4fv(u.textureMatrices, 8, GL_FALSE, &s.textureTransforms[0].m[0][0]);
        // The viewport uniform is part of the transform group, so a viewport change reaches the
        // program only when transformSerial has changed too.
        if (u.viewport >= 0)
            glUniform4f(u.viewport, static_cast<float>(s.viewport.X), static_cast<float>(s.viewport.Y),
                        static_cast<float>(s.viewport.Width), static_cast<float>(s.viewport.Height));
        p.transformSerial = s.transformSerial;
        // Lights are uploaded in camera space: only a new view matrix makes them stale, the
        // world and projection matrices do not.
        if (std::memcmp(&p.lightView, &s.view, sizeof s.view) != 0) p.lightSerial = ~0u;
    }
    // An unlit draw leaves lightSerial as it is, so a stale mark set above survives until the
    // program next draws with lighting. Material colours and D3DRS_AMBIENT belong to this group as
    // well: changing them must change lightSerial, as renderStateSerial alone does not get them
    // uploaded.
    if (key.lighting && p.lightSerial != s.lightSerial) {
        ColorUniform(u.matDiffuse, s.material.Diffuse);
        ColorUniform(u.matAmbient, s.material.Ambient);
        ColorUniform(u.matSpecular, s.material.Specular);
        ColorUniform(u.matEmissive, s.material.Emissive);
        if (u.matPower >= 0) glUniform1f(u.matPower, s.material.Power);
        ArgbUniform(u.ambient, s.renderStates[D3DRS_AMBIENT]);
        // These arrays have room for eight lights (32 / 4 and 24 / 3), so kMaxGlLights must not
        // exceed eight unless they grow with it.
        float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, dir[24] = {}, pos[24] = {}, att[32] = {},
              spot[24] = {};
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
            // A zero direction cannot be normalised. Its slot keeps the zeros from the
            // initialiser, which avoids a division by zero.
            if (len > 0) {
                dir[3 * n] = -dx / len;
                dir[3 * n + 1] = -dy / len;
                dir[3 * n + 2] = -dz / len;
            }
            // Unlike the direction, a position also takes the view matrix's translation row (_41
            // to _43).
            pos[3 * n] = L.Position.x * v._11 + L.Position.y * v._21 + L.Position.z * v._31 + v._41;
            pos[3 * n + 1] = L.Position.x * v._12 + L.Position.y * v._22 + L.Position.z * v._32 + v._42;
            pos[3 * n + 2] = L.Position.x * v._13 + L.Position.y * v._23 + L.Position.z * v._33 + v._43;
            att[4 * n] = L.Attenuation0;
            att[4 * n + 1] = L.Attenuation1;
            att[4 * n + 2] = L.Attenuation2;
            // A range of zero or less becomes 1e30, in effect no limit.
            att[4 * n + 3] = L.Range > 0 ? L.Range : 1e30f;
            // Theta and Phi are full cone angles in radians, so the cosines are taken of their
            // halves: a 60 degree cone gives cos 30 = 0.866. The narrower inner cone has the
            // larger cosine.
            spot[3 * n] = std::cos(L.Theta * 0.5f);
            spot[3 * n + 1] = std::cos(L.Phi * 0.5f);
            spot[3 * n + 2] = L.Falloff;
            ++n;
        }
        // Only the first n slots are written. Later slots may hold values from an earlier upload,
        // and the light count in the program key is what tells how many are in force.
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
        p.lightView = s.view;
    }
    // Values from render states, when they changed.
    if (p.renderStateSerial == s.renderStateSerial) return;
    // The serial is stored before the uploads, and nothing below returns early, so the group is
    // complete whenever the serial matches.
    p.renderStateSerial = s.renderStateSerial;
    const DWORD* rs = s.renderStates;
    // Float render states hold the bits of a float in a DWORD, 0x3F800000 for 1.0, so they are
    // reinterpreted here, not converted as numbers.
    if (u.tween >= 0) glUniform1f(u.tween, D3D9DwordToFloat(rs[D3DRS_TWEENFACTOR]));
    if (u.pointSize >= 0) {
        // The upper size limit is the smaller of the render state and what the device reports in
        // its caps.
        float maxSize = std::min(D3D9DwordToFloat(rs[D3DRS_POINTSIZE_MAX]), device->Caps().MaxPointSize);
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
    // The reference stays on the 0 to 255 scale of the render state: 128 is sent as 128.0, not as
    // 0.5.
    if (u.alphaRef >= 0) glUniform1f(u.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
}

// Appends data to a streaming buffer and returns the byte offset where it starts. The buffer stays
// bound to the target, so callers that track bindings must record it, as BindVertexData does for
// indices.
size_t GlRenderer::StreamUpload(GLuint buffer, size_t* head, const void* data, size_t size, GLenum target) {
    constexpr size_t kRing = 4u << 20;
    glBindBuffer(target, buffer);
    // Rounds the start up to a multiple of 16: a head of 100 gives 112.
    size_t aligned = (*head + 15) & ~static_cast<size_t>(15);
    // A head of zero means the buffer may have no storage yet. Data larger than the 4 MiB ring
    // gets storage of its own size, and the head left past the ring's end makes the next non-empty
    // upload start afresh.
    if (*head == 0 || aligned + size > kRing) {
        // Orphan and start again at the front.
        glBufferData(target, static_cast<GLsizeiptr>(std::max(kRing, size)), nullptr, GL_STREAM_DRAW);
        aligned = 0;
    }
    // The unsynchronised map does not wait for the GPU. That works because the head only moves
    // forward within one storage, so bytes that earlier draws may still be reading are not
    // overwritten; glBufferData supplies new storage before the offset returns to the front.
    void* dst = glMapBufferRange(target, static_cast<GLintptr>(aligned), static_cast<GLsizeiptr>(size),
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (dst) {
        std::memcpy(dst, data, size);
        glUnmapBuffer(target);
    }
    *head = aligned + size;
    return aligned;
}

// Points the vertex attributes at the draw's data and prepares its indices. User memory is first
// copied through StreamUpload, and bound buffers are used in place. attribCache mirrors the OpenGL
// attribute state, so any change to that state must go through it or the next draw may skip a
// needed call.
void GlRenderer::BindVertexData(const DeviceState& s, const VertexLayout& l, const DrawCall& d, GLint* firstVertex,
                                GLintptr* indexOffset, GLenum* indexType) {
    bool used[kAttrCount] = {};
    GLuint upBuffer = 0;
    size_t upBase = 0;
    if (d.userVertices) {
        // Indices count from the start of the user array, so the vertices before minVertexIndex
        // are copied too: a minimum of 10 with 20 vertices copies 30. This keeps the indices valid
        // without an offset.
        UINT count = d.indexed ? d.minVertexIndex + d.numVertices : d.elementCount;
        upBase = StreamUpload(streamVertices, &streamVertexHead, d.userVertices,
                              static_cast<size_t>(count) * d.userStride, GL_ARRAY_BUFFER);
        upBuffer = streamVertices;
    }
    for (const VertexAttrib& a : l.attribs) {
        if (a.stream >= kMaxStreams) continue;
        GLuint buffer;
        uintptr_t offset;
        GLsizei stride;
        if (d.userVertices) {
            // User vertices form a single stream, number 0. Attributes from other streams are left
            // unused and get disabled below, like those whose stream has no buffer.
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
        AttribState& c = attribCache[a.location];
        if (!c.enabled) {
            glEnableVertexAttribArray(a.location);
            c.enabled = true;
        }
        // The pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so the
        // bind has to come right before it. User vertices set the pointer on every draw, whatever
        // the cache holds.
        if (c.buffer != buffer || c.offset != offset || c.stride != stride || c.size != a.size || c.type != a.type ||
            d.userVertices) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glVertexAttribPointer(a.location, a.size, a.type, a.normalized, stride,
                                  reinterpret_cast<const void*>(offset));
            c.buffer = buffer;
            c.offset = offset;
            c.stride = stride;
            c.size = a.size;
            c.type = a.type;
        }
    }
    // An array left enabled by an earlier draw would still be fetched from its old buffer, perhaps
    // past its end. Once disabled, the attribute reads a constant value.
    for (GLuint i = 0; i < kAttrCount; ++i) {
        if (!used[i] && attribCache[i].enabled) {
            glDisableVertexAttribArray(i);
            attribCache[i].enabled = false;
        }
    }
    *firstVertex = static_cast<GLint>(d.start);
    if (d.indexed) {
        if (d.userIndices) {
            size_t size = d.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
            *indexOffset = static_cast<GLintptr>(StreamUpload(streamIndices, &streamIndexHead, d.userIndices,
                                                              size * d.elementCount, GL_ELEMENT_ARRAY_BUFFER));
            // StreamUpload has changed the element array binding, so the cache must follow, or a
            // later draw from an index buffer could skip its bind.
            boundIndexBuffer = streamIndices;
            *indexType = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        } else {
            IndexBuffer* ib = s.indices;
            GLuint buffer = BufferOf(ib->core, ib->data);
            if (boundIndexBuffer != buffer) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
                boundIndexBuffer = buffer;
            }
            // The offset is in bytes: starting at index 6 gives 12 with 16-bit indices and 24 with
            // 32-bit ones.
            size_t size = ib->format == D3DFMT_INDEX32 ? 4 : 2;
            *indexOffset = static_cast<GLintptr>(size * d.start);
            *indexType = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        }
    }
}

void GlRenderer::UpdateVertexLayout(const DeviceState& s) {
    // The layout of the last format or declaration is kept (declarations never change).
    UINT layoutId = s.declaration ? s.declaration->serial : 0;
    // An id of 0 stands for "no declaration", so a declaration's serial must not be 0. The vertex
    // format is compared only without a declaration, because a declaration takes precedence over
    // it.
    if (layoutValid && layoutId == layoutDeclaration && (s.declaration || s.fvf == layoutFvf)) return;
    layout = VertexLayout{};
    if (s.declaration) {
        for (const D3DVERTEXELEMENT9& e : s.declaration->elements) AddDeclElement(layout, e);
    } else {
        layout = LayoutFromFvf(s.fvf);
    }
    layoutDeclaration = layoutId;
    layoutFvf = s.fvf;
    layoutValid = true;
}

void GlRenderer::ApplyViewportAndScissor(const DeviceState& s) {
    const DWORD* rs = s.renderStates;
    const D3DVIEWPORT9& vp = s.viewport;
    // The comparison covers MinZ and MaxZ as well, so a change of the depth range alone also gets
    // through.
    if (std::memcmp(&vp, &viewport, sizeof vp) != 0) {
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        viewport = vp;
    }
    Enable(kScissor, rs[D3DRS_SCISSORTESTENABLE] != 0);
    // The rectangle's edges become an origin and a size: left 10, top 20, right 110, bottom 70
    // gives 10, 20, 100, 50. With the test off the rectangle has no effect and is left alone.
    if (rs[D3DRS_SCISSORTESTENABLE])
        SetScissor(s.scissor.left, s.scissor.top, s.scissor.right - s.scissor.left, s.scissor.bottom - s.scissor.top);
}

void GlRenderer::ApplyBlendState(const DWORD* rs) {
    Enable(kBlend, rs[D3DRS_ALPHABLENDENABLE] != 0);
    // OpenGL keeps its blend functions while blending is off, so blendKey stays true and the same
    // settings cost nothing when blending returns.
    if (!rs[D3DRS_ALPHABLENDENABLE]) return;
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // The two BOTH modes set both factors and override D3DRS_DESTBLEND. They are resolved before
    // the alpha factors are chosen, so those inherit the resolved pair when separate alpha
    // blending is off.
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
    // The blend factor is part of the key: changing it alone must reach OpenGL too.
    DWORD k[7] = {src, dst, srcA, dstA, op, opA, rs[D3DRS_BLENDFACTOR]};
    if (!std::equal(k, k + 7, blendKey)) {
        glBlendFuncSeparate(BlendFactor(src), BlendFactor(dst), BlendFactor(srcA), BlendFactor(dstA));
        glBlendEquationSeparate(BlendEquation(op), BlendEquation(opA));
        std::copy(k, k + 7, blendKey);
        DWORD f = rs[D3DRS_BLENDFACTOR];
        glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f, (f >> 24) / 255.0f);
    }
}

void GlRenderer::ApplyDepthStencilState(const DeviceState& s) {
    const DWORD* rs = s.renderStates;
    // Without a depth surface there is nothing to test against, whatever D3DRS_ZENABLE says.
    // OpenGL does not write depth while the test is disabled, so the function and mask can wait
    // until it is on again.
    bool depthOn = rs[D3DRS_ZENABLE] != D3DZB_FALSE && s.depthStencil;
    Enable(kDepth, depthOn);
    if (depthOn) {
        if (depthFunc != rs[D3DRS_ZFUNC]) {
            glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
            depthFunc = rs[D3DRS_ZFUNC];
        }
        SetDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }
    GlSurface* depth = s.depthStencil ? TargetOf(s.depthStencil) : nullptr;
    // A depth surface without stencil bits turns the stencil test off even when the render state
    // asks for it.
    bool stencilOn = rs[D3DRS_STENCILENABLE] && depth && depth->depthHasStencil;
    Enable(kStencil, stencilOn);
    if (stencilOn) {
        // A draw that may write stencil values leaves them unknown.
        const bool keeps = rs[D3DRS_STENCILFAIL] == D3DSTENCILOP_KEEP && rs[D3DRS_STENCILZFAIL] == D3DSTENCILOP_KEEP &&
                           rs[D3DRS_STENCILPASS] == D3DSTENCILOP_KEEP;
        // This sits outside the key comparison below because every draw that may write has to
        // clear the flag, not just the first one after a state change. A write mask with its low
        // eight bits clear cannot alter an eight-bit stencil value.
        if (!keeps && (rs[D3DRS_STENCILWRITEMASK] & 0xFF)) depth->stencilUniform = false;
        DWORD k[7] = {rs[D3DRS_STENCILFUNC],  rs[D3DRS_STENCILREF],  rs[D3DRS_STENCILMASK],     rs[D3DRS_STENCILFAIL],
                      rs[D3DRS_STENCILZFAIL], rs[D3DRS_STENCILPASS], rs[D3DRS_STENCILWRITEMASK]};
        if (!std::equal(k, k + 7, stencilKey)) {
            glStencilFunc(CompareFunc(k[0]), static_cast<GLint>(k[1]), k[2]);
            glStencilOp(StencilOp(k[3]), StencilOp(k[4]), StencilOp(k[5]));
            glStencilMask(k[6]);
            std::copy(k, k + 7, stencilKey);
        }
    }
}

void GlRenderer::ApplyRasterState(const DWORD* rs) {
    DWORD cull = rs[D3DRS_CULLMODE];
    Enable(kCull, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // With culling off cullKey keeps the last face set, which is still what OpenGL holds. Going
    // from CCW to NONE and back therefore needs no second glCullFace.
    if ((cull == D3DCULL_CW || cull == D3DCULL_CCW) && cullKey != cull) {
        // Front faces are clockwise on screen; CCW culls the counter-clockwise (back) ones.
        glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        cullKey = cull;
    }
    if (fillMode != rs[D3DRS_FILLMODE]) {
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                         : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                 : GL_FILL);
        fillMode = rs[D3DRS_FILLMODE];
    }
    SetColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xF);
}

// Tells whether a small screen-space draw magnifies the stage's texture in all its triangles, by
// passing their corners in pixels and texels to MagnifiedEverywhere. False is also the answer for
// whatever cannot be checked cheaply, and it merely keeps the mip filter. The stage must have a
// texture, and UpdateVertexLayout must have run, since the member layout is read.
bool GlRenderer::StageMagnified(const DeviceState& s, const DrawCall& d, const ProgramKey& key, UINT stage) const {
    constexpr UINT kMostCorners = 16;
    if (!layout.pretransformed || key.points || d.indexed || d.elementCount < 3 || d.elementCount > kMostCorners)
        return false;
    const D3DPRIMITIVETYPE type = d.primitiveType;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) return false;
    // The coordinates can be taken straight from the vertices because BuildKey gives
    // pretransformed draws no texture transform.
    const GLuint coordLocation = kAttrTexCoord0 + key.stages[stage].texCoordIndex;
    const VertexAttrib* position = nullptr;
    const VertexAttrib* coord = nullptr;
    for (const VertexAttrib& a : layout.attribs) {
        if (a.location == kAttrPosition) position = &a;
        if (a.location == coordLocation) coord = &a;
    }
    if (!position || !coord || position->type != GL_FLOAT || position->size != 4 || coord->type != GL_FLOAT ||
        coord->size < 2)
        return false;
    // The bytes of an attribute of corner `v`, null when they are not all in memory.
    auto bytesOf = [&](const VertexAttrib& a, UINT v, size_t size) -> const BYTE* {
        if (d.userVertices) {
            if (a.stream != 0) return nullptr;
            const size_t at = static_cast<size_t>(v) * d.userStride + a.offset;
            if (at + size > static_cast<size_t>(d.elementCount) * d.userStride) return nullptr;
            return static_cast<const BYTE*>(d.userVertices) + at;
        }
        if (a.stream >= kMaxStreams || !s.streams[a.stream].buffer) return nullptr;
        const StreamBinding& sb = s.streams[a.stream];
        const std::vector<BYTE>& bytes = sb.buffer->data.bytes;
        // d.start is added here as in glDrawArrays. User vertices begin at the pointer itself, so
        // their branch leaves it out.
        const size_t at = sb.offset + static_cast<size_t>(d.start + v) * sb.stride + a.offset;
        return at + size <= bytes.size() ? bytes.data() + at : nullptr;
    };
    const Surface* level0 = s.textures[stage]->levels[0];
    ScreenTexel corners[kMostCorners];
    for (UINT v = 0; v < d.elementCount; ++v) {
        const BYTE* p = bytesOf(*position, v, 4 * sizeof(float));
        const BYTE* t = bytesOf(*coord, v, 2 * sizeof(float));
        if (!p || !t) return false;
        float xyzw[4], uv[2];
        // Vertex data may have any offset and stride, so the floats are copied out and not read
        // through a possibly misaligned pointer.
        std::memcpy(xyzw, p, sizeof xyzw);
        std::memcpy(uv, t, sizeof uv);
        // Coordinates are scaled to texels of the first level: 0.5 on a texture 256 wide is 128.
        // The third value is the vertex's fourth float, the reciprocal w; its depth is not needed.
        corners[v] = {xyzw[0], xyzw[1], xyzw[3], uv[0] * static_cast<float>(level0->width),
                      uv[1] * static_cast<float>(level0->height)};
    }
    // A strip or fan of 16 corners makes 14 triangles, the most possible here, so 42 entries are
    // enough.
    ScreenTexel triangles[3 * (kMostCorners - 2)];
    size_t count = 0;
    // A list ignores leftover corners: 16 give 5 triangles. The guard at the top ensures at least
    // 3 corners, so the subtraction cannot wrap.
    const UINT triangleCount = type == D3DPT_TRIANGLELIST ? d.elementCount / 3 : d.elementCount - 2;
    for (UINT i = 0; i < triangleCount; ++i, ++count) {
        // Triangle 2 uses corners 6, 7, 8 in a list, 2, 3, 4 in a strip and 0, 3, 4 in a fan.
        // Strip triangles are not reordered, so their winding alternates.
        const UINT first = type == D3DPT_TRIANGLELIST ? 3 * i : (type == D3DPT_TRIANGLEFAN ? 0 : i);
        triangles[3 * count] = corners[first];
        triangles[3 * count + 1] = corners[type == D3DPT_TRIANGLELIST ? first + 1 : i + 1];
        triangles[3 * count + 2] = corners[type == D3DPT_TRIANGLELIST ? first + 2 : i + 2];
    }
    return MagnifiedEverywhere(triangles, count);
}

void GlRenderer::BindStageTextures(const DeviceState& s, const DrawCall& d, const ProgramKey& key) {
    // A stage without a texture reads white.
    for (UINT i = 0; i < key.stageCount; ++i) {
        Texture* t = s.textures[i];
        // glBindTexture acts on the active unit, so the unit is chosen first. glBindSampler below
        // takes the unit number itself.
        if (activeUnit != i) {
            glActiveTexture(GL_TEXTURE0 + i);
            activeUnit = i;
        }
        GLuint tex = white;
        bool mipmapped = false;
        if (t) {
            tex = TextureOf(t)->texture;
            mipmapped = t->levels.size() > 1;
            // Rendering into a texture that is also read is undefined, as in Direct3D.
            // A texture magnified everywhere shows its first level whatever the mip filter (when the
            // minification filter is the magnification filter), so the draw samples it without one:
            // a software rasteriser then spends nothing on levels of detail.
            const DWORD* ss = s.samplerStates[i];
            // The cheap state tests come first, so corners are read only when the answer can
            // matter. Clearing mipmapped changes the sampler key, not the texture, so other draws
            // can still use its levels.
            if (mipmapped && ss[D3DSAMP_MIPFILTER] != D3DTEXF_NONE &&
                (ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR) == (ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR) &&
                StageMagnified(s, d, key, i))
                mipmapped = false;
        }
        if (boundTextures[i] != tex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTextures[i] = tex;
        }
        // The sampler of the stage's last draw is reused while its key stays the same.
        uint64_t samplerKey = SamplerKey(s.samplerStates[i], mipmapped);
        if (stageSamplerKeys[i] != samplerKey) {
            stageSamplers[i] = SamplerFor(samplerKey, s.samplerStates[i], mipmapped);
            stageSamplerKeys[i] = samplerKey;
        }
        GLuint sampler = stageSamplers[i];
        if (boundSamplers[i] != sampler) {
            glBindSampler(i, sampler);
            boundSamplers[i] = sampler;
        }
    }
}

// Runs one draw from the device's current state. The order matters: the layout feeds the key, the
// key selects the program, and the program must be in use before its uniforms are set.
// BindStageTextures also relies on the layout made here.
void GlRenderer::Draw(const DrawCall& d) {
    if (dead) return;
    if (!OnOwner()) return;
    const DeviceState& s = device->State();
    if (!s.renderTarget) return;
    UpdateVertexLayout(s);
    const VertexLayout& drawLayout = layout;
    int lightIndices[kMaxGlLights] = {};
    ProgramKey key = BuildKey(s, drawLayout, d, lightIndices);
    GlProgram* program = lastProgram;
    // On a repeated key the lookup is skipped. When ProgramFor gives null the draw is dropped and
    // lastKey stays unchanged, so the same key is looked up again next time.
    if (!program || std::memcmp(&key, &lastKey, sizeof key) != 0) {
        program = ProgramFor(key);
        if (!program) return;
        lastKey = key;
        lastProgram = program;
    }
    BindTargets(s.renderTarget, s.depthStencil);
    if (currentProgram != program->program) {
        glUseProgram(program->program);
        currentProgram = program->program;
    }
    UploadTransformsAndLights(*program, s, key);

    ApplyViewportAndScissor(s);
    ApplyBlendState(s.renderStates);
    ApplyDepthStencilState(s);
    ApplyRasterState(s.renderStates);
    BindStageTextures(s, d, key);

    GLint first = 0;
    GLintptr indexOffset = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    BindVertexData(s, drawLayout, d, &first, &indexOffset, &indexType);
    GLenum mode = PrimitiveMode(d.primitiveType);
    if (!d.indexed) {
        // For user vertices the attribute pointers already include the upload offset, so drawing
        // starts at 0; adding the start as well would skip vertices.
        glDrawArrays(mode, d.userVertices ? 0 : first, static_cast<GLsizei>(d.elementCount));
    } else {
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(d.elementCount), indexType,
                                 reinterpret_cast<const void*>(indexOffset), d.userIndices ? 0 : d.baseVertexIndex);
    }
    // Set only once a draw has been issued; the early returns above leave the flag alone.
    s.renderTarget->memoryStale = true;
}

}  // namespace d3d9impl
