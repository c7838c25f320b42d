// The recording back end: resources in memory, draws recorded with the state in force, device
// loss and capabilities chosen by the test.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/DeviceObjects.h"

namespace d3d9impl {

namespace {

// Stands in for a drawing back end: clears and draws are counted and, depending on the mode,
// described in the recording, while presenting and copying do nothing and report success where
// they return a result. State is read from the device at the moment of each call, so a record
// shows what was in force then.
class RecordingRenderer final : public Renderer {
public:
    // Nothing to hand between threads: the record is guarded by the device's lock alone.
    RecordingRenderer(bool recordVertexData, D3D9RecordMode mode) : recordVertexData(recordVertexData), mode(mode) {
        handsOverThreads = false;
    }

    HRESULT Configure(const D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
    // The argument has no influence: the condition stays as SetTestLoss last set it, until that is
    // called again.
    bool LossCondition(bool) override { return lossHeld; }

    void Clear(const ClearCall& c) override {
        ++recording.clearCount;
        // The counter goes up before this test, so in Counts mode the totals stay right while the
        // list stays empty. Draw follows the same order.
        if (mode == D3D9RecordMode::Counts) return;
        D3D9RecordedClear r;
        r.rects.assign(c.rects, c.rects + c.count);
        r.flags = c.flags;
        r.color = c.color;
        r.z = c.z;
        r.stencil = c.stencil;
        r.renderTarget = device->State().renderTarget;
        recording.clears.push_back(std::move(r));
    }

    void Draw(const DrawCall& d) override {
        ++recording.drawCount;
        if (mode == D3D9RecordMode::Counts) return;
        // The record is created in the list and filled in place, which spares a copy of its large
        // state arrays.
        FillRecord(d, recording.draws.emplace_back());
    }

    HRESULT Present() override { return D3D_OK; }
    void StretchToTarget(Surface*, const RECT&, Surface*, const RECT&, D3DTEXTUREFILTERTYPE) override {}
    void ReadTarget(Surface*) override {}
    void TargetMemoryWritten(Surface*) override {}
    void BufferUnlocked(ResourceCore&, BufferData&) override {}
    bool RendersTargets() const override { return false; }
    // Hands out the live record, not a snapshot: later calls go on appending to it, and the
    // pointer is good only as long as this renderer exists.
    D3D9Recording* Recording() override { return &recording; }
    bool SetTestLoss(bool lost) override {
        lossHeld = lost;
        return true;
    }

    bool lossHeld = false;

private:
    // Writes the draw and the state in force into a new record.
    void FillRecord(const DrawCall& d, D3D9RecordedDraw& r) const {
        const Device& dev = *device;
        const DeviceState& s = dev.State();
        r.primitiveType = d.primitiveType;
        r.indexed = d.indexed;
        r.userPointer = d.userVertices != nullptr;
        r.baseVertexIndex = d.baseVertexIndex;
        r.minVertexIndex = d.minVertexIndex;
        r.numVertices = d.numVertices;
        r.startVertex = d.start;
        r.primitiveCount = d.primitiveCount;
        r.vertexCount = d.elementCount;
        r.fvf = s.fvf;
        r.declaration = s.declaration;
        for (UINT i = 0; i < 4 && i < kMaxStreams; ++i)
            r.streams[i] = {s.streams[i].buffer, s.streams[i].offset, s.streams[i].stride};
        // A draw from user memory does not read the buffer bound to stream 0, so that entry is
        // replaced by a null buffer with the caller's stride. The other recorded streams still
        // show what is bound.
        if (d.userVertices) r.streams[0] = {nullptr, 0, d.userStride};
        r.indices = s.indices;
        for (UINT i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i) r.textures[i] = s.textures[i];
        r.renderTarget = s.renderTarget;
        // The sizes come from the record's arrays, so these must keep the same element type and
        // layout as the arrays in DeviceState.
        std::memcpy(r.renderStates, s.renderStates, sizeof r.renderStates);
        std::memcpy(r.stageStates, s.stageStates, sizeof r.stageStates);
        std::memcpy(r.samplerStates, s.samplerStates, sizeof r.samplerStates);
        r.world = s.world;
        r.view = s.view;
        r.projection = s.projection;
        r.viewport = s.viewport;
        r.material = s.material;
        r.softwareVertexProcessing = s.softwareVertexProcessing;
        r.insideScene = dev.InsideScene();
        if (recordVertexData) CopyVertexData(d, s, r);
    }

    // Copies the vertex range of the draw from stream 0 or user memory, and for indexed draws the
    // indices widened to 32 bits. Other streams are not copied.
    static void CopyVertexData(const DrawCall& d, const DeviceState& s, D3D9RecordedDraw& r) {
        const BYTE* vertices = nullptr;
        size_t available = 0;
        UINT stride = 0;
        if (d.userVertices) {
            vertices = static_cast<const BYTE*>(d.userVertices);
            stride = d.userStride;
            // User memory comes without a length, so SIZE_MAX marks it as unbounded and the
            // clamping below is skipped; the counts in the call decide how much is read.
            available = SIZE_MAX;
        } else if (s.streams[0].buffer) {
            const auto& bytes = s.streams[0].buffer->data.bytes;
            // An offset past the end of the buffer is pulled back to the end, leaving zero bytes
            // available.
            vertices = bytes.data() + std::min<size_t>(s.streams[0].offset, bytes.size());
            available = bytes.size() - std::min<size_t>(s.streams[0].offset, bytes.size());
            stride = s.streams[0].stride;
        }
        // Without a vertex source or stride the indices are not recorded either.
        if (!vertices || stride == 0) return;
        size_t first = 0, count = 0;
        if (!d.indexed) {
            // For a draw without indices `start` counts vertices; in the indexed branch it counts
            // indices.
            first = d.start;
            count = d.elementCount;
        } else {
            const BYTE* idx = nullptr;
            size_t idxAvail = 0;
            D3DFORMAT fmt = D3DFMT_INDEX16;
            if (d.userIndices) {
                idx = static_cast<const BYTE*>(d.userIndices);
                idxAvail = SIZE_MAX;
                fmt = d.userIndexFormat;
            } else if (s.indices) {
                idx = s.indices->data.bytes.data();
                idxAvail = s.indices->data.bytes.size();
                fmt = s.indices->format;
            }
            const size_t size = fmt == D3DFMT_INDEX32 ? 4 : 2;
            for (UINT i = 0; idx && i < d.elementCount; ++i) {
                size_t at = (static_cast<size_t>(d.start) + i) * size;
                // Copying stops at the first index that would reach past the buffer, so indexData
                // can be shorter than elementCount.
                if (at + size > idxAvail) break;
                UINT v = 0;
                std::memcpy(&v, idx + at, size);
                r.indexData.push_back(v);
            }
            // With base 100, minimum 4, 8 vertices and stride 20 the copy starts at vertex 104 and
            // covers bytes 2080 to 2240. The recorded indices stay as submitted, so index 6 is
            // found at vertex 6 - 4 = 2 of vertexData.
            first = static_cast<size_t>(std::max<INT>(0, d.baseVertexIndex + static_cast<INT>(d.minVertexIndex)));
            count = d.numVertices;
        }
        size_t begin = first * stride, end = (first + count) * stride;
        // A range that runs past a buffer is cut short: with 2100 bytes available, the range 2080
        // to 2240 yields 20 bytes.
        if (available != SIZE_MAX) {
            begin = std::min(begin, available);
            end = std::min(end, available);
        }
        r.vertexData.assign(vertices + begin, vertices + end);
    }

    bool recordVertexData;
    D3D9RecordMode mode;
    D3D9Recording recording{};
};

// Answers adapter queries from the test's configuration. Modes, capabilities and depth formats are
// the same for each adapter; only the identifier and monitor handle vary with the index.
class RecordingSource final : public AdapterSource {
public:
    explicit RecordingSource(const D3D9TestConfig& config) : config(config) {}

    UINT AdapterCount() override { return config.adapterCount; }
    void Identifier(UINT adapter, D3DADAPTER_IDENTIFIER9* id) override {
        std::snprintf(id->Driver, sizeof id->Driver, "recording");
        std::snprintf(id->Description, sizeof id->Description, "Recording Direct3D 9 device %u", adapter);
        std::snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
        id->VendorId = 0xFFFF;
        id->DeviceId = adapter;
        id->WHQLLevel = 1;
    }
    void DesktopMode(UINT, D3DDISPLAYMODE* mode) override { *mode = config.desktopMode; }
    std::vector<D3DDISPLAYMODE> Modes(UINT) override { return config.modes; }
    void Caps(UINT, D3DCAPS9* caps) override { *caps = config.caps; }
    bool DepthFormatSupported(D3DFORMAT format) override {
        return std::find(config.depthFormats.begin(), config.depthFormats.end(), format) != config.depthFormats.end();
    }
    HMONITOR Monitor(UINT adapter) override {
        // Made-up handles, nonzero and different for each adapter: adapter 1 gets 0x10100. They
        // name no real monitor.
        return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x10000 + adapter * 0x100));
    }
    std::unique_ptr<Renderer> CreateRenderer(HWND, const D3DPRESENT_PARAMETERS&, HRESULT* result) override {
        *result = D3D_OK;
        // Every renderer starts with an empty recording of its own; window and presentation
        // parameters play no part.
        return std::make_unique<RecordingRenderer>(config.recordVertexData, config.recordMode);
    }

private:
    // Held by value, so changes the test makes to its own configuration after creating the source
    // have no effect here.
    D3D9TestConfig config;
};

}  // namespace

std::unique_ptr<AdapterSource> CreateRecordingSource(const D3D9TestConfig& config) {
    return std::make_unique<RecordingSource>(config);
}

}  // namespace d3d9impl
