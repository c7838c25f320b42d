/*
 * Keeps the program's states in a doubly linked list threaded through the states themselves, with
 * two global pointers to its ends. A state's next leads down to older states and its prev up to
 * newer ones, so updates follow next and drawing follows prev.
 */
#include "engine/core/StateStack.h"

State* g_StateStackTop = nullptr;
State* g_StateStackBottom = nullptr;

State::~State() = default;

bool State::Hook(void*, void*) { return false; }

void State::OnDeviceReset() {}
void State::OnActivate() {}
void State::OnDeactivate() {}

// The state must not be linked already, since both its links are overwritten.
void StateStack::Push(State* state) {
    state->prev = nullptr;
    state->next = g_StateStackTop;
    if (g_StateStackTop != nullptr) {
        g_StateStackTop->prev = state;
    }
    g_StateStackTop = state;
    if (g_StateStackBottom == nullptr) {
        g_StateStackBottom = state;
    }
}

void StateStack::Remove(State* state) {
    // A missing neighbour means the state lies at that end, so the end pointer moves instead.
    // Removing the only state sets both ends to null.
    if (state->next != nullptr) {
        state->next->prev = state->prev;
    } else {
        g_StateStackBottom = state->prev;
    }
    if (state->prev != nullptr) {
        state->prev->next = state->next;
    } else {
        g_StateStackTop = state->next;
    }
}

void StateStack::UpdateAll(double dt, InputState* input) {
    State* state = g_StateStackTop;
    while (state != nullptr) {
        const bool goOn = state->Update(dt, input);
        if (!goOn) {
            return;
        }
        // Read after the call: the update may have changed the stack.
        state = state->next;
    }
}

void StateStack::DrawAll() {
    State* state = g_StateStackBottom;
    while (state != nullptr) {
        if (!state->Draw()) {
            return;
        }
        state = state->prev;
    }
}

void StateStack::DeleteAll() {
    while (g_StateStackTop != nullptr) {
        // Read before the delete, which takes the link with it.
        State* below = g_StateStackTop->next;
        delete g_StateStackTop;
        g_StateStackTop = below;
    }
    g_StateStackBottom = nullptr;
}
