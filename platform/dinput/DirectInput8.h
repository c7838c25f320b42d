// DirectInput 8 keyboard and mouse devices on the window layer's event pump. Devices receive the
// events of the window given to SetCooperativeLevel while they are acquired and that window has
// the focus; buffered records are read with GetDeviceData. Headless windows (Win32Window.h)
// feed the same devices from the test's injected events.
#pragma once

#include "platform/win32/KeyCodes.h"  // the key codes (DIK_)
#include "platform/win32/Win32Types.h"

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// ---- identifiers -------------------------------------------------------------------------
extern const IID IID_IDirectInput8A;
extern const IID IID_IDirectInputDevice8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
// Property identifiers (SetProperty / GetProperty).
extern const GUID DIPROP_BUFFERSIZE;

// ---- result codes ------------------------------------------------------------------------
constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOTATTACHED = S_FALSE;
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
constexpr HRESULT DI_PROPNOEFFECT = S_FALSE;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DI_POLLEDDEVICE = 2;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = MakeHresult(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = MakeHresult(0x80070481u);
constexpr HRESULT DIERR_BADDRIVERVER = MakeHresult(0x80070077u);
constexpr HRESULT DIERR_DEVICENOTREG = MakeHresult(0x80040154u);
constexpr HRESULT DIERR_NOTFOUND = MakeHresult(0x80070002u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = MakeHresult(0x80070002u);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOTINITIALIZED = MakeHresult(0x80070015u);
constexpr HRESULT DIERR_ALREADYINITIALIZED = MakeHresult(0x800704DFu);
constexpr HRESULT DIERR_NOAGGREGATION = MakeHresult(0x80040110u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = MakeHresult(0x80070005u);
constexpr HRESULT DIERR_INPUTLOST = MakeHresult(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = MakeHresult(0x800700AAu);
constexpr HRESULT DIERR_NOTACQUIRED = MakeHresult(0x8007000Cu);
constexpr HRESULT DIERR_NOTBUFFERED = MakeHresult(0x80040207u);

// ---- cooperative levels, data formats, properties ----------------------------------------
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001u;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002u;
constexpr DWORD DISCL_FOREGROUND = 0x00000004u;
constexpr DWORD DISCL_BACKGROUND = 0x00000008u;
constexpr DWORD DISCL_NOWINKEY = 0x00000010u;

struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;  // size of the device state: 256 for the keyboard, sizeof(DIMOUSESTATE) for the mouse
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

// The standard formats: 256 key bytes; DIMOUSESTATE.
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
using LPCDIPROPHEADER = const DIPROPHEADER*;
using LPDIPROPHEADER = DIPROPHEADER*;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

constexpr DWORD DIPH_DEVICE = 0;

// ---- device data -------------------------------------------------------------------------
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;        // key code, or the mouse field's offset (DIMOFS_...)
    DWORD dwData;       // keys and buttons: 0x80 pressed, 0 released; axes: signed relative movement
    DWORD dwTimeStamp;  // milliseconds
    DWORD dwSequence;   // increasing over all devices
    UINT_PTR uAppData;
};
using LPDIDEVICEOBJECTDATA = DIDEVICEOBJECTDATA*;

constexpr DWORD DIGDD_PEEK = 0x00000001u;

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;
constexpr DWORD DIMOFS_BUTTON3 = 15;

// ---- interfaces --------------------------------------------------------------------------
struct IDirectInputDevice8A : IUnknown {
    virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
    // DI_OK, or S_FALSE when already acquired; DIERR_OTHERAPPHASPRIO while a foreground device's
    // window lacks the focus; DIERR_INVALIDPARAM before SetDataFormat.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    // Reads (and removes, unless DIGDD_PEEK) up to *inOut records; *inOut becomes the number read.
    // A null records pointer with *inOut INFINITE flushes the buffer. DI_BUFFEROVERFLOW when
    // events were dropped since the last read because the buffer was full; DIERR_INPUTLOST when
    // the device lost its acquisition (focus lost), DIERR_NOTACQUIRED when it is not acquired.
    virtual HRESULT GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD inOut, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // Nothing to poll for the keyboard and mouse: DI_NOEFFECT when acquired, else DIERR_NOTACQUIRED.
    virtual HRESULT Poll() = 0;
};
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8A*;

struct IDirectInput8A : IUnknown {
    virtual HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) = 0;
};
using LPDIRECTINPUT8A = IDirectInput8A*;
using LPDIRECTINPUT8 = IDirectInput8A*;

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer);
