/*
 * Translates Direct3D 9 enumerations, vertex descriptions and matrices into the values OpenGL
 * calls take, without calling OpenGL itself. The enumeration switches all have a default, so an
 * unlisted value still yields a usable constant instead of an error. A vertex layout is built
 * either at once from an FVF code or one declaration element at a time; both ways end in a list of
 * attributes plus flags telling which inputs are present. Nothing is kept between calls, and
 * AddDeclElement changes only the layout handed to it.
 */
#include "platform/d3d9/GlMappings.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d9/GlShaders.h"

namespace d3d9impl {

// Solves each triangle's affine map from pixels to texels and tests its four partial derivatives.
// With corners (0,0), (100,0), (0,100) and texels (0,0), (50,0), (0,50), det is 10000 and dudx =
// dvdy = 0.5, which passes. At 100 texels over the same 100 pixels dudx is 1.0, above 0.99, so a
// one-to-one mapping is refused. An empty list returns true.
bool MagnifiedEverywhere(const ScreenTexel* corners, size_t triangleCount) {
    // Texels per pixel kept a little under one: the driver's derivatives carry rounding.
    constexpr double kMostTexelsPerPixel = 0.99;
    for (size_t t = 0; t < triangleCount; ++t) {
        const ScreenTexel& a = corners[3 * t];
        const ScreenTexel& b = corners[3 * t + 1];
        const ScreenTexel& c = corners[3 * t + 2];
        // Differing rhw means perspective, where the derivatives change from pixel to pixel and
        // one solution per triangle would not hold. The comparison is exact, and a NaN rhw fails
        // it too.
        if (a.rhw != b.rhw || a.rhw != c.rhw) return false;
        const double x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - a.x, y2 = c.y - a.y;
        // Twice the signed area. The sign depends on the winding and cancels in the divisions
        // below.
        const double det = x1 * y2 - x2 * y1;
        if (std::fabs(det) < 1e-6) continue;  // no area: no pixels
        const double u1 = b.u - a.u, v1 = b.v - a.v, u2 = c.u - a.u, v2 = c.v - a.v;
        const double dudx = (u1 * y2 - u2 * y1) / det, dudy = (u2 * x1 - u1 * x2) / det;
        const double dvdx = (v1 * y2 - v2 * y1) / det, dvdy = (v2 * x1 - v1 * x2) / det;
        // The sum of both components bounds every measure of a step's length a driver may take.
        if (!(std::fabs(dudx) + std::fabs(dvdx) <= kMostTexelsPerPixel)) return false;
        // Both tests are written as a negated <= so that a NaN derivative counts as not magnified;
        // a plain > would let it through.
        if (!(std::fabs(dudy) + std::fabs(dvdy) <= kMostTexelsPerPixel)) return false;
    }
    return true;
}

UploadFormat UploadFormatOf(D3DFORMAT f) {
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // The starting value fits A8R8G8B8: GL_BGRA with the reversed packed type reads each texel as
    // one 32-bit value with alpha in the top byte. The default case keeps these settings, because
    // converted texels arrive in that same layout.
    UploadFormat u{GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}, false};
    switch (f) {
    case D3DFMT_A8R8G8B8:
        break;
    case D3DFMT_X8R8G8B8:
        // The X bits hold no meaningful alpha, so the swizzle makes the shader read 1 whatever
        // they contain. The other X formats do the same.
        u.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_R5G6B5:
        u = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {rgba[0], rgba[1], rgba[2], GL_ONE}, false};
        break;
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
    default:
        // No direct upload is set up for this format. The caller has to decode the texels to
        // A8R8G8B8 before using the format and type above.
        u.convert = true;
        break;
    }
    return u;
}

GLenum BlendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        // This factor and its inverse read the colour set with glBlendColor, so the mapping takes
        // effect only together with that state.
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    // D3DBLENDOP_ADD arrives here along with unknown values.
    default:
        return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD c) {
    switch (c) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// The names cross over between the two interfaces: Direct3D's INCRSAT is OpenGL's plain INCR,
// while Direct3D's plain INCR is INCR_WRAP. In an 8-bit stencil holding 255, the first stays at
// 255 and the second goes to 0.
GLenum StencilOp(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

GLint AddressMode(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

// Works in two stages: the element type gives size, component type and normalisation, then the
// usage gives the shader location and the layout flags. An unsupported type, usage or index
// returns before any flag is set, so the layout stays unchanged.
void AddDeclElement(VertexLayout& l, const D3DVERTEXELEMENT9& e) {
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean norm = GL_FALSE;
    switch (e.Type) {
    case D3DDECLTYPE_FLOAT1:
        size = 1;
        break;
    case D3DDECLTYPE_FLOAT2:
        size = 2;
        break;
    case D3DDECLTYPE_FLOAT3:
        size = 3;
        break;
    case D3DDECLTYPE_FLOAT4:
        size = 4;
        break;
    case D3DDECLTYPE_D3DCOLOR:
        // OpenGL accepts GL_BGRA in place of a component count. It means four components with red
        // and blue exchanged, and requires normalised unsigned bytes, which the next two lines
        // supply.
        size = GL_BGRA;
        type = GL_UNSIGNED_BYTE;
        norm = GL_TRUE;
        break;
    case D3DDECLTYPE_UBYTE4:
        size = 4;
        // Left unnormalised, so a byte of 200 stands for 200 and not for 200/255 as in UBYTE4N.
        type = GL_UNSIGNED_BYTE;
        break;
    case D3DDECLTYPE_UBYTE4N:
        size = 4;
        type = GL_UNSIGNED_BYTE;
        norm = GL_TRUE;
        break;
    case D3DDECLTYPE_SHORT2:
        size = 2;
        type = GL_SHORT;
        break;
    case D3DDECLTYPE_SHORT4:
        size = 4;
        type = GL_SHORT;
        break;
    case D3DDECLTYPE_SHORT2N:
        size = 2;
        type = GL_SHORT;
        norm = GL_TRUE;
        break;
    case D3DDECLTYPE_SHORT4N:
        size = 4;
        type = GL_SHORT;
        norm = GL_TRUE;
        break;
    case D3DDECLTYPE_USHORT2N:
        size = 2;
        type = GL_UNSIGNED_SHORT;
        norm = GL_TRUE;
        break;
    case D3DDECLTYPE_USHORT4N:
        size = 4;
        type = GL_UNSIGNED_SHORT;
        norm = GL_TRUE;
        break;
    case D3DDECLTYPE_FLOAT16_2:
        size = 2;
        type = GL_HALF_FLOAT;
        break;
    case D3DDECLTYPE_FLOAT16_4:
        size = 4;
        type = GL_HALF_FLOAT;
        break;
    default:
        return;
    }
    GLuint loc;
    switch (e.Usage) {
    case D3DDECLUSAGE_POSITION:
        if (e.UsageIndex == 0)
            loc = kAttrPosition;
        else if (e.UsageIndex == 1) {
            loc = kAttrPosition1;
            l.position1 = true;
        } else
            return;
        break;
    case D3DDECLUSAGE_POSITIONT:
        loc = kAttrPosition;
        l.pretransformed = true;
        break;
    case D3DDECLUSAGE_NORMAL:
        if (e.UsageIndex == 0) {
            loc = kAttrNormal;
            l.normal = true;
        } else if (e.UsageIndex == 1)
            loc = kAttrNormal1;
        else
            return;
        break;
    case D3DDECLUSAGE_PSIZE:
        loc = kAttrPointSize;
        l.pointSize = true;
        break;
    case D3DDECLUSAGE_COLOR:
        if (e.UsageIndex == 0) {
            loc = kAttrDiffuse;
            l.diffuse = true;
        } else if (e.UsageIndex == 1) {
            loc = kAttrSpecular;
            l.specular = true;
        } else
            return;
        break;
    case D3DDECLUSAGE_TEXCOORD:
        // texCoordDims has eight entries, so a higher index must not reach the write below.
        if (e.UsageIndex >= 8) return;
        loc = kAttrTexCoord0 + e.UsageIndex;
        // Holds the highest index plus one, not the number of elements, and so does not depend on
        // their order. Elements 0 and 2 alone give 3, with texCoordDims[1] left at 0.
        l.texCoordCount = std::max<uint8_t>(l.texCoordCount, e.UsageIndex + 1);
        // GL_BGRA is an enumeration value too large for a byte, so it is stored as the four
        // components it stands for.
        l.texCoordDims[e.UsageIndex] = static_cast<uint8_t>(size == GL_BGRA ? 4 : size);
        break;
    default:
        return;
    }
    l.attribs.push_back({loc, e.Stream, e.Offset, size, type, norm});
}

// An FVF code fixes the order of the fields, so each block must advance off by its size before the
// next one is looked at. All attributes come from stream 0.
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
    // The count field is four bits wide and can say up to 15; the cut to 8 keeps the loop inside
    // texCoordDims.
    UINT count = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (UINT i = 0; i < count; ++i) {
        // Each coordinate set has two bits from bit 16 upward, with 0 meaning two floats, 1 three,
        // 2 four and 3 one. For set 1 the shift is 18, so a code of 1 there gives size 3 and moves
        // off by 12.
        DWORD code = (fvf >> (16 + 2 * i)) & 3;
        GLint size = code == 0 ? 2 : code == 1 ? 3 : code == 2 ? 4 : 1;
        l.attribs.push_back({kAttrTexCoord0 + i, 0, off, size, GL_FLOAT, GL_FALSE});
        l.texCoordDims[i] = static_cast<uint8_t>(size);
        off += 4 * size;
    }
    l.texCoordCount = static_cast<uint8_t>(count);
    return l;
}

// With row vectors, v * Mul(a, b) applies a first and then b. The product is built in a separate
// matrix, so the result may be assigned to either argument.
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
    // A singular or extremely small matrix keeps its bare cofactors, which avoids a division by
    // zero. A uniform scale of 1e-7 has a determinant of 1e-21 and already falls in here.
    if (std::fabs(det) < 1e-20f) det = 1.0f;
    // Example: a scale of (2, 1, 1) has det 2 and cofactors 1, 2, 2 on the diagonal, giving 0.5,
    // 1, 1, the inverse transpose.
    float inv = 1.0f / det;
    // cofactor matrix / det == inverse transpose
    float cof[3][3] = {{A, B, C},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // n' = n * N with N = cof / det; column-major storage of N^T is row-major storage of N.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) out[r * 3 + col] = cof[r][col] * inv;
}

}  // namespace d3d9impl
