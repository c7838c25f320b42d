// IAMovieSetup of the filter base: the filter's description handed to the filter mapper.
#include "platform/win32/Win32System.h"
#include "video/filters/FilterBase.h"

namespace {
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

HRESULT FilterBase::Register() { return SetupWithMapper(true); }

HRESULT FilterBase::Unregister() { return SetupWithMapper(false); }

HRESULT FilterBase::SetupWithMapper(bool registering) {
    const AMOVIESETUP_FILTER* setup = GetSetupData();
    // Decided before COM is touched, so a filter without a description initialises nothing.
    if (setup == nullptr) return S_FALSE;
    // S_FALSE, meaning COM was already initialised on this thread, is a success too and must be
    // balanced by CoUninitialize.
    const HRESULT init = CoInitialize(nullptr);
    IFilterMapper* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                                  reinterpret_cast<void**>(&mapper));
    if (SUCCEEDED(hr) && mapper != nullptr) {
        hr = RegisterFilterSetupData(setup, mapper, registering);
        // Must come before CoUninitialize, after which the pointer may no longer be usable.
        mapper->Release();
    }
    CoFreeUnusedLibraries();
    // Only an initialisation of our own is undone (a thread in the other model counted none).
    if (SUCCEEDED(init)) CoUninitialize();
    // RegisterFilterSetupData has already mapped "not found" from the mapper's calls; this one
    // also covers a failed creation.
    return hr == kNotFound ? S_OK : hr;
}

HRESULT RegisterFilterSetupData(const AMOVIESETUP_FILTER* setup, IFilterMapper* mapper, bool registering) {
    if (setup == nullptr) return S_FALSE;
    if (mapper == nullptr || setup->clsID == nullptr || (setup->nPins != 0 && setup->lpPin == nullptr)) {
        return E_POINTER;
    }
    const CLSID filter = *setup->clsID;
    // When registering, this result is overwritten below, so having no earlier registration to
    // remove does not matter. When unregistering, it is the answer.
    HRESULT hr = mapper->UnregisterFilter(filter);
    if (registering) {
        hr = mapper->RegisterFilter(filter, setup->strName, setup->dwMerit);
        for (UINT p = 0; SUCCEEDED(hr) && p < setup->nPins; ++p) {
            const AMOVIESETUP_PIN& pin = setup->lpPin[p];
            if (pin.nMediaTypes != 0 && pin.lpMediaType == nullptr) return E_POINTER;
            // The mapper takes the class by value, so a missing pointer is passed as GUID_NULL.
            hr = mapper->RegisterPin(filter, pin.strName, pin.bRendered, pin.bOutput, pin.bZero, pin.bMany,
                                     pin.clsConnectsToFilter != nullptr ? *pin.clsConnectsToFilter : GUID_NULL,
                                     pin.strConnectsToPin);
            // Both loops test hr. For two pins with three types each, a failure on the first pin's
            // second type ends both, and the second pin is not registered.
            for (UINT t = 0; SUCCEEDED(hr) && t < pin.nMediaTypes; ++t) {
                const AMOVIESETUP_MEDIATYPE& type = pin.lpMediaType[t];
                hr = mapper->RegisterPinType(filter, pin.strName,
                                             type.clsMajorType != nullptr ? *type.clsMajorType : GUID_NULL,
                                             type.clsMinorType != nullptr ? *type.clsMinorType : GUID_NULL);
            }
        }
    }
    return hr == kNotFound ? S_OK : hr;
}
