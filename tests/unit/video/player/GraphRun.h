// Builds the player's graph by hand around a given source filter (for the fuzz target and the
// benchmark, which have bytes but no archive entry): our graph and renderer through
// CoCreateInstance, an allocator-presenter on the engine's device, Render of the source's pin.
// `drive` runs the graph once it is built; the frames the presenter copied are returned, or -1
// when Render refused the clip. COM must be initialised and the classes registered.
#pragma once

#include <cstdlib>

#include "engine/core/RenderDevice.h"
#include "platform/com/Com.h"
#include "platform/dshow/DShowGraph.h"
#include "video/player/VideoAllocatorPresenter.h"

namespace videotest {

template <class Drive>
LONG PlayThroughGraph(IBaseFilter* source, IPin* pin, Drive drive) {
    IGraphBuilder* graph = nullptr;
    IBaseFilter* renderer = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))) ||
        FAILED(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&renderer))))
        std::abort();
    IVMRFilterConfig9* config = nullptr;
    renderer->QueryInterface(IID_IVMRFilterConfig9, reinterpret_cast<void**>(&config));
    config->SetRenderingMode(VMR9Mode_Renderless);
    config->Release();
    IVMRSurfaceAllocatorNotify9* notify = nullptr;
    renderer->QueryInterface(IID_IVMRSurfaceAllocatorNotify9, reinterpret_cast<void**>(&notify));
    IDirect3D9* direct3D = nullptr;
    GetDevice()->GetDirect3D(&direct3D);
    HRESULT hr = S_OK;
    auto* presenter = new VideoAllocatorPresenter(&hr, direct3D, GetDevice());
    direct3D->Release();
    notify->AdviseSurfaceAllocator(1, presenter);
    presenter->AdviseNotify(notify);
    notify->Release();
    graph->AddFilter(renderer, u"renderer");
    graph->AddFilter(source, u"source");
    LONG frames = -1;
    if (SUCCEEDED(graph->Render(pin))) {
        IMediaControl* control = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        drive(control, presenter);
        control->Stop();
        frames = presenter->CopiedFrames();
        control->Release();
    }
    presenter->Release();
    renderer->Release();
    graph->Release();
    return frames;
}

}  // namespace videotest
