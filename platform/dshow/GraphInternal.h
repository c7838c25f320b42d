// Inside the graph classes: the shared live count, the hand-over of decoded frames from the
// decoder filter to the renderer, and the private identifiers by which the graph finds its own
// filters. Nothing here is seen above the platform layer.
#pragma once

#include <atomic>

#include "platform/dshow/DShowGraph.h"

struct AVFrame;

extern std::atomic<LONG> g_GraphObjectCount;

// The reference count of a graph object: starts at 1, deletes the object at 0.
class GraphObject {
public:
    GraphObject() { g_GraphObjectCount.fetch_add(1); }
    virtual ~GraphObject() { g_GraphObjectCount.fetch_sub(1); }
    GraphObject(const GraphObject&) = delete;
    GraphObject& operator=(const GraphObject&) = delete;

    ULONG AddReference() { return static_cast<ULONG>(count.fetch_add(1) + 1); }
    ULONG ReleaseReference() {
        const LONG left = count.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return static_cast<ULONG>(left < 0 ? 0 : left);
    }

private:
    std::atomic<LONG> count{1};
};

// Where the decoder's thread puts its frames: the renderer.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes the frame (an owned reference, freed by the sink) with its stream times. Blocks while
    // the sink's queue is full; gives the frame back (false, frame not taken) once `abandon` is set
    // and WakeSenders has been called, so that a stopping decoder keeps it for later.
    virtual bool Deliver(AVFrame* frame, REFERENCE_TIME start, REFERENCE_TIME stop,
                         const std::atomic<bool>& abandon) = 0;
    // The decoder has no further frame.
    virtual void EndOfStream() = 0;
    // Wakes a Deliver that waits, so that it looks at its abandon flag again.
    virtual void WakeSenders() = 0;
};

// QueryInterface identifiers of our own classes, answered with the C++ object itself (not counted
// as an interface: the caller holds a reference through IBaseFilter already).
extern const IID IID_GraphVideoRenderer;
