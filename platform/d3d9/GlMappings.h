// Direct3D 9 values in OpenGL terms: texture upload formats, blend, compare and stencil
// functions, primitive modes, addressing, vertex layouts from vertex formats and declarations,
// and the matrix helpers of the fixed-function uniforms.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9Types.h"

namespace d3d9impl {

// How a texture format goes to OpenGL.
struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
    GLint swizzle[4];
    bool convert;  // decode to A8R8G8B8 first
};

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

// A corner of a pre-transformed triangle: its screen position, its reciprocal w, and its texture
// coordinates in texels of the texture's first level.
struct ScreenTexel {
    float x, y, rhw, u, v;
};

// Whether the triangles (corners three by three) show their texture magnified everywhere: each
// maps it affinely (one rhw on all its corners) with at most one texel per pixel along either
// screen axis, so that no level of detail above 0 can arise. Triangles that cover no area count
// as magnified.
bool MagnifiedEverywhere(const ScreenTexel* corners, size_t triangleCount);

UploadFormat UploadFormatOf(D3DFORMAT format);
GLenum BlendFactor(DWORD blend);
GLenum BlendEquation(DWORD op);
GLenum CompareFunc(DWORD cmp);
GLenum StencilOp(DWORD op);
GLenum PrimitiveMode(D3DPRIMITIVETYPE type);
GLint AddressMode(DWORD address);
void AddDeclElement(VertexLayout& layout, const D3DVERTEXELEMENT9& element);
VertexLayout LayoutFromFvf(DWORD fvf);
D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b);
// The normal transform for row vectors (inverse transpose of the upper 3x3), laid out so that
// uploading it as a column-major mat3 gives n * N in the shader.
void NormalMatrix(const D3DMATRIX& m, float out[9]);

}  // namespace d3d9impl
