// A plain counted IUnknown for the tests: it records its count and deletes nothing, so a test
// can look at the count after every step.
#pragma once

#include "platform/win32/Win32Types.h"

struct CountedUnknown : IUnknown {
    LONG count = 0;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    ~CountedUnknown() override = default;
};
