// The fixed-function pipeline as GLSL programs: a key describes everything that changes the code
// (vertex layout, lighting set-up, texture stage operations, alpha test, fog); each key's program
// is generated and compiled once.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

#include "platform/d3d9/D3D9Types.h"

namespace d3d9impl {

// Vertex attribute locations.
enum GlAttribute : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrPointSize = 2,
    kAttrDiffuse = 3,
    kAttrSpecular = 4,
    kAttrTexCoord0 = 5,  // .. 12
    kAttrPosition1 = 13,
    kAttrNormal1 = 14,
    kAttrCount = 15,
};

constexpr int kMaxGlLights = 8;

struct StageKey {
    uint8_t colorOp, colorArg1, colorArg2, colorArg0;
    uint8_t alphaOp, alphaArg1, alphaArg2, alphaArg0;
    uint8_t texCoordIndex, resultTemp;
    uint8_t transformCount;  // D3DTTFF_COUNTn of the stage, 0 without a texture transform
    uint8_t projected;
};

struct ProgramKey {
    // Vertex side.
    uint8_t pretransformed, hasNormal, hasDiffuse, hasSpecular, hasPointSize, tween;
    uint8_t texCoordCount;
    uint8_t texCoordDims[8];
    uint8_t lighting, specular, localViewer, normalize;
    uint8_t diffuseSource, ambientSource, specularSource, emissiveSource;
    uint8_t lightCount;
    uint8_t lightTypes[kMaxGlLights];
    uint8_t points, pointScale, pointSprite;
    uint8_t fogMode;  // 0 none, 1 exp, 2 exp2, 3 linear, 4 from specular alpha
    // Fragment side.
    uint8_t stageCount;
    StageKey stages[8];
    uint8_t alphaFunc;  // D3DCMPFUNC, ALWAYS when the test is off
    uint8_t fogEnabled;

    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }
};

// Uniform locations of one program.
struct ProgramUniforms {
    GLint worldView, projection, normalMatrix, viewport, tween;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower, ambient;
    GLint lightDiffuse, lightSpecular, lightAmbient, lightDirection, lightPosition, lightAttenuation, lightSpot;
    GLint pointSize, pointScale, fog, fogColor, textureFactor, alphaRef;
    GLint samplers[8];
    GLint textureMatrices;
};

struct GlProgram {
    GLuint program = 0;
    ProgramUniforms u{};
    // Change counters of the device state last uploaded into this program.
    unsigned transformSerial = ~0u;
    unsigned lightSerial = ~0u;
    unsigned renderStateSerial = ~0u;
    // The view matrix the lights were last uploaded with (they are in camera space).
    D3DMATRIX lightView{};
};

// Builds and links the program of a key; 0 (with a message on stderr) when it does not compile.
GLuint BuildProgram(const ProgramKey& key);
void LocateUniforms(GLuint program, ProgramUniforms* u);

}  // namespace d3d9impl
