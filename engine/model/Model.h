// A morph-animated mesh read from an ".avr2" file (layout in engine/model/ModelFile.h): complete
// mesh frames sharing one index list and one set of texture coordinates, attachment tags per
// frame, named animations stepping from mesh frame to mesh frame, and particle emitters with
// their affectors. Models are shared by file name through ModelCache; game objects play them
// through a ModelInstance and never change them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/model/ModelFile.h"
#include "platform/d3dx9/D3DX9Math.h"

struct ArchiveEntry;
class ArchiveStream;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
class ParticleSystem;
class ParticleAffector;
class ModelInstance;

// Deletes an affector chain: the node and every affector linked after it.
struct AffectorChainDelete {
    void operator()(ParticleAffector* first) const;
};
// The affectors of one emitter; the links between them are the affectors' own `next` pointers.
using AffectorChain = std::unique_ptr<ParticleAffector, AffectorChainDelete>;

// The models' arrays are owned here and sized by the count fields beside them. The device
// buffers and declarations are counted references of the device's C interface (Release, not
// delete), so they stay raw pointers released by Model::Clear.

// One complete mesh frame.
struct ModelFrame {
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // vertexCount vertices of 24 bytes (position, normal)
    std::unique_ptr<ModelTag[]> tags;                // tagCount tags
    float frameValues[6] = {};                       // stored as read, not interpreted
};

struct ModelAnimation {
    std::unique_ptr<ModelKeyframe[]> keyframes;
    std::uint8_t keyframeCount = 0;
    std::unique_ptr<ModelEvent[]> events;
    std::uint8_t eventCount = 0;
    std::unique_ptr<char[]> name;  // null for an empty name
    float clockStart = 0.0f;
    float clockEnd = 0.0f;
};

enum EmitterBlendMode : std::uint8_t {
    EmitterBlendAlpha = 0,  // also every value other than 1 and 2
    EmitterBlendAdditive = 1,
    EmitterBlendInvSrcColour = 2,
};

struct ModelEmitter {
    std::uint32_t enabled;         // non-zero: a bound instance starts with the emitter running
    std::unique_ptr<char[]> name;  // null when empty
    std::uint8_t originTag;        // tag frame that places new particles (0 = the model itself)
    std::uint8_t directionTag;     // tag frame whose axes orient their velocity
    D3DXVECTOR3 positionRange;
    D3DXVECTOR3 positionOffset;
    D3DXVECTOR3 velocityBase;
    D3DXVECTOR3 velocityRange;
    std::uint32_t spawnDisabled;  // non-zero: never spawns
    float lifeBase, lifeRange;
    float windowStart, windowEnd;  // animation-clock window; windowEnd <= 0: no end
    float rate;                    // particles per second
    float burst;                   // particles added once when the window opens
    float colour0Base[4], colour0Range[4];
    float colour1Base[4], colour1Range[4];
    float size0Base, size0Range;
    float size1Base, size1Range;
    std::uint8_t textureRow, textureColumn;  // particle texture slot row x 4 + column
    std::uint8_t blendMode;                  // EmitterBlendMode
    AffectorChain affectors;                 // reverse of the file order
};

class Model {
public:
    ArchiveEntry* entry;  // set by the cache, never by the model
    std::uint16_t triangleCount;
    std::uint32_t vertexCount;
    std::uint8_t tagCount;
    std::unique_ptr<ModelFrame[]> frames;
    std::uint16_t frameCount;
    IDirect3DVertexBuffer9* texCoordBuffer;  // null when triangleCount is 0
    IDirect3DIndexBuffer9* indexBuffer;      // null when triangleCount is 0
    std::uint8_t nameCount;
    std::unique_ptr<ModelAnimation[]> animations;
    std::uint16_t animationCount;
    std::unique_ptr<ModelEmitter[]> emitters;  // null when there are none
    std::uint8_t emitterCount;
    ParticleSystem* particleSystem;
    IDirect3DVertexDeclaration9* meshDeclaration;   // position+normal on 0, texcoord on 1
    IDirect3DVertexDeclaration9* tweenDeclaration;  // two position+normal streams, texcoord on 2

    // Empty, drawing from the ParticleSystem singleton; creates both declarations on GetDevice().
    Model();
    // The same with the given particle pool.
    explicit Model(ParticleSystem* pool);
    // Clear: the cache destroys a model with delete.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Reads an ".avr2" file from an open archive stream. False for a damaged file or when a
    // device buffer cannot be made; the model then holds what was built so far (Clear empties it).
    bool LoadFromStream(ArchiveStream* stream);
    // The same from a file on disk.
    bool LoadFromFile(const char* path);
    // The same from bytes in memory.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Builds the model from parsed records (buffers on GetDevice()).
    bool LoadFromData(const ModelFileData& data);

    // Releases everything and returns to the empty state; entry and particleSystem are kept.
    void Clear();
    // Zeroes every count, pointer and handle except entry and particleSystem; the arrays are freed
    // with their contents, the device interfaces are not released (Clear releases them first).
    void ResetFields();

    // Index of the first animation (emitter) named exactly `name`, or -1.
    int FindAnimation(const char* name) const;
    int FindEmitter(const char* name) const;

    // Deletes one emitter with its affectors and name and closes the gap (index < emitterCount).
    void RemoveEmitter(std::uint8_t index);

    // Reads one emitter record with its affectors into *emitter; false for a damaged record.
    bool ReadEmitterFromStream(ModelEmitter* emitter, ArchiveStream* stream);
    bool ReadEmitterFromFile(ModelEmitter* emitter, std::FILE* file);

    // Attaches an instance: its emitter states and tag frames (all zero until the first draw
    // writes them, also after a rebinding). An instance that is already bound
    // first gives its particles back to its earlier model's pool and frees its earlier arrays; its
    // registration, flags and playback fields are kept.
    void BindInstance(ModelInstance* instance);

private:
    void CreateDeclarations();
    bool FillEmitter(ModelEmitter* emitter, const ModelFileEmitter& record);
};

// Deletes `first` and every affector linked after it.
void FreeAffectorChain(ParticleAffector* first);
