/*
 * Keeps five engine-wide event lists of callback nodes and runs them. Nodes are linked at the
 * front, so a list runs its newest node first. A node leaves its list either by answering true to
 * Invoke or through Unlink. Each list is created by its getter on first use and freed by an exit
 * deleter, which also deletes the nodes still linked.
 */
#include "engine/core/Callback.h"

#include <cstdlib>

Callback::~Callback() = default;

// Because Link inserts at the front, a node linked during an Invoke is not reached in this pass
// and gets its first call in the next Run.
void CallbackList::Run() {
    Callback* node = first;
    while (node != nullptr) {
        // The following node is read first: the node may be deleted below.
        Callback* following = node->next;
        if (node->Invoke()) {
            Unlink(node);
            delete node;
        }
        node = following;
    }
}

// The list is emptied and each node detached before its delete, so a destructor that calls Unlink
// on its own node finds linked at 0 and changes nothing.
void CallbackList::Clear() {
    Callback* node = first;
    first = nullptr;
    while (node != nullptr) {
        Callback* following = node->next;
        node->next = nullptr;
        node->prev = nullptr;
        node->linked = 0;
        delete node;
        node = following;
    }
}

void CallbackList::Link(Callback* node) {
    node->next = first;
    node->prev = nullptr;
    if (first != nullptr) {
        first->prev = node;
    }
    first = node;
    node->linked = 1;
}

void CallbackList::Unlink(Callback* node) {
    if (node == nullptr || node->linked == 0) {
        return;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    }
    if (node->prev != nullptr) {
        // A node without a predecessor moves the head only if it is this list's head.
        node->prev->next = node->next;
    } else if (first == node) {
        first = node->next;
    }
    node->next = nullptr;
    node->prev = nullptr;
    node->linked = 0;
}

namespace {

CallbackList* g_FrameCallbacks = nullptr;
CallbackList* g_DeviceCreatedCallbacks = nullptr;
CallbackList* g_DeviceDestroyCallbacks = nullptr;
CallbackList* g_DeviceLostCallbacks = nullptr;
CallbackList* g_DeviceResetCallbacks = nullptr;

void DeleteList(CallbackList*& list) {
    if (list != nullptr) {
        list->Clear();
        delete list;
        list = nullptr;
    }
}

// The deleter is a plain function per list because atexit passes no argument. It is registered
// once for each creation.
CallbackList* GetList(CallbackList*& list, void (*deleter)()) {
    if (list == nullptr) {
        list = new CallbackList;
        std::atexit(deleter);
    }
    return list;
}

}  // namespace

void DeleteFrameCallbacks() { DeleteList(g_FrameCallbacks); }
void DeleteDeviceCreatedCallbacks() { DeleteList(g_DeviceCreatedCallbacks); }
void DeleteDeviceDestroyCallbacks() { DeleteList(g_DeviceDestroyCallbacks); }
void DeleteDeviceLostCallbacks() { DeleteList(g_DeviceLostCallbacks); }
void DeleteDeviceResetCallbacks() { DeleteList(g_DeviceResetCallbacks); }

CallbackList* GetFrameCallbacks() { return GetList(g_FrameCallbacks, DeleteFrameCallbacks); }
CallbackList* GetDeviceCreatedCallbacks() { return GetList(g_DeviceCreatedCallbacks, DeleteDeviceCreatedCallbacks); }
CallbackList* GetDeviceDestroyCallbacks() { return GetList(g_DeviceDestroyCallbacks, DeleteDeviceDestroyCallbacks); }
CallbackList* GetDeviceLostCallbacks() { return GetList(g_DeviceLostCallbacks, DeleteDeviceLostCallbacks); }
CallbackList* GetDeviceResetCallbacks() { return GetList(g_DeviceResetCallbacks, DeleteDeviceResetCallbacks); }

bool FrameCallbacksExist() { return g_FrameCallbacks != nullptr; }
