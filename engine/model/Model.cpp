/*
 * Turns a parsed model file into Direct3D 9 buffers plus tag, animation and emitter arrays, and
 * frees them again. Archive streams and disk files are read whole into memory and then share one
 * route, through ParseModelFile into LoadFromData; single emitters go through PullEmitterRecord,
 * ParseModelEmitter and FillEmitter. Counts and arrays must change together, because Clear, the
 * searches and BindInstance walk the arrays by count. A failed load may leave part of the model in
 * place for Clear or the destructor to release. Instance state is sized from the model, so loading
 * comes before binding.
 */
#include "engine/model/Model.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/archive/ArchiveStream.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleAffector.h"
#include "engine/model/ParticleSystem.h"

namespace {

// An empty name becomes null, which FindAnimation and FindEmitter skip. Otherwise the copy has one
// extra byte for the terminator, so "abc" takes 4.
std::unique_ptr<char[]> CopyName(const std::string& name) {
    if (name.empty()) return nullptr;
    auto copy = std::make_unique<char[]>(name.size() + 1);
    std::memcpy(copy.get(), name.data(), name.size());
    copy[name.size()] = '\0';
    return copy;
}

D3DXVECTOR3 Vec(const float v[3]) { return D3DXVECTOR3(v[0], v[1], v[2]); }

// Locks a whole buffer, copies `bytes` into it and unlocks; false when the lock fails.
template <class Buffer>
bool Fill(Buffer* buffer, const void* data, std::size_t bytes) {
    // Direct3D 9 takes a lock size of 0 to mean the whole buffer, so an empty copy succeeds here
    // without locking.
    if (bytes == 0) return true;
    void* place = nullptr;
    if (FAILED(buffer->Lock(0, static_cast<UINT>(bytes), &place, 0)) || !place) return false;
    std::memcpy(place, data, bytes);
    buffer->Unlock();
    return true;
}

template <class T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Pulls one emitter record (with its affectors) out of a byte source into `record`, so that the
// same validated reader serves streams and files. Read(dst, n) must return true only when all n
// bytes were delivered.
template <class ReadFn>
bool PullEmitterRecord(ReadFn read, std::vector<std::uint8_t>* record) {
    // The destination is worked out after the resize, since growing the vector can move its
    // storage. The last byte taken is then record->back(), which tells the steps below what
    // follows.
    auto take = [&](std::size_t n) {
        const std::size_t at = record->size();
        record->resize(at + n);
        return n == 0 || read(record->data() + at, n);
    };
    // The name length follows the fixed part, and the affector count follows the name: a
    // 5-character name makes the second read 6 bytes.
    if (!take(kModelEmitterFixedSize + 1)) return false;
    const std::uint8_t nameLength = record->back();
    if (!take(nameLength + 1u)) return false;
    const std::uint8_t affectorCount = record->back();
    for (unsigned i = 0; i < affectorCount; ++i) {
        if (!take(kModelAffectorHeaderSize)) return false;
        // The header's last byte is the affector type, which decides the payload size. These sizes
        // must agree with what ParseModelEmitter consumes, or the next header would be read from
        // the wrong place.
        switch (record->back()) {
        case AffectorAttractor:
            if (!take(25)) return false;
            break;
        case AffectorForce:
            if (!take(12)) return false;
            break;
        case AffectorDrag:
            if (!take(4)) return false;
            break;
        default:
            return true;  // the parser refuses the record
        }
    }
    return true;
}

}  // namespace

Model::Model() : Model(ParticleSystem::Instance()) {}

Model::Model(ParticleSystem* pool) : entry(nullptr) {
    // This must precede CreateDeclarations: it nulls the declaration pointers without releasing
    // them, so in the other order the new declarations would be lost.
    ResetFields();
    particleSystem = pool;
    CreateDeclarations();
}

Model::~Model() { Clear(); }

void Model::CreateDeclarations() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    // Stream 0 holds 24 bytes per vertex and stream 1 holds 8, matching the frame and texture
    // coordinate buffers made in LoadFromData.
    const D3DVERTEXELEMENT9 mesh[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    // Streams 0 and 1 share one layout and differ only in usage index, so two frames' vertex
    // buffers can be blended as they are; the texture coordinates move to stream 2.
    const D3DVERTEXELEMENT9 tween[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
        {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
        {2, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    if (FAILED(device->CreateVertexDeclaration(mesh, &meshDeclaration))) meshDeclaration = nullptr;
    if (FAILED(device->CreateVertexDeclaration(tween, &tweenDeclaration))) tweenDeclaration = nullptr;
}

// Drops interface pointers without releasing them, so call it only when they are unset or already
// released. The entry and particleSystem fields are left as they are.
void Model::ResetFields() {
    triangleCount = 0;
    vertexCount = 0;
    tagCount = 0;
    frames.reset();
    frameCount = 0;
    texCoordBuffer = nullptr;
    indexBuffer = nullptr;
    nameCount = 0;
    animations.reset();
    animationCount = 0;
    emitters.reset();
    emitterCount = 0;
    meshDeclaration = nullptr;
    tweenDeclaration = nullptr;
}

bool Model::LoadFromStream(ArchiveStream* stream) {
    if (!stream || !stream->entry) return false;
    const ArchiveEntry& entry = *stream->entry;
    // The sizes come from the archive's directory: a deflated entry cannot grow by more than
    // deflate's ratio (about 1032:1), and no model comes near 256 MB; anything else is refused
    // before the buffer is allocated.
    const std::uint64_t limit = (entry.flags & EntryFlagCompressed)
                                    ? static_cast<std::uint64_t>(entry.storedSize) * 1032u + 1024u
                                    : entry.storedSize;
    // A compressed entry of 100 stored bytes may claim at most 100 * 1032 + 1024 = 104224 bytes,
    // an uncompressed one no more than its stored size.
    if (entry.uncompressedSize > limit || entry.uncompressedSize > (256u << 20)) return false;
    // The whole entry is read first, so that the reader works on bytes of a known size.
    std::vector<std::uint8_t> bytes(entry.uncompressedSize);
    if (!bytes.empty()) {
        const std::uint32_t got = stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (got == 0) return false;
        // Only an uncompressed entry has its byte count checked against the size; a compressed one
        // is refused here only when the read gives 0.
        if (!(entry.flags & EntryFlagCompressed) && got != bytes.size()) return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size());
}

bool Model::LoadFromFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return LoadFromMemory(bytes.data(), bytes.size());
}

// The model is not touched until the whole file has parsed, so refused bytes leave it as it was.
bool Model::LoadFromMemory(const void* data, std::size_t size) {
    ModelFileData parsed;
    if (!ParseModelFile(data, size, &parsed)) return false;
    return LoadFromData(parsed);
}

// Expects an empty model, since buffer pointers are overwritten without a release, and arrays that
// agree with the header counts. It can return false after some buffers exist; they stay in the
// model for Clear.
bool Model::LoadFromData(const ModelFileData& d) {
    const ModelFileHeader& h = d.header;
    IDirect3DDevice9* device = GetDevice();
    if (!device) return false;
    triangleCount = h.triangleCount;
    vertexCount = h.vertexCount;
    tagCount = h.tagCount;
    nameCount = h.nameCount;

    DWORD usage = D3DUSAGE_WRITEONLY;
    // Direct3D 9 requires this flag on buffers used with software vertex processing, the fallback
    // when SupportsTweening says no.
    if (!SupportsTweening()) usage |= D3DUSAGE_SOFTWAREPROCESSING;

    if (h.triangleCount > 0) {
        // Three 16-bit indices make 6 bytes per triangle, so 100 triangles take 600. Without
        // triangles neither this buffer nor the texture coordinate buffer is made.
        if (FAILED(device->CreateIndexBuffer(h.triangleCount * 6u, usage, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer,
                                             nullptr))) {
            indexBuffer = nullptr;
            return false;
        }
        if (FAILED(
                device->CreateVertexBuffer(h.vertexCount * 8u, usage, 0, D3DPOOL_MANAGED, &texCoordBuffer, nullptr))) {
            texCoordBuffer = nullptr;
            return false;
        }
    }

    frames = std::make_unique<ModelFrame[]>(h.frameCount);
    animations = std::make_unique<ModelAnimation[]>(h.animationCount);
    if (h.emitterCount > 0) emitters = std::make_unique<ModelEmitter[]>(h.emitterCount);
    // The counts grow as the arrays are filled, so Clear releases exactly the buffers that exist.
    for (std::uint16_t f = 0; f < h.frameCount; ++f) {
        const ModelFileFrame& src = d.frames[f];
        ModelFrame& frame = frames[f];
        ++frameCount;
        // A model of tags and emitters only may have no vertices: its frames then hold no buffer
        // (the device refuses buffers of no length).
        if (h.vertexCount > 0 && FAILED(device->CreateVertexBuffer(h.vertexCount * 24u, usage, 0, D3DPOOL_MANAGED,
                                                                   &frame.vertexBuffer, nullptr))) {
            frame.vertexBuffer = nullptr;
            return false;
        }
        frame.tags = std::make_unique<ModelTag[]>(h.tagCount);
        // The raw copy needs the parsed tags to have ModelTag's exact layout. The test keeps an
        // empty vector's data pointer, which may be null, out of memcpy.
        if (h.tagCount) std::memcpy(frame.tags.get(), src.tags.data(), h.tagCount * sizeof(ModelTag));
        std::memcpy(frame.frameValues, src.frameValues, sizeof frame.frameValues);
        if (frame.vertexBuffer && !Fill(frame.vertexBuffer, src.vertices.data(), src.vertices.size() * sizeof(float)))
            return false;
    }
    if (h.triangleCount > 0) {
        if (!Fill(indexBuffer, d.indices.data(), d.indices.size() * 2)) return false;
        if (!Fill(texCoordBuffer, d.texCoords.data(), d.texCoords.size() * sizeof(float))) return false;
    }
    for (std::uint16_t i = 0; i < h.animationCount; ++i) {
        const ModelFileAnimation& src = d.animations[i];
        ModelAnimation& a = animations[i];
        ++animationCount;
        a.name = CopyName(src.name);
        a.clockStart = src.clockStart;
        a.clockEnd = src.clockEnd;
        // The narrowed count also sizes the copy, so a list must not exceed 255 keyframes; the
        // same goes for the events below.
        a.keyframeCount = static_cast<std::uint8_t>(src.keyframes.size());
        a.keyframes = std::make_unique<ModelKeyframe[]>(a.keyframeCount);
        if (a.keyframeCount)
            std::memcpy(a.keyframes.get(), src.keyframes.data(), a.keyframeCount * sizeof(ModelKeyframe));
        a.eventCount = static_cast<std::uint8_t>(src.events.size());
        a.events = std::make_unique<ModelEvent[]>(a.eventCount);
        for (unsigned k = 0; k < a.eventCount; ++k) a.events[k] = src.events[k];
    }
    for (std::uint8_t i = 0; i < h.emitterCount; ++i) {
        ++emitterCount;
        FillEmitter(&emitters[i], d.emitters[i]);
    }
    return true;
}

bool Model::FillEmitter(ModelEmitter* e, const ModelFileEmitter& r) {
    // Frees the chain of an emitter that is being refilled; otherwise the new affectors would be
    // linked in front of the old ones.
    e->affectors = nullptr;
    std::memcpy(e->colour0Base, r.colour0Base, sizeof e->colour0Base);
    std::memcpy(e->colour0Range, r.colour0Range, sizeof e->colour0Range);
    std::memcpy(e->colour1Base, r.colour1Base, sizeof e->colour1Base);
    std::memcpy(e->colour1Range, r.colour1Range, sizeof e->colour1Range);
    e->windowStart = r.windowStart;
    e->windowEnd = r.windowEnd;
    e->size0Base = r.size0Base;
    e->size0Range = r.size0Range;
    e->size1Base = r.size1Base;
    e->size1Range = r.size1Range;
    e->burst = r.burst;
    e->rate = r.rate;
    e->lifeBase = r.lifeBase;
    e->lifeRange = r.lifeRange;
    e->positionOffset = Vec(r.positionOffset);
    e->positionRange = Vec(r.positionRange);
    e->velocityBase = Vec(r.velocityBase);
    e->velocityRange = Vec(r.velocityRange);
    e->blendMode = r.blendMode;
    e->textureRow = r.textureRow;
    e->textureColumn = r.textureColumn;
    e->originTag = r.originTag;
    e->directionTag = r.directionTag;
    e->enabled = r.enabled;
    e->spawnDisabled = r.spawnDisabled;
    e->name = CopyName(r.name);
    // Each new affector goes to the head: the list runs in the reverse of the file order.
    for (const ModelFileAffector& a : r.affectors) {
        ParticleAffector* made = nullptr;
        switch (a.type) {
        case AffectorAttractor: {
            auto* attractor = new ParticleAttractor(a.start, a.end, 0);
            attractor->tag = a.tag;
            attractor->offset = Vec(a.offset);
            attractor->strength = Vec(a.strength);
            made = attractor;
            break;
        }
        case AffectorForce: {
            auto* force = new ParticleForce(a.start, a.end);
            force->force = Vec(a.force);
            made = force;
            break;
        }
        case AffectorDrag: {
            auto* drag = new ParticleDrag(a.start, a.end);
            drag->factor = a.factor;
            made = drag;
            break;
        }
        default:
            continue;  // the reader refuses other types
        }
        // The old chain is handed to the new node before reset takes that node. Without the
        // release, reset would free the old chain while the new node still pointed at it.
        made->next = e->affectors.release();
        e->affectors.reset(made);
    }
    return true;
}

// Reads one record from the stream's current position. The parser is given tagCount, so that must
// be set first. On failure the emitter is unchanged, though the stream may have advanced.
bool Model::ReadEmitterFromStream(ModelEmitter* emitter, ArchiveStream* stream) {
    std::vector<std::uint8_t> record;
    const bool stored = stream->entry && !(stream->entry->flags & EntryFlagCompressed);
    auto read = [&](void* out, std::size_t n) {
        const std::uint32_t got = stream->Read(out, static_cast<std::uint32_t>(n));
        return got != 0 && (!stored || got == n);
    };
    if (!PullEmitterRecord(read, &record)) return false;
    ModelByteReader reader(record.data(), record.size());
    ModelFileEmitter parsed;
    if (!ParseModelEmitter(reader, tagCount, &parsed)) return false;
    return FillEmitter(emitter, parsed);
}

bool Model::ReadEmitterFromFile(ModelEmitter* emitter, std::FILE* file) {
    std::vector<std::uint8_t> record;
    auto read = [&](void* out, std::size_t n) {
        return std::fread(out, 1, n, file) == n;
    };
    if (!PullEmitterRecord(read, &record)) return false;
    ModelByteReader reader(record.data(), record.size());
    ModelFileEmitter parsed;
    if (!ParseModelEmitter(reader, tagCount, &parsed)) return false;
    return FillEmitter(emitter, parsed);
}

// The frame buffers go first, because ResetFields drops the array and count needed to reach them.
// All interface pointers end up null, so a second call, such as the destructor's, releases nothing
// twice.
void Model::Clear() {
    for (unsigned f = 0; f < frameCount; ++f) ReleaseInterface(frames[f].vertexBuffer);
    ReleaseInterface(texCoordBuffer);
    ReleaseInterface(indexBuffer);
    ReleaseInterface(meshDeclaration);
    ReleaseInterface(tweenDeclaration);
    ResetFields();
}

// Gives the first exact, case-sensitive match, or -1.
int Model::FindAnimation(const char* name) const {
    for (unsigned i = 0; i < animationCount; ++i) {
        if (animations[i].name && std::strcmp(animations[i].name.get(), name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// The index returned goes stale once RemoveEmitter takes out an emitter before it.
int Model::FindEmitter(const char* name) const {
    for (unsigned i = 0; i < emitterCount; ++i) {
        if (emitters[i].name && std::strcmp(emitters[i].name.get(), name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Later emitters move down one index: removing 1 from four turns 2 and 3 into 1 and 2. Instances
// already bound are not updated here, so their emitterStates keep the old order until they are
// bound again.
void Model::RemoveEmitter(std::uint8_t index) {
    if (index >= emitterCount) return;
    if (emitterCount == 1) {
        emitters.reset();
        emitterCount = 0;
        return;
    }
    const unsigned remaining = emitterCount - 1u;
    auto shrunk = std::make_unique<ModelEmitter[]>(remaining);
    for (unsigned i = 0, j = 0; i < emitterCount; ++i) {
        // The move hands over names and affector chains, so they outlive the old array; j advances
        // only for emitters that are kept.
        if (i != index) shrunk[j++] = std::move(emitters[i]);
    }
    emitters = std::move(shrunk);  // the removed emitter goes with its affectors and name
    emitterCount = static_cast<std::uint8_t>(remaining);
}

void Model::BindInstance(ModelInstance* instance) {
    instance->ReleaseBinding();  // an earlier binding's particles and arrays
    instance->model = this;
    instance->emitterStates = std::make_unique<EmitterState[]>(emitterCount);
    // Each instance gets its own copy of the flag, so a later change to the model's flag does not
    // reach it.
    for (unsigned i = 0; i < emitterCount; ++i) instance->emitterStates[i].enabled = emitters[i].enabled;
    // There is one element more than there are tags, so a model without tags still gets an array
    // of one.
    instance->tagFrames = std::make_unique<ModelTagFrame[]>(tagCount + 1u);
}

void AffectorChainDelete::operator()(ParticleAffector* first) const { FreeAffectorChain(first); }

void FreeAffectorChain(ParticleAffector* first) {
    // The rest of the chain goes before the node itself.
    while (first) {
        // The link is read before the delete destroys it. Nodes are freed from head to tail,
        // without recursion, so a long chain needs no extra stack; a null head does nothing.
        ParticleAffector* next = first->next;
        delete first;
        first = next;
    }
}
