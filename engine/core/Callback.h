// Event lists of callback nodes: once per active frame, and around the Direct3D device's life.
#pragma once

#include <cstdint>

// A node of a CallbackList.
class Callback {
public:
    Callback* next = nullptr;  // toward the end of the list
    Callback* prev = nullptr;  // null for the first node
    std::uint8_t linked = 0;   // 1 while the node is on a list

    // True asks the list to unlink and delete this node after the call.
    virtual bool Invoke() = 0;
    virtual ~Callback();
};

// A node that calls a member function (no arguments, returning bool) on its target.
template <class T>
class MemberCallback : public Callback {
public:
    using Method = bool (T::*)();

    MemberCallback(T* object, Method function) : target(object), method(function) {}

    bool Invoke() override { return (target->*method)(); }

    T* target;
    Method method;
};

// A doubly linked list of nodes; the list owns the nodes linked into it.
class CallbackList {
public:
    Callback* first = nullptr;

    // Invokes every node from first to last; a node that answers true is unlinked and deleted.
    void Run();
    // Deletes every node, first to last, leaving the list empty.
    void Clear();
    // Links the node at the front of the list and sets its linked flag.
    void Link(Callback* node);
    // Unlinks a node of this list and clears its linked flag; the caller deletes it.
    // A node that is not linked is left alone.
    void Unlink(Callback* node);
};

// The five lists, each created on first use (its exit deleter is registered then).
CallbackList* GetFrameCallbacks();
CallbackList* GetDeviceCreatedCallbacks();
CallbackList* GetDeviceDestroyCallbacks();
CallbackList* GetDeviceLostCallbacks();
CallbackList* GetDeviceResetCallbacks();

// The exit deleters: clear the list and free it (the getter would create a new one afterwards).
void DeleteFrameCallbacks();
void DeleteDeviceCreatedCallbacks();
void DeleteDeviceDestroyCallbacks();
void DeleteDeviceLostCallbacks();
void DeleteDeviceResetCallbacks();

// Whether the per-frame list exists yet (it is created only by its getter).
bool FrameCallbacksExist();
