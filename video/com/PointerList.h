// A doubly linked list of object pointers that never owns the objects. Up to cacheLimit (10)
// removed nodes are kept for reuse, so a queue that fills and drains allocates nothing in its
// steady state. A position is a node; null is "none" (before the head, past the tail).
// No lock: the users guard their lists with their own critical sections.
#pragma once

struct PointerListNode;
using POSITION = PointerListNode*;

class PointerList {
public:
    PointerList() = default;
    ~PointerList();
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    // The new node's position, or null when no node could be had (the list is unchanged).
    POSITION AddTail(void* object);
    // Appends other's objects in order; false at the first node that cannot be had (those
    // appended so far stay); true otherwise, also for an empty list.
    bool AddTailList(const PointerList& other);
    // The object at position, moving position to the next node; null for a null position.
    void* GetNext(POSITION& position) const;
    // The first position holding object, or null.
    POSITION Find(const void* object) const;
    // Unlinks the node and returns its object (null for a null position).
    void* Remove(POSITION position);
    void* RemoveHead() { return Remove(head); }
    // Frees every node (none is kept for reuse) and empties the list.
    void RemoveAll();

    POSITION GetHeadPosition() const { return head; }
    int GetCount() const { return count; }
    // Nodes kept for reuse.
    int GetCachedCount() const { return cacheCount; }

private:
    POSITION TakeNode();

    // Nodes are raw owned pointers: they link into each other and into the reuse chain.
    PointerListNode* head = nullptr;
    PointerListNode* tail = nullptr;
    int count = 0;
    int cacheLimit = 10;
    int cacheCount = 0;
    PointerListNode* cacheHead = nullptr;
};

// The same list for pointers of one type.
template <typename T>
class PointerListOf : public PointerList {
public:
    POSITION AddTail(T* object) { return PointerList::AddTail(object); }
    T* GetNext(POSITION& position) const { return static_cast<T*>(PointerList::GetNext(position)); }
    POSITION Find(const T* object) const { return PointerList::Find(object); }
    T* Remove(POSITION position) { return static_cast<T*>(PointerList::Remove(position)); }
    T* RemoveHead() { return static_cast<T*>(PointerList::RemoveHead()); }
};
