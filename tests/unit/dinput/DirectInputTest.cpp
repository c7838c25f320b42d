// DirectInput 8 devices fed by the headless window layer's injected events.
#include "platform/dinput/DirectInput8.h"
#include "platform/win32/InputRouting.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/dinput/InputWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using inputtest::Pump;

// Gives each test a window and a DirectInput object, and releases them along with the devices it
// made. A test acquires a device, injects events with the Win32Test functions, calls Pump to have
// them delivered, and then reads records or state. The order matters: events that arrive before a
// device is acquired are not kept for it.
class Devices : public ::testing::Test {
protected:
    // The window class is registered once for the suite, while every test opens its own window.
    static void SetUpTestSuite() { inputtest::RegisterPlainClass("DirectInputTest"); }

    void SetUp() override {
        window = inputtest::OpenPlainWindow("DirectInputTest");
        ASSERT_NE(window, nullptr);
        void* object = nullptr;
        ASSERT_EQ(
            DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr),
            DI_OK);
        input = static_cast<IDirectInput8A*>(object);
    }

    void TearDown() override {
        // Covers the devices obtained through Make; a test that calls CreateDevice itself must
        // release its device. Devices go first, then the object that created them, then the window
        // they were tied to.
        for (IDirectInputDevice8A* device : devices) {
            device->Release();
        }
        if (input) {
            input->Release();
        }
        DestroyWindow(window);
        // Handles the messages left by destroying the window, so the next test does not receive
        // them.
        Pump();
    }

    // The steps have a fixed order: Acquire fails without a data format, and the buffer size
    // cannot be changed once the device is acquired. Returns null only if no device could be
    // created.
    IDirectInputDevice8A* Make(REFGUID guid, const DIDATAFORMAT& format, DWORD flags, DWORD bufferSize,
                               bool acquire = true) {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device) {
            return nullptr;
        }
        // Stored before the remaining steps, so TearDown releases the device even if one of them
        // fails.
        devices.push_back(device);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, flags), DI_OK);
        DIPROPDWORD property{};
        // DIPH_DEVICE addresses the device as a whole, so the object field stays 0.
        property.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
        property.dwData = bufferSize;
        EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
        if (acquire) {
            EXPECT_EQ(device->Acquire(), DI_OK);
        }
        return device;
    }

    IDirectInputDevice8A* Keyboard(DWORD bufferSize = 40) {
        return Make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY,
                    bufferSize);
    }

    IDirectInputDevice8A* Mouse(DWORD bufferSize = 100) {
        return Make(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND, bufferSize);
    }

    // Takes up to 256 waiting records out of the buffer. A failed call and an empty buffer both
    // give an empty vector, so tests that must tell them apart pass result. An overflow is a
    // success code, so its records are still returned.
    static std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice8A* device, HRESULT* result = nullptr) {
        DIDEVICEOBJECTDATA records[256];
        // In: the room in the array. Out: the number of records written.
        DWORD count = 256;
        HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
        if (result) {
            *result = hr;
        }
        return FAILED(hr) ? std::vector<DIDEVICEOBJECTDATA>{}
                          : std::vector<DIDEVICEOBJECTDATA>(records, records + count);
    }

    // The window that receives the injected events and whose focus decides whether foreground
    // devices stay acquired.
    HWND window = nullptr;
    IDirectInput8A* input = nullptr;
    // Holds one reference for each device, given back in TearDown.
    std::vector<IDirectInputDevice8A*> devices;
};

// Four key events go in and three records come out, since the Windows key is left out. A press is
// 0x80 and a release 0.
TEST_F(Devices, KeyboardRecordsInOrder) {
    IDirectInputDevice8A* keyboard = Keyboard();
    Win32TestKey(window, DIK_SPACE, true);
    Win32TestKey(window, DIK_UP, true);
    Win32TestKey(window, DIK_SPACE, false);
    Win32TestKey(window, DIK_LWIN, true);  // not reported with DISCL_NOWINKEY
    Pump();
    std::vector<DIDEVICEOBJECTDATA> records = Read(keyboard);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].dwOfs, DIK_SPACE);
    EXPECT_EQ(records[0].dwData, 0x80u);
    EXPECT_EQ(records[1].dwOfs, DIK_UP);
    EXPECT_EQ(records[2].dwOfs, DIK_SPACE);
    EXPECT_EQ(records[2].dwData, 0u);
    EXPECT_LT(records[0].dwSequence, records[1].dwSequence);
    // The first read emptied the buffer. The key state is kept apart from it, so the Up key still
    // counts as held below.
    EXPECT_TRUE(Read(keyboard).empty());
    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_UP], 0x80);
    EXPECT_EQ(keys[DIK_SPACE], 0);
}

// One movement gives two records, X before Y, so with the wheel and the two button changes there
// are five.
TEST_F(Devices, MouseAxesWheelAndButtons) {
    IDirectInputDevice8A* mouse = Mouse();
    Win32TestMouseMotion(window, 5, -3);
    Win32TestMouseWheel(window, -2);
    Win32TestMouseButton(window, 1, true);
    Win32TestMouseButton(window, 1, false);
    Pump();
    std::vector<DIDEVICEOBJECTDATA> records = Read(mouse);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].dwOfs, DIMOFS_X);
    EXPECT_EQ(static_cast<LONG>(records[0].dwData), 5);
    EXPECT_EQ(records[1].dwOfs, DIMOFS_Y);
    EXPECT_EQ(static_cast<LONG>(records[1].dwData), -3);
    EXPECT_EQ(records[2].dwOfs, DIMOFS_Z);
    // dwData is unsigned, so the cast brings back the sign: -2 notches times 120.
    EXPECT_EQ(static_cast<LONG>(records[2].dwData), -240);  // 120 per notch
    EXPECT_EQ(records[3].dwOfs, DIMOFS_BUTTON1);
    EXPECT_EQ(records[3].dwData, 0x80u);
    EXPECT_EQ(records[4].dwOfs, DIMOFS_BUTTON1);
    EXPECT_EQ(records[4].dwData, 0u);
}

// Movement adds up between reads: 3 + 1 = 4 across and 4 - 1 = 3 down. Reading the state sets the
// axes back to zero but leaves the buttons as they are.
TEST_F(Devices, MouseStateSumsMovementSinceTheLastRead) {
    IDirectInputDevice8A* mouse = Mouse();
    Win32TestMouseMotion(window, 3, 4);
    Win32TestMouseMotion(window, 1, -1);
    Win32TestMouseWheel(window, 1);
    Win32TestMouseButton(window, 2, true);
    Pump();
    DIMOUSESTATE state{};
    // A wrong size is refused without using up the movement, as the full sums in the next read
    // show.
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state) - 1, &state), DIERR_INVALIDPARAM);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 4);
    EXPECT_EQ(state.lY, 3);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[2], 0x80);  // still held
}

TEST_F(Devices, EventsPastTheBufferSizeAreLostAndReported) {
    IDirectInputDevice8A* keyboard = Keyboard(4);
    // Six presses for a buffer of four. Key codes follow the keyboard's rows rather than the
    // alphabet, so these are neighbouring keys starting at A.
    for (int i = 0; i < 6; ++i) {
        Win32TestKey(window, DIK_A + static_cast<unsigned>(i), true);
    }
    Pump();
    // Starts as a failure, so a result that was never filled in would be noticed.
    HRESULT hr = E_FAIL;
    std::vector<DIDEVICEOBJECTDATA> records = Read(keyboard, &hr);
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].dwOfs, DIK_A);  // the oldest events are kept
    EXPECT_EQ(records[3].dwOfs, static_cast<DWORD>(DIK_A + 3));
    // The overflow is reported once; the next read is normal again.
    Read(keyboard, &hr);
    EXPECT_EQ(hr, DI_OK);
}

TEST_F(Devices, ReadingInPartsAndPeeking) {
    IDirectInputDevice8A* keyboard = Keyboard();
    Win32TestKey(window, DIK_1, true);
    Win32TestKey(window, DIK_2, true);
    Pump();
    DIDEVICEOBJECTDATA record;
    DWORD count = 1;
    // Peeking returns the record without removing it, so the following plain read gets the same
    // key.
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(record), &record, &count, DIGDD_PEEK), DI_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(record.dwOfs, DIK_1);
    // Each call overwrites count with the number of records returned, so it must be set to the
    // room available before the next one.
    count = 1;
    keyboard->GetDeviceData(sizeof(record), &record, &count, 0);
    EXPECT_EQ(record.dwOfs, DIK_1);
    count = 1;
    keyboard->GetDeviceData(sizeof(record), &record, &count, 0);
    EXPECT_EQ(record.dwOfs, DIK_2);
    count = 1;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(record), &record, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    // The record size is checked as well: 12 is not the size of the structure passed.
    EXPECT_EQ(keyboard->GetDeviceData(12, &record, &count, 0), DIERR_INVALIDPARAM);
}

// The loss is reported once per device as DIERR_INPUTLOST, and after that the device simply counts
// as not acquired. The mouse still has its own report to give after the keyboard's has been read.
TEST_F(Devices, FocusLossUnacquiresForegroundDevices) {
    IDirectInputDevice8A* keyboard = Keyboard();
    IDirectInputDevice8A* mouse = Mouse();
    Win32TestFocus(window, false);
    Win32TestKey(window, DIK_Q, true);  // arrives while the window has no focus
    Pump();
    HRESULT hr = DI_OK;
    Read(keyboard, &hr);
    EXPECT_EQ(hr, DIERR_INPUTLOST);
    Read(keyboard, &hr);
    EXPECT_EQ(hr, DIERR_NOTACQUIRED);
    Read(mouse, &hr);
    EXPECT_EQ(hr, DIERR_INPUTLOST);
    // A foreground device cannot be acquired while its window lacks the focus.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
    Win32TestFocus(window, true);
    Pump();
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // S_FALSE means that the device was already acquired; it is not an error.
    EXPECT_EQ(keyboard->Acquire(), S_FALSE);
    EXPECT_TRUE(Read(keyboard).empty());  // nothing from the time without focus
}

// Relative mode belongs to the whole window layer, not to one device, so the shared mouse is
// unacquired before the exclusive one is made. Only exclusive access turns the mode on.
TEST_F(Devices, ExclusiveMouseHoldsRelativeModeWhileAcquired) {
    IDirectInputDevice8A* shared = Make(GUID_SysMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, 8);
    EXPECT_FALSE(win32internal::GetRelativeMouseMode());
    shared->Unacquire();
    IDirectInputDevice8A* mouse = Mouse();
    EXPECT_TRUE(win32internal::GetRelativeMouseMode());
    mouse->Unacquire();
    EXPECT_FALSE(win32internal::GetRelativeMouseMode());
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // Losing the focus alone has to end relative mode, with no Unacquire call and no read by the
    // program.
    Win32TestFocus(window, false);
    Pump();
    EXPECT_FALSE(win32internal::GetRelativeMouseMode());  // lost with the focus
}

TEST_F(Devices, UnacquiredDevicesReceiveNothing) {
    // The last argument leaves the device configured but not acquired, so the key press arrives
    // too early to be kept.
    IDirectInputDevice8A* keyboard =
        Make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, 16, false);
    Win32TestKey(window, DIK_W, true);
    Pump();
    HRESULT hr = DI_OK;
    Read(keyboard, &hr);
    EXPECT_EQ(hr, DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_TRUE(Read(keyboard).empty());
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    // A second Unacquire has nothing to do and says so with DI_NOEFFECT.
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(Devices, ConfigurationErrors) {
    IDirectInputDevice8A* device = nullptr;
    // Created directly instead of through Make, since the steps Make performs are what is tested.
    // The device is not in the fixture's list and is released below.
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // A level needs exactly one of exclusive and nonexclusive and one of foreground and
    // background; exclusive background use is not supported. The accepted row is the one that
    // makes the Acquire below possible without regard to focus.
    struct Level {
        DWORD flags;
        HRESULT expected;
    } levels[] = {
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
    };
    for (const Level& level : levels) {
        EXPECT_EQ(device->SetCooperativeLevel(window, level.flags), level.expected) << level.flags;
    }
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    DIDEVICEOBJECTDATA record;
    DWORD count = 1;
    ASSERT_EQ(device->Acquire(), DI_OK);
    // No buffer size has been set yet, so there are no records to read even though the device is
    // acquired.
    EXPECT_EQ(device->GetDeviceData(sizeof(record), &record, &count, 0), DIERR_NOTBUFFERED);
    DIPROPDWORD property{};
    property.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    property.dwData = 8;
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DIERR_ACQUIRED);
    device->Unacquire();
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    // Cleared so that the 8 read back must come from the device.
    property.dwData = 0;
    EXPECT_EQ(device->GetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    EXPECT_EQ(property.dwData, 8u);
    EXPECT_EQ(device->Release(), 0u);

    IDirectInputDevice8A* none = nullptr;
    // A valid GUID that names an interface and not a device, so no device is found and the pointer
    // stays null.
    EXPECT_EQ(input->CreateDevice(IID_IDirectInput8A, &none, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(none, nullptr);
}

// The first four calls each have one wrong argument: a version too old, a version too new, an id
// that is no interface, and a null instance. None of them may leave a pointer behind.
TEST(DirectInputCreate, VersionInterfaceAndReferences) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    void* object = nullptr;
    EXPECT_EQ(DirectInput8Create(instance, 0x0700, IID_IDirectInput8A, &object, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(instance, 0x0900, IID_IDirectInput8A, &object, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(instance, DIRECTINPUT_VERSION, GUID_SysMouse, &object, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr), DI_OK);
    auto* input = static_cast<IDirectInput8A*>(object);
    void* again = nullptr;
    // QueryInterface adds a reference, making two. The first Release therefore leaves 1, and the
    // last one below reaches 0.
    ASSERT_EQ(input->QueryInterface(IID_IUnknown, &again), S_OK);
    // Asking any interface of a COM object for IUnknown must give the same pointer, which is how
    // two references are recognised as one object.
    EXPECT_EQ(again, static_cast<void*>(static_cast<IUnknown*>(input)));
    EXPECT_EQ(input->Release(), 1u);
    EXPECT_EQ(input->AddRef(), 2u);
    EXPECT_EQ(input->Release(), 1u);
    EXPECT_EQ(input->Release(), 0u);
}

}  // namespace
