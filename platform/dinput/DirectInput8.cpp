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

// Turns window-layer input events into DirectInput-style device state and buffered records.
// DirectInput8Create hands out an object whose CreateDevice makes keyboard and mouse devices; each
// device adds itself to a shared list, and OnInputEvent passes events to the devices on it.
// Deliver updates state and records under the device's lock, and the two read methods take the
// same lock. Format, cooperative level and buffer size can only be set while a device is not
// acquired, and Acquire needs the format first. After a focus loss a foreground device takes
// nothing until it is acquired again.
const IID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const IID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The property names are small numbers in DirectInput; here they are GUIDs of our own.
const GUID DIPROP_BUFFERSIZE = {0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// SetDataFormat compares only dwDataSize with the caller's format, so the object list can stay
// empty here.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, sizeof(DIMOUSESTATE), 0, nullptr};

namespace {

enum class DeviceKind { Keyboard, Mouse };

class InputDevice;

// QueryInterface of an object that answers to IUnknown and to its one interface `Interface`.
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID own, REFIID riid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == own) {
        *object = self;
        // The caller receives its own reference and must Release it.
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The one property the devices have, the buffer size, addressed to the whole device as a DWORD.
HRESULT CheckBufferSizeProperty(REFGUID property, const DIPROPHEADER* header) {
    // dwObj is not looked at, because DIPH_DEVICE addresses the device as a whole.
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_DEVICE) {
        return DIERR_INVALIDPARAM;
    }
    if (property != DIPROP_BUFFERSIZE) {
        return DIERR_UNSUPPORTED;
    }
    // GetProperty and SetProperty cast the header to DIPROPDWORD after this check, so a caller
    // that declares another size must be turned away before dwData is touched.
    if (header->dwSize != sizeof(DIPROPDWORD)) {
        return DIERR_INVALIDPARAM;
    }
    return DI_OK;
}

// Every live device, for the event sink; main thread in practice, locked for safety.
std::mutex& DevicesMutex() {
    // A function-local static is built on first use, so the list and its lock do not depend on the
    // initialization order of other files.
    static std::mutex mutex;
    return mutex;
}
std::vector<InputDevice*>& Devices() {
    static std::vector<InputDevice*> devices;
    return devices;
}
// Shared by all devices so that records of the keyboard and the mouse can be put in one order.
// Push takes a number only for a record it stores, so dropped events leave no gap.
std::atomic<DWORD> g_Sequence{1};

// Declared ahead because the constructor registers it; its body needs the complete InputDevice and
// follows the class.
void OnInputEvent(const win32internal::InputEvent& event, void*);

class InputDevice final : public IDirectInputDevice8A {
public:
    explicit InputDevice(DeviceKind kind) : kind(kind) {
        std::lock_guard lock(DevicesMutex());
        Devices().push_back(this);
        // Every new device registers the same function again; the sink finds the devices through
        // the list, so it needs no context pointer.
        win32internal::SetInputEventSink(&OnInputEvent, nullptr);
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<IDirectInputDevice8A>(this, IID_IDirectInputDevice8A, riid, object);
    }

    ULONG AddRef() override { return ++references; }

    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            // Gives up the acquisition first, so that an exclusive mouse does not leave its window
            // in relative mode.
            Unacquire();
            {
                std::lock_guard lock(DevicesMutex());
                std::erase(Devices(), this);
            }
            delete this;
        }
        // The count was kept in a local because the members are gone after the delete.
        return left;
    }

    HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override {
        if (HRESULT checked = CheckBufferSizeProperty(property, header); checked != DI_OK) {
            return checked;
        }
        std::lock_guard lock(mutex);
        reinterpret_cast<DIPROPDWORD*>(header)->dwData = bufferSize;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
        if (HRESULT checked = CheckBufferSizeProperty(property, header); checked != DI_OK) {
            return checked;
        }
        std::lock_guard lock(mutex);
        if (acquired) {
            return DIERR_ACQUIRED;
        }
        // Zero, the initial value, turns buffering off: Push then stores nothing and GetDeviceData
        // answers DIERR_NOTBUFFERED.
        bufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }

    HRESULT Acquire() override {
        std::lock_guard lock(mutex);
        if (!dataFormat) {
            return DIERR_INVALIDPARAM;
        }
        if (acquired) {
            return S_FALSE;
        }
        // A background device skips this test and can be acquired whatever window has the focus.
        if ((cooperativeFlags & DISCL_FOREGROUND) && !win32internal::IsWindowFocused(cooperativeWindow)) {
            return DIERR_OTHERAPPHASPRIO;
        }
        // Each acquisition starts from nothing: old records, movement and a pending loss report
        // are discarded. A key already held down reads as released until its next event arrives.
        acquired = true;
        lost = false;
        overflow = false;
        bufferedRecords.clear();
        std::memset(keys, 0, sizeof(keys));
        mouse = DIMOUSESTATE{};
        if (kind == DeviceKind::Mouse && (cooperativeFlags & DISCL_EXCLUSIVE)) {
            // The exclusive mouse hides the cursor and reports only relative movement.
            win32internal::SetRelativeMouseMode(cooperativeWindow, true);
        }
        return DI_OK;
    }

    HRESULT Unacquire() override {
        std::lock_guard lock(mutex);
        if (!acquired) {
            return DI_NOEFFECT;
        }
        ReleaseAcquisition();
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        std::lock_guard lock(mutex);
        // The exact size match is what makes the fixed-size copies below fit the caller's buffer.
        if (!data || !dataFormat || size != dataFormat->dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        if (HRESULT hr = AcquisitionState(); FAILED(hr)) {
            return hr;
        }
        if (kind == DeviceKind::Keyboard) {
            std::memcpy(data, keys, sizeof(keys));
        } else {
            std::memcpy(data, &mouse, sizeof(mouse));
            // Axes are relative: each read gives the movement since the previous one.
            mouse.lX = mouse.lY = mouse.lZ = 0;
        }
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD inOut, DWORD flags) override {
        std::lock_guard lock(mutex);
        if (!inOut || recordSize != sizeof(DIDEVICEOBJECTDATA) || !dataFormat) {
            return DIERR_INVALIDPARAM;
        }
        if (bufferSize == 0) {
            return DIERR_NOTBUFFERED;
        }
        // A lost or released device gives out no records, even if some are still in the buffer;
        // the next Acquire clears them.
        if (HRESULT hr = AcquisitionState(); FAILED(hr)) {
            *inOut = 0;
            return hr;
        }
        const bool peek = (flags & DIGDD_PEEK) != 0;
        // With 5 records waiting and *inOut 3, three are read and two stay. A huge *inOut is cut
        // to 5, which is how a null records pointer flushes the whole buffer.
        DWORD count = static_cast<DWORD>(std::min<std::size_t>(*inOut, bufferedRecords.size()));
        if (records) {
            std::copy_n(bufferedRecords.begin(), count, records);
        }
        if (!peek) {
            bufferedRecords.erase(bufferedRecords.begin(), bufferedRecords.begin() + count);
        }
        *inOut = count;
        // DI_BUFFEROVERFLOW equals S_FALSE, a success code, so the records copied above are still
        // valid. A peek leaves the flag set for the next real read.
        if (overflow) {
            if (!peek) {
                overflow = false;
            }
            return DI_BUFFEROVERFLOW;
        }
        return DI_OK;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
        std::lock_guard lock(mutex);
        if (acquired) {
            return DIERR_ACQUIRED;
        }
        const DIDATAFORMAT* expected = kind == DeviceKind::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
        if (!format || format->dwDataSize != expected->dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        // Keeps our own constant rather than the caller's pointer, so the caller's structure need
        // not outlive the call.
        dataFormat = expected;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        std::lock_guard lock(mutex);
        if (acquired) {
            return DIERR_ACQUIRED;
        }
        bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
        bool foreground = (flags & DISCL_FOREGROUND) != 0;
        bool background = (flags & DISCL_BACKGROUND) != 0;
        // Exactly one flag of each pair must be given; both or neither is refused.
        if (exclusive == nonExclusive || foreground == background) {
            return DIERR_INVALIDPARAM;
        }
        // Exclusive access is only for a foreground device, and needs a window of ours.
        if (exclusive && background) {
            return DIERR_UNSUPPORTED;
        }
        // Only a non-exclusive background device gets by without a valid window.
        if ((exclusive || foreground) && !IsWindow(window)) {
            return DIERR_INVALIDPARAM;
        }
        cooperativeWindow = window;
        cooperativeFlags = flags;
        return DI_OK;
    }

    HRESULT Poll() override {
        std::lock_guard lock(mutex);
        return acquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
    }

    void Deliver(const win32internal::InputEvent& event) {
        std::lock_guard lock(mutex);
        // Handled before the acquired test and for both kinds of device. Only a foreground device
        // whose own window lost the focus is released; lost then makes the next read report it.
        if (event.kind == win32internal::InputEventKind::FocusLost) {
            if (acquired && (cooperativeFlags & DISCL_FOREGROUND) && event.window == cooperativeWindow) {
                ReleaseAcquisition();
                lost = true;
            }
            return;
        }
        if (!acquired) {
            return;
        }
        if ((cooperativeFlags & DISCL_FOREGROUND) && !win32internal::IsWindowFocused(cooperativeWindow)) {
            return;
        }
        if (kind == DeviceKind::Keyboard) {
            // The key code indexes keys, which has 256 entries; code 0 is not taken as a key.
            if (event.kind != win32internal::InputEventKind::Key || event.keyCode == 0 || event.keyCode > 255) {
                return;
            }
            // The Windows keys are not reported to a device that asked for DISCL_NOWINKEY.
            if ((cooperativeFlags & DISCL_NOWINKEY) && (event.keyCode == DIK_LWIN || event.keyCode == DIK_RWIN)) {
                return;
            }
            // The state is updated before Push, so it stays right even when the buffer is full or
            // turned off.
            keys[event.keyCode] = event.down ? 0x80 : 0;
            Push(event.keyCode, event.down ? 0x80 : 0, event.time);
            return;
        }
        switch (event.kind) {
        case win32internal::InputEventKind::MouseMotion:
            // Movement adds up until GetDeviceState reads it: dx of 5 and then -2 gives lX 3, and
            // the following read gives 0.
            mouse.lX += event.dx;
            mouse.lY += event.dy;
            // One diagonal motion makes two records with the same time and successive offsets X
            // and Y; an axis that did not move makes none. A dx of -3 is stored as 0xFFFFFFFD and
            // reads back as -3 when cast to a signed value.
            if (event.dx != 0) {
                Push(DIMOFS_X, static_cast<DWORD>(event.dx), event.time);
            }
            if (event.dy != 0) {
                Push(DIMOFS_Y, static_cast<DWORD>(event.dy), event.time);
            }
            break;
        case win32internal::InputEventKind::MouseWheel:
            // The wheel amount arrives in dx, not in a field of its own.
            mouse.lZ += event.dx;
            if (event.dx != 0) {
                Push(DIMOFS_Z, static_cast<DWORD>(event.dx), event.time);
            }
            break;
        case win32internal::InputEventKind::MouseButton:
            // keyCode is the button's index here: button 2 sets rgbButtons[2] and is recorded at
            // offset 12 + 2 = 14, DIMOFS_BUTTON2.
            if (event.keyCode < 3) {
                mouse.rgbButtons[event.keyCode] = event.down ? 0x80 : 0;
                Push(DIMOFS_BUTTON0 + event.keyCode, event.down ? 0x80 : 0, event.time);
            }
            break;
        default:
            break;
        }
    }

private:
    // Private, so that a device can only be destroyed through Release.
    ~InputDevice() override = default;

    // Called with the device lock held.
    HRESULT AcquisitionState() {
        // The loss is reported once: the first read returns DIERR_INPUTLOST, later ones
        // DIERR_NOTACQUIRED until Acquire succeeds.
        if (lost) {
            lost = false;
            return DIERR_INPUTLOST;
        }
        return acquired ? DI_OK : DIERR_NOTACQUIRED;
    }

    // Shared by Unacquire and the focus loss in Deliver; the caller holds the device lock.
    // Relative mode is undone under the same condition that Acquire set it, which holds because
    // the cooperative level cannot change in between.
    void ReleaseAcquisition() {
        acquired = false;
        if (kind == DeviceKind::Mouse && (cooperativeFlags & DISCL_EXCLUSIVE)) {
            win32internal::SetRelativeMouseMode(cooperativeWindow, false);
        }
    }

    void Push(DWORD offset, DWORD data, DWORD time) {
        if (bufferSize == 0) {
            return;
        }
        // With a buffer size of 2, a third unread event is dropped and sets overflow; the next
        // read returns the two older records with DI_BUFFEROVERFLOW.
        if (bufferedRecords.size() >= bufferSize) {
            overflow = true;  // the newest events are lost, as DirectInput loses them
            return;
        }
        bufferedRecords.push_back(DIDEVICEOBJECTDATA{offset, data, time, g_Sequence++, 0});
    }

    DeviceKind kind;
    // Starts at one: the reference that CreateDevice hands to its caller.
    std::atomic<ULONG> references{1};
    std::mutex mutex;
    const DIDATAFORMAT* dataFormat = nullptr;
    HWND cooperativeWindow = nullptr;
    // A device that was never given a cooperative level can therefore be acquired without a
    // window.
    DWORD cooperativeFlags = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    DWORD bufferSize = 0;
    bool acquired = false;
    bool lost = false;
    bool overflow = false;
    std::deque<DIDEVICEOBJECTDATA> bufferedRecords;
    BYTE keys[256] = {};
    DIMOUSESTATE mouse{};
};

void OnInputEvent(const win32internal::InputEvent& event, void*) {
    std::vector<InputDevice*> devices;
    {
        std::lock_guard lock(DevicesMutex());
        devices = Devices();
    }
    // Every listed device is offered the event; Deliver itself sorts out kind, acquisition and
    // focus.
    for (InputDevice* device : devices) {
        device->Deliver(event);
    }
}

// Keeps no reference to the devices it creates, so they can outlive it.
class DirectInput final : public IDirectInput8A {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<IDirectInput8A>(this, IID_IDirectInput8A, riid, object);
    }

    ULONG AddRef() override { return ++references; }

    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override {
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
    std::atomic<ULONG> references{1};
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!instance) {
        return DIERR_INVALIDPARAM;
    }
    // Only an exact match passes: 0x0700 is reported as too old, 0x0900 as too new.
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
