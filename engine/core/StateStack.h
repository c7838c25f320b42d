// The program's one stack of screens: updated from the top down, drawn from the bottom up.
#pragma once

#include "engine/core/State.h"

// The newest state (updated first) and the oldest (drawn first); null when the stack is empty.
extern State* g_StateStackTop;
extern State* g_StateStackBottom;

// The stack does not own its states: whoever removes a state deletes it; DeleteAll deletes the rest.
struct StateStack {
    // Puts the state on top.
    static void Push(State* state);
    // Unlinks the state wherever it lies; its own links are left as they were.
    static void Remove(State* state);
    // From the top: Update on each state, stopping after the first that returns false.
    static void UpdateAll(double dt, InputState* input);
    // From the bottom: Draw on each state, stopping after the first that returns false.
    static void DrawAll();
    // From the top: deletes every state; the stack is empty afterwards.
    static void DeleteAll();
};
