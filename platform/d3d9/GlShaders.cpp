/*
 * Turns a ProgramKey, a summary of fixed-function Direct3D state, into GLSL 3.30 source and from
 * that into a linked OpenGL program. BuildProgram generates and compiles both stages, then links
 * them; LocateUniforms afterwards records where the program's uniforms live. State that changes
 * the shape of the code, such as light types, fog mode and stage operations, is baked into the
 * text from the key, while matrices, colours and distances arrive as uniforms. The two generators
 * share nothing but the key and the names they write, so a varying or uniform renamed in one place
 * must be renamed wherever it is emitted or looked up. The OpenGL calls need a current context.
 */
#include "platform/d3d9/GlShaders.h"

#include <cstdio>
#include <string>
#include <vector>

namespace d3d9impl {

namespace {

std::string N(int v) { return std::to_string(v); }

// ---------------------------------------------------------------------------------------------
// Vertex shader
// ---------------------------------------------------------------------------------------------
std::string MaterialSource(const ProgramKey& k, uint8_t source, const char* material) {
    // A vertex colour chosen as source is used only when the vertex has it.
    if (source == D3DMCS_COLOR1 && k.hasDiffuse) return "aDiffuse";
    if (source == D3DMCS_COLOR2 && k.hasSpecular) return "aSpecular";
    // Reached for a material source and also for a vertex colour the vertex does not carry, so the
    // generated code never names an undeclared attribute.
    return material;
}

// Builds the vertex shader line by line, emitting just the inputs and steps the key asks for.
// Attribute locations are fixed: texture set i sits at 5 + i, so eight sets fill 5 to 12 and the
// tween inputs start at 13. The code that binds vertex data must use the same numbers.
std::string VertexShader(const ProgramKey& k) {
    std::string s = "#version 330 core\n";
    s += "layout(location=0) in vec4 aPos;\n";
    if (k.hasNormal) s += "layout(location=1) in vec3 aNormal;\n";
    if (k.hasPointSize) s += "layout(location=2) in float aPSize;\n";
    if (k.hasDiffuse) s += "layout(location=3) in vec4 aDiffuse;\n";
    if (k.hasSpecular) s += "layout(location=4) in vec4 aSpecular;\n";
    for (int i = 0; i < k.texCoordCount; ++i) s += "layout(location=" + N(5 + i) + ") in vec4 aTex" + N(i) + ";\n";
    if (k.tween) {
        s += "layout(location=13) in vec3 aPos1;\n";
        if (k.hasNormal) s += "layout(location=14) in vec3 aNormal1;\n";
    }
    // These are declared for every key, used or not. The GLSL compiler may drop the unused ones,
    // whose location is then -1, and OpenGL ignores uploads to that location.
    s += R"(uniform mat4 uWorldView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
uniform vec4 uViewport;
uniform float uTween;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uAmbient;
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec3 uLightDir[8], uLightPos[8];
uniform vec4 uLightAtt[8];
uniform vec3 uLightSpot[8];
uniform vec4 uPointSize;
uniform vec3 uPointScale;
uniform vec4 uFog;
out vec4 vDiffuse;
out vec4 vSpecular;
out float vFog;
)";
    for (int i = 0; i < k.texCoordCount; ++i) s += "out vec4 vTex" + N(i) + ";\n";
    s += "void main() {\n";
    // Tweening blends two positions linearly: with uTween 0.25, coordinates 4 and 8 give 5. The
    // blended normal is not unit length in general.
    if (k.tween) {
        s += "  vec3 pos = mix(aPos.xyz, aPos1, uTween);\n";
        if (k.hasNormal) s += "  vec3 nrm = mix(aNormal, aNormal1, uTween);\n";
    } else {
        s += "  vec3 pos = aPos.xyz;\n";
        if (k.hasNormal) s += "  vec3 nrm = aNormal;\n";
    }
    // P feeds lighting, fog and point scaling. It is the eye-space position for transformed
    // vertices; pre-transformed ones have none, so only their depth goes into z.
    s += "  vec3 P = vec3(0.0);\n";
    // In the pre-transformed branch aPos.w holds 1/w. Multiplying by w cancels the later
    // perspective divide but keeps interpolation perspective-correct; a zero is treated as w = 1.
    // In a viewport 640 wide at x 0, pixel 0 maps to 0.5 / 640 * 2 - 1, the centre of the first
    // column. In the other branch, adding clip.w / width moves the point by 1 / width after the
    // divide, which is half a pixel because a pixel spans 2 / width. Both branches stretch depth
    // from 0..1 to OpenGL's -1..1.
    if (k.pretransformed) {
        // Back-buffer pixels, y down; Direct3D's pixel centres lie on integer coordinates.
        s += R"(  float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
  vec2 ndc = (aPos.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
  gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
  P = vec3(0.0, 0.0, aPos.z);
)";
    } else {
        // Row-vector matrices uploaded as stored act as their transposes: M^T v == v M.
        // Clip y is flipped (the targets store the top row first) and moved by half a pixel.
        s += R"(  vec4 eye = uWorldView * vec4(pos, 1.0);
  P = eye.xyz;
  vec4 clip = uProj * eye;
  gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / uViewport.w, 2.0 * clip.z - clip.w, clip.w);
)";
    }
    // Colours.
    std::string diffuseIn = k.hasDiffuse ? "aDiffuse" : "vec4(1.0)";
    std::string specularIn = k.hasSpecular ? "aSpecular" : "vec4(0.0)";
    // Pre-transformed vertices skip lighting even when the key enables it, and take their colours
    // straight from the vertex. A lit vertex without a normal gets a zero Nv, so its diffuse sum
    // stays zero and ambient and emissive light remain.
    if (k.lighting && !k.pretransformed) {
        s += k.hasNormal ? "  vec3 Nv = uNormalMat * nrm;\n" : "  vec3 Nv = vec3(0.0);\n";
        // The length test matters because normalize of a zero vector is undefined in GLSL.
        if (k.normalize) s += "  if (dot(Nv, Nv) > 0.0) Nv = normalize(Nv);\n";
        s += "  vec3 amb = uAmbient.rgb;\n  vec3 dif = vec3(0.0);\n  vec3 spe = vec3(0.0);\n";
        // V points from the vertex to the eye, which is the origin of eye space. Without a local
        // viewer it is one constant direction, which saves the per-vertex work.
        s += k.localViewer ? "  vec3 V = length(P) > 0.0 ? normalize(-P) : vec3(0.0, 0.0, -1.0);\n"
                           : "  vec3 V = vec3(0.0, 0.0, -1.0);\n";
        // The loop is unrolled into one braced block per light, so each can declare its own L, att
        // and D. Light i reads element i of the uniform arrays, so the active lights must be
        // packed from index 0 in the same order as lightTypes, and there can be at most eight.
        for (int i = 0; i < k.lightCount; ++i) {
            std::string I = "[" + N(i) + "]";
            s += "  {\n    vec3 L; float att = 1.0;\n";
            if (k.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
                // L is the direction towards the light, so uLightDir must already point from the
                // scene back to the light. The spot test below relies on the same convention.
                s += "    L = uLightDir" + I + ";\n";
            } else {
                s += "    vec3 D = uLightPos" + I +
                     " - P; float d = length(D); L = d > 0.0 ? D / d : vec3(0.0, 0.0, 1.0);\n";
                s += "    vec4 a = uLightAtt" + I + ";\n";
                // a.w is the range, beyond which the light adds nothing. With a = (1, 0.5, 0) and
                // d = 2 the factor is 1 / (1 + 1) = 0.5; the floor of 1e-6 prevents a division by
                // zero.
                s += "    att = d > a.w ? 0.0 : 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);\n";
                if (k.lightTypes[i] == D3DLIGHT_SPOT) {
                    // Full inside the inner cone, none outside the outer one, the falloff power between.
                    s += "    vec3 sp = uLightSpot" + I + "; float rho = dot(uLightDir" + I + ", L);\n";
                    // rho grows as the vertex nears the cone's axis. With sp = (0.9, 0.7, 1) and
                    // rho 0.8, the factor is 0.1 / 0.2 = 0.5.
                    s += "    att *= rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : pow((rho - sp.y) / max(sp.x - sp.y, "
                         "1e-6), sp.z));\n";
                }
            }
            s += "    amb += uLightAmbient" + I + ".rgb * att;\n";
            s += "    dif += uLightDiffuse" + I + ".rgb * max(dot(Nv, L), 0.0) * att;\n";
            if (k.specular)
                s += "    vec3 H = normalize(V + L);\n    spe += uLightSpecular" + I +
                     ".rgb * pow(max(dot(Nv, H), 0.0), uMatPower) * att;\n";
            s += "  }\n";
        }
        std::string md = MaterialSource(k, k.diffuseSource, "uMatDiffuse");
        std::string ma = MaterialSource(k, k.ambientSource, "uMatAmbient");
        std::string ms = MaterialSource(k, k.specularSource, "uMatSpecular");
        std::string me = MaterialSource(k, k.emissiveSource, "uMatEmissive");
        // Alpha comes from the diffuse source alone; lights never change it. The clamp comes after
        // the full sum, so several lights may together exceed 1 before it.
        s += "  vDiffuse = clamp(vec4(" + me + ".rgb + " + ma + ".rgb * amb + " + md + ".rgb * dif, " + md +
             ".a), 0.0, 1.0);\n";
        s += "  vSpecular = clamp(vec4(spe * " + ms + ".rgb, " + specularIn + ".a), 0.0, 1.0);\n";
    } else {
        s += "  vDiffuse = " + diffuseIn + ";\n  vSpecular = " + specularIn + ";\n";
    }
    // Coordinates pass through untouched. The stage matrices are applied in the fragment shader,
    // so a projective divide happens per pixel, after interpolation.
    for (int i = 0; i < k.texCoordCount; ++i) s += "  vTex" + N(i) + " = aTex" + N(i) + ";\n";
    // Fog factor: 1 keeps the colour, 0 is all fog.
    switch (k.fogMode) {
    case 1:
        s += "  vFog = exp(-uFog.z * abs(P.z));\n";
        break;
    case 2:
        // Squaring removes the sign of P.z, so this mode needs no abs.
        s += "  vFog = exp(-(uFog.z * P.z) * (uFog.z * P.z));\n";
        break;
    case 3:
        // Linear fog from uFog.x to uFog.y: with 10 and 50, a distance of 20 gives 30 / 40 = 0.75.
        // Values outside 0..1 are left here and clamped in the fragment shader.
        s += "  vFog = (uFog.y - abs(P.z)) / max(uFog.y - uFog.x, 1e-6);\n";
        break;
    case 4:
        // The factor is the vertex's specular alpha. A vertex without specular colour supplies 0,
        // which means full fog if fog is enabled.
        s += "  vFog = " + specularIn + ".a;\n";
        break;
    default:
        s += "  vFog = 1.0;\n";
        break;
    }
    // Scaled sizes are relative to the viewport height: height 480, size 0.1, scale (0, 0, 1) and
    // distance 4 give 480 * 0.1 * 0.25 = 12 pixels. The limits in uPointSize.y and .z apply last,
    // to scaled and unscaled sizes alike. OpenGL reads gl_PointSize only while
    // GL_PROGRAM_POINT_SIZE is enabled.
    if (k.points) {
        s += k.hasPointSize ? "  float size = aPSize;\n" : "  float size = uPointSize.x;\n";
        if (k.pointScale && !k.pretransformed)
            s += "  float dist = length(P);\n"
                 "  size = uViewport.w * size * sqrt(1.0 / max(uPointScale.x + uPointScale.y * dist + uPointScale.z * "
                 "dist * dist, 1e-12));\n";
        s += "  gl_PointSize = clamp(size, uPointSize.y, uPointSize.z);\n";
    }
    s += "}\n";
    return s;
}

// ---------------------------------------------------------------------------------------------
// Fragment shader
// ---------------------------------------------------------------------------------------------
std::string Source(uint8_t select, int stage) {
    switch (select) {
    case D3DTA_DIFFUSE:
        return "vDiffuse";
    case D3DTA_CURRENT:
        return "cur";
    case D3DTA_TEXTURE: {
        // Names the local that FragmentShader declares for this stage's texture sample, such as
        // t2, so the sample must be emitted before any expression using it.
        std::string name = "t";
        name.append(N(stage));
        return name;
    }
    case D3DTA_SPECULAR:
        return "vSpecular";
    case D3DTA_TEMP:
        return "tmp";
    default:
        return "uTFactor";  // TFACTOR, CONSTANT
    }
}

// Strips the modifier bits to find the source, then wraps it. A stage 1 texture argument with both
// modifiers becomes (vec4(1.0) - vec4(t1.a)).
std::string Arg(uint8_t arg, int stage) {
    std::string base = Source(arg & D3DTA_SELECTMASK, stage);
    if (arg & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
    if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
    return base;
}

// The expression of one operation on the channels `ch` (".rgb" or ".a").
std::string Op(uint8_t op, const std::string& a1, const std::string& a2, const std::string& a0, int stage,
               const std::string& ch) {
    // The parentheses make the channel selection apply to the whole argument, not just to its last
    // term.
    auto c = [&](const std::string& x) {
        return "(" + x + ")" + ch;
    };
    std::string x1 = c(a1), x2 = c(a2);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return x1;
    case D3DTOP_SELECTARG2:
        return x2;
    case D3DTOP_MODULATE:
        return x1 + " * " + x2;
    case D3DTOP_MODULATE2X:
        return x1 + " * " + x2 + " * 2.0";
    case D3DTOP_MODULATE4X:
        return x1 + " * " + x2 + " * 4.0";
    case D3DTOP_ADD:
        return x1 + " + " + x2;
    // An argument of 0.5 is neutral here: 0.7 and 0.6 give 0.8. Results may leave 0..1, and the
    // caller clamps them.
    case D3DTOP_ADDSIGNED:
        return x1 + " + " + x2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
        return x1 + " - " + x2;
    case D3DTOP_ADDSMOOTH:
        return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    // mix returns its first operand at weight 0, so the arguments are swapped: full alpha selects
    // the first argument.
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + x2 + ", " + x1 + ", vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + x2 + ", " + x1 + ", t" + N(stage) + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + x2 + ", " + x1 + ", uTFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + x2 + ", " + x1 + ", cur.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return x1 + " + " + x2 + " * (1.0 - t" + N(stage) + ".a)";
    // The weight is the alpha of the whole first argument, whichever channels are being computed,
    // hence a1 rather than x1.
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return x1 + " + (" + a1 + ").a * " + x2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return x1 + " * " + x2 + " + (" + a1 + ").a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return x1 + " + (1.0 - (" + a1 + ").a) * " + x2;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "(1.0 - " + x1 + ") * " + x2 + " + (" + a1 + ").a";
    case D3DTOP_DOTPRODUCT3:
        // This is a single float, which suits the alpha channel; FragmentShader builds its own
        // vec3 form for colour. The vector (0.5, 0.5, 1.0) with itself gives 0.25 * 4 = 1.
        return "dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5) * 4.0";
    case D3DTOP_MULTIPLYADD:
        return c(a0) + " + " + x1 + " * " + x2;
    case D3DTOP_LERP:
        return "mix(" + x2 + ", " + x1 + ", " + c(a0) + ")";
    default:
        return x1;
    }
}

// The expressions refer to the locals a (the fragment's alpha) and r (the reference), which
// FragmentShader declares just before using them.
const char* Compare(uint8_t func) {
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "a < r";
    case D3DCMP_EQUAL:
        return "a == r";
    case D3DCMP_LESSEQUAL:
        return "a <= r";
    case D3DCMP_GREATER:
        return "a > r";
    case D3DCMP_NOTEQUAL:
        return "a != r";
    case D3DCMP_GREATEREQUAL:
        return "a >= r";
    default:
        return "true";
    }
}

std::string FragmentShader(const ProgramKey& k) {
    std::string s = "#version 330 core\nin vec4 vDiffuse;\nin vec4 vSpecular;\nin float vFog;\n";
    for (int i = 0; i < k.texCoordCount; ++i) s += "in vec4 vTex" + N(i) + ";\n";
    for (int i = 0; i < k.stageCount; ++i) s += "uniform sampler2D uTex" + N(i) + ";\n";
    s += "uniform vec4 uTFactor;\nuniform float uAlphaRef;\nuniform vec4 uFogColor;\nuniform mat4 uTexMatrix[8];\n";
    s += "out vec4 fragColor;\n";
    // cur carries the result from stage to stage and starts as the interpolated diffuse colour, so
    // a key with no stages outputs that colour.
    s += "void main() {\n  vec4 cur = vDiffuse;\n  vec4 tmp = vec4(0.0);\n";
    for (int i = 0; i < k.stageCount; ++i) {
        const StageKey& st = k.stages[i];
        std::string coord;
        if (k.pointSprite) {
            coord = "gl_PointCoord";
        } else if (st.texCoordIndex < k.texCoordCount && st.transformCount) {
            // The set is padded as Direct3D does ((u, v) becomes (u, v, 1, 0)), multiplied by the
            // stage's matrix, and optionally divided by its last counted component.
            std::string v = "vTex" + N(st.texCoordIndex);
            std::string padded;
            switch (k.texCoordDims[st.texCoordIndex]) {
            case 1:
                padded = "vec4(" + v + ".x, 1.0, 0.0, 0.0)";
                break;
            case 3:
                padded = "vec4(" + v + ".xyz, 1.0)";
                break;
            case 4:
                padded = v;
                break;
            default:
                padded = "vec4(" + v + ".xy, 1.0, 0.0)";
                break;
            }
            std::string t = "(uTexMatrix[" + N(i) + "] * " + padded + ")";
            // Indexed by the transform count, so a count of 3 divides by .z: a product of (2, 4,
            // 2) samples at (1, 2). Counts above 4 would read past the table.
            static const char* last[] = {".x", ".x", ".y", ".z", ".w"};
            coord = st.projected ? t + ".xy / " + t + last[st.transformCount] : t + ".xy";
        } else if (st.texCoordIndex < k.texCoordCount) {
            coord = "vTex" + N(st.texCoordIndex) + ".xy";
        } else {
            coord = "vec2(0.0)";
        }
        s += "  vec4 t" + N(i) + " = texture(uTex" + N(i) + ", " + coord + ");\n";
        std::string c = Op(st.colorOp, Arg(st.colorArg1, i), Arg(st.colorArg2, i), Arg(st.colorArg0, i), i, ".rgb");
        // With alpha disabled the running alpha is kept, taken from cur even when the stage writes
        // to tmp.
        std::string a = st.alphaOp == D3DTOP_DISABLE
                            ? "cur.a"
                            : Op(st.alphaOp, Arg(st.alphaArg1, i), Arg(st.alphaArg2, i), Arg(st.alphaArg0, i), i, ".a");
        // GLSL cannot initialise a vec3 from a float, so the scalar dot product from Op is
        // replaced by one spread over three channels.
        if (st.colorOp == D3DTOP_DOTPRODUCT3)
            c = "vec3(dot((" + Arg(st.colorArg1, i) + ").rgb - 0.5, (" + Arg(st.colorArg2, i) + ").rgb - 0.5) * 4.0)";
        std::string target = st.resultTemp ? "tmp" : "cur";
        // Colour and alpha are both computed before the target is written, so neither sees the
        // other's new value. Clamping after each stage stops excess from carrying on: 0.8 * 0.8 *
        // 2 = 1.28 enters the next stage as 1.
        s += "  { vec3 c = " + c + "; float a = " + a + "; " + target + " = clamp(vec4(c, a), 0.0, 1.0); }\n";
    }
    s += "  vec4 outc = cur;\n";
    // Specular is added after the last stage and before fog, so fog covers highlights too. Neither
    // step changes alpha.
    if (k.specular) s += "  outc.rgb = clamp(outc.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    if (k.fogEnabled) s += "  outc.rgb = mix(uFogColor.rgb, outc.rgb, clamp(vFog, 0.0, 1.0));\n";
    if (k.alphaFunc != D3DCMP_ALWAYS) {
        // Alpha is rounded to a whole number of 255ths, so 0.5 becomes 128 and the equality tests
        // are exact. uAlphaRef must therefore be given on the 0..255 scale.
        s += "  float a = floor(outc.a * 255.0 + 0.5);\n  float r = uAlphaRef;\n";
        s += std::string("  if (!(") + Compare(k.alphaFunc) + ")) discard;\n";
    }
    s += "  fragColor = outc;\n}\n";
    return s;
}

// Returns a shader the caller must delete, or 0 after printing the log and the full generated
// source to stderr.
GLuint Compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9: shader compile failed: %s\n%s\n", log, source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(const ProgramKey& key) {
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexShader(key));
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShader(key));
    // Both stages are compiled before this check, so errors in either are reported; the one that
    // succeeded still has to be deleted.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // OpenGL only marks an attached shader for deletion, so the program keeps both until it is
    // deleted itself.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9: program link failed: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Expects a successfully linked program. Names the linker dropped yield -1, which is harmless to
// upload to. For an array the plain name gives the location of element 0, from which a whole array
// can be uploaded in one call.
void LocateUniforms(GLuint p, ProgramUniforms* u) {
    u->worldView = glGetUniformLocation(p, "uWorldView");
    u->projection = glGetUniformLocation(p, "uProj");
    u->normalMatrix = glGetUniformLocation(p, "uNormalMat");
    u->viewport = glGetUniformLocation(p, "uViewport");
    u->tween = glGetUniformLocation(p, "uTween");
    u->matDiffuse = glGetUniformLocation(p, "uMatDiffuse");
    u->matAmbient = glGetUniformLocation(p, "uMatAmbient");
    u->matSpecular = glGetUniformLocation(p, "uMatSpecular");
    u->matEmissive = glGetUniformLocation(p, "uMatEmissive");
    u->matPower = glGetUniformLocation(p, "uMatPower");
    u->ambient = glGetUniformLocation(p, "uAmbient");
    u->lightDiffuse = glGetUniformLocation(p, "uLightDiffuse");
    u->lightSpecular = glGetUniformLocation(p, "uLightSpecular");
    u->lightAmbient = glGetUniformLocation(p, "uLightAmbient");
    u->lightDirection = glGetUniformLocation(p, "uLightDir");
    u->lightPosition = glGetUniformLocation(p, "uLightPos");
    u->lightAttenuation = glGetUniformLocation(p, "uLightAtt");
    u->lightSpot = glGetUniformLocation(p, "uLightSpot");
    u->pointSize = glGetUniformLocation(p, "uPointSize");
    u->pointScale = glGetUniformLocation(p, "uPointScale");
    u->fog = glGetUniformLocation(p, "uFog");
    u->fogColor = glGetUniformLocation(p, "uFogColor");
    u->textureFactor = glGetUniformLocation(p, "uTFactor");
    u->alphaRef = glGetUniformLocation(p, "uAlphaRef");
    // All eight slots are filled; stages the program does not sample get -1.
    for (int i = 0; i < 8; ++i) {
        std::string name = "uTex" + std::to_string(i);
        u->samplers[i] = glGetUniformLocation(p, name.c_str());
    }
    u->textureMatrices = glGetUniformLocation(p, "uTexMatrix");
}

}  // namespace d3d9impl
