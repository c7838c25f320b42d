// DirectInput 8 keyboard and mouse devices fed by the window layer's event pump. A device takes
// an event only while it is acquired and, for a foreground device, while its window has the
// focus; buffered records beyond the buffer size are dropped and the next read reports it.
#include "platform/dinput/DirectInput8.h"

#include "platform/win32/InputRouting.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/WindowBackend.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

const IID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const IID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The property names are small numbers in DirectInput; here they are GUIDs of our own.
const GUID DIPROP_BUFFERSIZE = {0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, sizeof(DIMOUSESTATE), 0,
                                  nullptr};

namespace {

enum class DeviceKind { Keyboard, Mouse };

class InputDevice;

// QueryInterface of an object that answers to IUnknown and to its one interface `Interface`.
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID own, REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == own) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The one property the devices have, the buffer size, addressed to the whole device as a DWORD.
HRESULT CheckBufferSizeProperty(REFGUID property, const DIPROPHEADER* header)
{
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_DEVICE) {
        return DIERR_INVALIDPARAM;
    }
    if (property != DIPROP_BUFFERSIZE) {
        return DIERR_UNSUPPORTED;
    }
    if (header->dwSize != sizeof(DIPROPDWORD)) {
        return DIERR_INVALIDPARAM;
    }
    return DI_OK;
}

// Every live device, for the event sink; main thread in practice, locked for safety.
std::mutex& DevicesMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<InputDevice*>& Devices()
{
    static std::vector<InputDevice*> devices;
    return devices;
}
std::atomic<DWORD> g_Sequence{1};

void OnInputEvent(const win32internal::InputEvent& event, void*);

class InputDevice final : public IDirectInputDevice8A {
public:
    explicit InputDevice(DeviceKind kind) : m_Kind(kind)
    {
        std::lock_guard lock(DevicesMutex());
        Devices().push_back(this);
        win32internal::SetInputEventSink(&OnInputEvent, nullptr);
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryOwnInterface<IDirectInputDevice8A>(this, IID_IDirectInputDevice8A, riid, object);
    }

    ULONG AddRef() override { return ++m_References; }

    ULONG Release() override
    {
        ULONG left = --m_References;
        if (left == 0) {
            Unacquire();
            {
                std::lock_guard lock(DevicesMutex());
                std::erase(Devices(), this);
            }
            delete this;
        }
        return left;
    }

    HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override
    {
        if (HRESULT checked = CheckBufferSizeProperty(property, header); checked != DI_OK) {
            return checked;
        }
        std::lock_guard lock(m_Mutex);
        reinterpret_cast<DIPROPDWORD*>(header)->dwData = m_BufferSize;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        if (HRESULT checked = CheckBufferSizeProperty(property, header); checked != DI_OK) {
            return checked;
        }
        std::lock_guard lock(m_Mutex);
        if (m_Acquired) {
            return DIERR_ACQUIRED;
        }
        m_BufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Format) {
            return DIERR_INVALIDPARAM;
        }
        if (m_Acquired) {
            return S_FALSE;
        }
        if ((m_Flags & DISCL_FOREGROUND) && !win32internal::IsWindowFocused(m_Window)) {
            return DIERR_OTHERAPPHASPRIO;
        }
        m_Acquired = true;
        m_Lost = false;
        m_Overflow = false;
        m_Records.clear();
        std::memset(m_Keys, 0, sizeof(m_Keys));
        m_Mouse = DIMOUSESTATE{};
        if (m_Kind == DeviceKind::Mouse && (m_Flags & DISCL_EXCLUSIVE)) {
            // The exclusive mouse hides the cursor and reports only relative movement.
            win32internal::SetRelativeMouseMode(m_Window, true);
        }
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Acquired) {
            return DI_NOEFFECT;
        }
        ReleaseAcquisition();
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        std::lock_guard lock(m_Mutex);
        if (!data || !m_Format || size != m_Format->dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        if (HRESULT hr = AcquisitionState(); FAILED(hr)) {
            return hr;
        }
        if (m_Kind == DeviceKind::Keyboard) {
            std::memcpy(data, m_Keys, sizeof(m_Keys));
        } else {
            std::memcpy(data, &m_Mouse, sizeof(m_Mouse));
            // Axes are relative: each read gives the movement since the previous one.
            m_Mouse.lX = m_Mouse.lY = m_Mouse.lZ = 0;
        }
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD inOut, DWORD flags) override
    {
        std::lock_guard lock(m_Mutex);
        if (!inOut || recordSize != sizeof(DIDEVICEOBJECTDATA) || !m_Format) {
            return DIERR_INVALIDPARAM;
        }
        if (m_BufferSize == 0) {
            return DIERR_NOTBUFFERED;
        }
        if (HRESULT hr = AcquisitionState(); FAILED(hr)) {
            *inOut = 0;
            return hr;
        }
        const bool peek = (flags & DIGDD_PEEK) != 0;
        DWORD count = static_cast<DWORD>(std::min<std::size_t>(*inOut, m_Records.size()));
        if (records) {
            std::copy_n(m_Records.begin(), count, records);
        }
        if (!peek) {
            m_Records.erase(m_Records.begin(), m_Records.begin() + count);
        }
        *inOut = count;
        if (m_Overflow) {
            if (!peek) {
                m_Overflow = false;
            }
            return DI_BUFFEROVERFLOW;
        }
        return DI_OK;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        std::lock_guard lock(m_Mutex);
        if (m_Acquired) {
            return DIERR_ACQUIRED;
        }
        const DIDATAFORMAT* expected = m_Kind == DeviceKind::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
        if (!format || format->dwDataSize != expected->dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        m_Format = expected;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        std::lock_guard lock(m_Mutex);
        if (m_Acquired) {
            return DIERR_ACQUIRED;
        }
        bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
        bool foreground = (flags & DISCL_FOREGROUND) != 0;
        bool background = (flags & DISCL_BACKGROUND) != 0;
        if (exclusive == nonExclusive || foreground == background) {
            return DIERR_INVALIDPARAM;
        }
        // Exclusive access is only for a foreground device, and needs a window of ours.
        if (exclusive && background) {
            return DIERR_UNSUPPORTED;
        }
        if ((exclusive || foreground) && !IsWindow(window)) {
            return DIERR_INVALIDPARAM;
        }
        m_Window = window;
        m_Flags = flags;
        return DI_OK;
    }

    HRESULT Poll() override
    {
        std::lock_guard lock(m_Mutex);
        return m_Acquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
    }

    void Deliver(const win32internal::InputEvent& event)
    {
        std::lock_guard lock(m_Mutex);
        if (event.kind == win32internal::InputEventKind::FocusLost) {
            if (m_Acquired && (m_Flags & DISCL_FOREGROUND) && event.window == m_Window) {
                ReleaseAcquisition();
                m_Lost = true;
            }
            return;
        }
        if (!m_Acquired) {
            return;
        }
        if ((m_Flags & DISCL_FOREGROUND) && !win32internal::IsWindowFocused(m_Window)) {
            return;
        }
        if (m_Kind == DeviceKind::Keyboard) {
            if (event.kind != win32internal::InputEventKind::Key || event.keyCode == 0 || event.keyCode > 255) {
                return;
            }
            // The Windows keys are not reported to a device that asked for DISCL_NOWINKEY.
            if ((m_Flags & DISCL_NOWINKEY) && (event.keyCode == DIK_LWIN || event.keyCode == DIK_RWIN)) {
                return;
            }
            m_Keys[event.keyCode] = event.down ? 0x80 : 0;
            Push(event.keyCode, event.down ? 0x80 : 0, event.time);
            return;
        }
        switch (event.kind) {
        case win32internal::InputEventKind::MouseMotion:
            m_Mouse.lX += event.dx;
            m_Mouse.lY += event.dy;
            if (event.dx != 0) {
                Push(DIMOFS_X, static_cast<DWORD>(event.dx), event.time);
            }
            if (event.dy != 0) {
                Push(DIMOFS_Y, static_cast<DWORD>(event.dy), event.time);
            }
            break;
        case win32internal::InputEventKind::MouseWheel:
            m_Mouse.lZ += event.dx;
            if (event.dx != 0) {
                Push(DIMOFS_Z, static_cast<DWORD>(event.dx), event.time);
            }
            break;
        case win32internal::InputEventKind::MouseButton:
            if (event.keyCode < 3) {
                m_Mouse.rgbButtons[event.keyCode] = event.down ? 0x80 : 0;
                Push(DIMOFS_BUTTON0 + event.keyCode, event.down ? 0x80 : 0, event.time);
            }
            break;
        default:
            break;
        }
    }

private:
    ~InputDevice() override = default;

    // Called with the device lock held.
    HRESULT AcquisitionState()
    {
        if (m_Lost) {
            m_Lost = false;
            return DIERR_INPUTLOST;
        }
        return m_Acquired ? DI_OK : DIERR_NOTACQUIRED;
    }

    void ReleaseAcquisition()
    {
        m_Acquired = false;
        if (m_Kind == DeviceKind::Mouse && (m_Flags & DISCL_EXCLUSIVE)) {
            win32internal::SetRelativeMouseMode(m_Window, false);
        }
    }

    void Push(DWORD offset, DWORD data, DWORD time)
    {
        if (m_BufferSize == 0) {
            return;
        }
        if (m_Records.size() >= m_BufferSize) {
            m_Overflow = true;  // the newest events are lost, as DirectInput loses them
            return;
        }
        m_Records.push_back(DIDEVICEOBJECTDATA{offset, data, time, g_Sequence++, 0});
    }

    DeviceKind m_Kind;
    std::atomic<ULONG> m_References{1};
    std::mutex m_Mutex;
    const DIDATAFORMAT* m_Format = nullptr;
    HWND m_Window = nullptr;
    DWORD m_Flags = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    DWORD m_BufferSize = 0;
    bool m_Acquired = false;
    bool m_Lost = false;
    bool m_Overflow = false;
    std::deque<DIDEVICEOBJECTDATA> m_Records;
    BYTE m_Keys[256] = {};
    DIMOUSESTATE m_Mouse{};
};

void OnInputEvent(const win32internal::InputEvent& event, void*)
{
    std::vector<InputDevice*> devices;
    {
        std::lock_guard lock(DevicesMutex());
        devices = Devices();
    }
    for (InputDevice* device : devices) {
        device->Deliver(event);
    }
}

class DirectInput final : public IDirectInput8A {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryOwnInterface<IDirectInput8A>(this, IID_IDirectInput8A, riid, object);
    }

    ULONG AddRef() override { return ++m_References; }

    ULONG Release() override
    {
        ULONG left = --m_References;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override
    {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer) {
            return DIERR_NOAGGREGATION;
        }
        if (device == GUID_SysKeyboard) {
            *out = new InputDevice(DeviceKind::Keyboard);
        } else if (device == GUID_SysMouse) {
            *out = new InputDevice(DeviceKind::Mouse);
        } else {
            return DIERR_DEVICENOTREG;
        }
        return DI_OK;
    }

private:
    ~DirectInput() override = default;
    std::atomic<ULONG> m_References{1};
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!instance) {
        return DIERR_INVALIDPARAM;
    }
    if (version < DIRECTINPUT_VERSION) {
        return DIERR_OLDDIRECTINPUTVERSION;
    }
    if (version > DIRECTINPUT_VERSION) {
        return DIERR_BETADIRECTINPUTVERSION;
    }
    if (riid != IID_IDirectInput8A) {
        return DIERR_NOINTERFACE;
    }
    if (outer) {
        return DIERR_NOAGGREGATION;
    }
    *out = static_cast<IDirectInput8A*>(new DirectInput());
    return DI_OK;
}
