// Base class of every screen of the program and the one stack that runs them.
#pragma once

struct InputState;

// A screen on the state stack. The stack is linked through the states themselves:
// `next` points to the state below (older), `prev` to the state above (newer).
class State {
public:
    State* next = nullptr;
    State* prev = nullptr;

    virtual ~State();

    // Unused extension point; always false.
    virtual bool Hook(void* first, void* second);

    // One frame of the screen. True lets the states below update in this frame.
    virtual bool Update(double dt, InputState* input) = 0;

    // Draws the screen. True lets the states above draw in this frame.
    virtual bool Draw() = 0;

    // Called after the Direct3D device has been reset.
    virtual void OnDeviceReset();
    // The engine window has become active.
    virtual void OnActivate();
    // The engine window has become inactive.
    virtual void OnDeactivate();
};
