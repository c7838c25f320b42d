/*
 * Keeps object pointers in heap nodes linked both ways, and parks nodes unlinked by Remove on a
 * reuse chain that runs through next alone. AddTail gets its nodes from TakeNode, which empties
 * that chain before it allocates. RemoveAll deletes nodes directly and leaves the chain as it is,
 * so the destructor frees the chain separately.
 */
#include "video/com/PointerList.h"

#include <new>

struct PointerListNode {
    PointerListNode* prev;
    PointerListNode* next;
    void* object;
};

PointerList::~PointerList() {
    RemoveAll();
    while (cacheHead != nullptr) {
        PointerListNode* node = cacheHead;
        cacheHead = node->next;
        delete node;
    }
    cacheCount = 0;
}

// The node comes back with unset or stale fields, so the caller must fill in all three.
POSITION PointerList::TakeNode() {
    if (cacheHead != nullptr) {
        PointerListNode* node = cacheHead;
        cacheHead = node->next;
        --cacheCount;
        return node;
    }
    return new (std::nothrow) PointerListNode;
}

POSITION PointerList::AddTail(void* object) {
    PointerListNode* node = TakeNode();
    if (node == nullptr) return nullptr;
    node->object = object;
    node->next = nullptr;
    node->prev = tail;
    if (tail != nullptr) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    ++count;
    return node;
}

bool PointerList::AddTailList(const PointerList& other) {
    // Walk a snapshot of the other list's end so that appending a list to itself ends.
    const PointerListNode* last = other.tail;
    for (const PointerListNode* node = other.head; node != nullptr; node = node->next) {
        if (AddTail(node->object) == nullptr) return false;
        // With two nodes appended to themselves, last is the second node: the walk stops there
        // with a count of 4 instead of running on into the new nodes.
        if (node == last) break;
    }
    return true;
}

void* PointerList::GetNext(POSITION& position) const {
    if (position == nullptr) return nullptr;
    void* object = position->object;
    // The position has already moved on, so a caller that kept the old one may remove that node
    // and continue the walk.
    position = position->next;
    return object;
}

POSITION PointerList::Find(const void* object) const {
    for (PointerListNode* node = head; node != nullptr; node = node->next) {
        if (node->object == object) return node;
    }
    return nullptr;
}

void* PointerList::Remove(POSITION position) {
    if (position == nullptr) return nullptr;
    if (position->prev != nullptr) {
        position->prev->next = position->next;
    } else {
        head = position->next;
    }
    if (position->next != nullptr) {
        position->next->prev = position->prev;
    } else {
        tail = position->prev;
    }
    --count;
    void* object = position->object;
    // Starting with an empty chain and a limit of 10, twelve removals in a row park ten nodes and
    // delete two.
    if (cacheCount < cacheLimit) {
        position->next = cacheHead;
        cacheHead = position;
        ++cacheCount;
    } else {
        delete position;
    }
    return object;
}

void PointerList::RemoveAll() {
    while (head != nullptr) {
        PointerListNode* node = head;
        head = node->next;
        delete node;
    }
    tail = nullptr;
    count = 0;
}
